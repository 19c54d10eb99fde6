#include "app/richeditpane.h"

#include <QKeyEvent>
#include <QMimeData>

RichEditPane::RichEditPane(QWidget *parent)
    : QPlainTextEdit(parent)
{
}

void RichEditPane::keyPressEvent(QKeyEvent *event)
{
    // Sent ahead of the Tab test, so an ignored Tab is announced too.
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

void RichEditPane::mousePressEvent(QMouseEvent *event)
{
    // The base class goes first, so listeners find the caret already moved.
    QPlainTextEdit::mousePressEvent(event);
    Q_EMIT mouseDown();
}

QMimeData *RichEditPane::createMimeDataFromSelection() const
{
    QString text = textCursor().selectedText();
    // selectedText() separates blocks with U+2029, not a newline.
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    auto *data = new QMimeData;
    data->setText(text);
    return data;
}
