#include "editor/editorpane.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>

EditorPane::EditorPane(QWidget *parent)
    : QPlainTextEdit(parent)
{
    connect(document(), &QTextDocument::contentsChange, this, &EditorPane::watchLineLengths);
}

void EditorPane::watchLineLengths(int position, int removed, int added)
{
    QTextDocument *doc = document();
    // The whole text replaced (New, Open): decide afresh from every line.
    const bool whole = position == 0 && added >= doc->characterCount() - 1;
    if (!whole && wordWrapMode() == QTextOption::WrapAnywhere)
        return;
    Q_UNUSED(removed);
    QTextBlock block = whole ? doc->firstBlock() : doc->findBlock(position);
    const QTextBlock last = whole ? doc->lastBlock() : doc->findBlock(position + added);
    bool longLine = false;
    for (; block.isValid(); block = block.next()) {
        if (block.length() > kLongLine) {
            longLine = true;
            break;
        }
        if (block == last)
            break;
    }
    const auto mode = longLine ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (wordWrapMode() != mode && (longLine || whole))
        setWordWrapMode(mode);
}

void EditorPane::keyPressEvent(QKeyEvent *event)
{
    Q_EMIT keyDown();
    // Tab belongs to the window for moving between controls; the pane never
    // types a tab character, even when there is nowhere else to go.
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab && tabChangesFocus() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void EditorPane::mousePressEvent(QMouseEvent *event)
{
    QPlainTextEdit::mousePressEvent(event);
    Q_EMIT mouseDown();
}

QMimeData *EditorPane::createMimeDataFromSelection() const
{
    QString text = textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    auto *data = new QMimeData;
    data->setText(text);
    return data;
}
