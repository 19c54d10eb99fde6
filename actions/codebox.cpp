#include "actions/codebox.h"

#include <QMimeData>

CodeBox::CodeBox(QWidget *parent)
    : QPlainTextEdit(parent)
{
}

QMimeData *CodeBox::createMimeDataFromSelection() const
{
    // The selection keeps every character as loaded; only the line breaks
    // come as paragraph separators.
    QString text = textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    auto *mime = new QMimeData;
    mime->setText(text);
    return mime;
}
