#include "app/richeditpane.h"

RichEditPane::RichEditPane(QWidget *parent)
    : QPlainTextEdit(parent)
{
}

void RichEditPane::keyPressEvent(QKeyEvent *event)
{
    Q_EMIT keyDown();
    QPlainTextEdit::keyPressEvent(event);
}

void RichEditPane::mousePressEvent(QMouseEvent *event)
{
    QPlainTextEdit::mousePressEvent(event);
    Q_EMIT mouseDown();
}
