/*
 * Asks for a line number in a small modal dialog and moves the pane's caret there, converting
 * between the numbers shown, from 1, and the page's line indexes, from 0.
 */
#include "find/gotoline.h"

#include "editor/pagetext/pagetext.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QVBoxLayout>

GoToLine::GoToLine(int lineCount, int current, QWidget *parent)
    : QDialog(parent), m_number(new QSpinBox(this))
{
    setObjectName(QStringLiteral("GoToLine"));
    setWindowTitle(QStringLiteral("Перейти к строке"));
    m_number->setObjectName(QStringLiteral("LineNumber"));
    // Set before the value, which a spin box clamps to its range: under the default top of 99, a
    // current line of 250 would show as 99. A count of 0 still gives the range 1 to 1.
    m_number->setRange(1, std::max(1, lineCount));
    m_number->setValue(current);
    // Typing then replaces the current number instead of adding digits to it.
    m_number->selectAll();
    auto *label = new QLabel(QStringLiteral("Строка (1–%1):").arg(lineCount), this);
    label->setObjectName(QStringLiteral("LineLabel"));
    label->setBuddy(m_number);
    m_number->setAccessibleName(label->text());

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(label, m_number);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setFixedSize(sizeHint());
}

int GoToLine::line() const
{
    return m_number->value();
}

void GoToLine::run(QPlainTextEdit *pane, const std::function<int(QDialog &)> &exec)
{
    // A long line held as several blocks is one line (see
    // editor/pagetext/pagetext.h).
    const PageText page(*pane->document());
    GoToLine dialog(page.lineCount(pane->blockCount()), page.lineOf(pane->textCursor().block()) + 1, pane->window());
    if (exec(dialog) != QDialog::Accepted)
        return;
    // Back to an index: 5 typed gives line index 4, and the caret goes to the first of that line's
    // blocks.
    const QTextBlock block = page.firstBlockOfLine(dialog.line() - 1);
    pane->setTextCursor(QTextCursor(block));
    // Scrolls by the caret, so it has to follow setTextCursor.
    pane->centerCursor();
    pane->setFocus();
}
