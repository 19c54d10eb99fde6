/*
 * Builds and reads documents in which one line may span several blocks, with kJoin standing in
 * plain strings for the places where such blocks meet. setJoinedText() turns a string into marked
 * blocks and joinedText() turns the blocks back into a string, so a test can compare text before
 * and after an edit. joinedEvery() and shippedPage() supply input, and scatterEdits() changes a
 * document by a fixed pattern.
 */
#include "support/joinedpage.h"

#include "editor/pagetext/pagetext.h"
#include "support/testsupport.h"

#include <algorithm>

#include <QFile>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace testsupport {

void setJoinedText(QTextDocument &document, const QString &text)
{
    QString lines = text;
    lines.replace(kJoin, u'\n');
    document.setPlainText(lines);
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    QTextBlock block = document.firstBlock();
    // Each separator in `text` made one block, so the walk steps one block per separator:
    // "ab¦cd\nef" gives three blocks, of which only "cd" is marked.
    for (const QChar c : text) {
        if (c != kJoin && c != u'\n')
            continue;
        block = block.next();
        if (c == kJoin)
            pagetext::setMark(block, true);
    }
    document.setUndoRedoEnabled(undo);
}

QString joinedEvery(const QString &text, int every)
{
    QString out;
    int column = 0;
    for (const QChar c : text) {
        column = c == u'\n' ? 0 : column + 1;
        out += c;
        // Column 0 is the newline itself. With `every` 3, "abcdef\ngh" becomes "abc¦def¦\ngh";
        // `every` must not be 0.
        if (column > 0 && column % every == 0)
            out += kJoin;
    }
    return out;
}

QString shippedPage(const QString &relativePath)
{
    QFile file(sourceDir() + QStringLiteral("/data/") + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll()).remove(u'\r');
}

QString joinedText(const QTextDocument &document)
{
    QString out;
    for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next()) {
        if (block != document.firstBlock())
            out += pagetext::continuesLine(block) ? kJoin : u'\n';
        out += block.text();
    }
    return out;
}

void scatterEdits(QTextDocument &document, int rounds)
{
    QTextCursor cursor(&document);
    for (int i = 0; i < rounds; ++i) {
        // characterCount() counts the final block's end too, so the document must not be empty
        // here.
        cursor.setPosition((i * 7919) % (document.characterCount() - 1));
        if (i % 4 == 0)
            cursor.insertText(QStringLiteral("вставка "));
        else if (i % 4 == 1)
            cursor.insertText(QStringLiteral("a\nb"));
        else if (i % 4 == 2)
            cursor.insertBlock();   // a line broken in two where the buffer holds no line break
        else {
            cursor.setPosition(std::min(cursor.position() + 5, document.characterCount() - 1), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
    }
    // The low half goes in first and the high half before it, at the same position; the text must
    // reach position 100.
    cursor.setPosition(100);
    cursor.insertText(QString(QChar(0xDE00)));
    cursor.setPosition(100);
    cursor.insertText(QString(QChar(0xD83D)));
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QString(QChar(QChar::LineSeparator)) + QStringLiteral("последняя"));
}

} // namespace testsupport
