/*
 * Turns a line and column of the checked page into a cursor position, walking the line's blocks
 * and counting a surrogate pair as one column.
 */
#include "pagecheck/checkplace.h"

#include "editor/pagetext/pagetext.h"

#include <QTextBlock>
#include <QTextDocument>

namespace checkplace {

int position(const QTextDocument &document, int line, int column)
{
    const PageText text(document);
    QTextBlock block = line >= 1 ? text.firstBlockOfLine(line - 1) : document.firstBlock();
    if (!block.isValid())
        return document.characterCount() - 1;
    // Column 3 of "a😀b" leaves 2 to pass: one unit, then a pair, so at is 3, just before the b.
    int left = column - 1;
    for (;;) {
        const QString piece = block.text();
        qsizetype at = 0;
        for (; at < piece.size() && left > 0; --left)
            at += piece[at].isHighSurrogate() && at + 1 < piece.size() && piece[at + 1].isLowSurrogate() ? 2 : 1;
        // The line goes on in the next block only across a join.
        if (left <= 0 || !pagetext::continuesLine(block.next()))
            return block.position() + int(at);
        block = block.next();
    }
}

} // namespace checkplace
