#include "editor/pagetext/pagetext.h"

#include "editor/pagetext/linejoins.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

PageText::PageText(const QTextDocument &document)
    : m_document(&document), m_joins(pagetext::joinsIn(document, 0, document.characterCount()))
{
}

int PageText::joinsBefore(qsizetype position) const
{
    const auto before = std::lower_bound(m_joins.begin(), m_joins.end(), position);
    return int(before - m_joins.begin());
}

qsizetype PageText::toText(qsizetype position) const
{
    return position - joinsBefore(position);
}

qsizetype PageText::toDocument(qsizetype offset, Side side) const
{
    // The joins whose offset lies before this one (or on it, After) are
    // the separators to step over.
    size_t low = 0, high = m_joins.size();
    while (low < high) {
        const size_t mid = (low + high) / 2;
        const bool over = side == Side::After ? textOffset(mid) <= offset : textOffset(mid) < offset;
        if (over)
            low = mid + 1;
        else
            high = mid;
    }
    return offset + qsizetype(low);
}

int PageText::lineOf(const QTextBlock &block) const
{
    return block.blockNumber() - joinsBefore(block.position());
}

QString PageText::text(qsizetype from, qsizetype to) const
{
    return pagetext::textBetween(*m_document, int(toDocument(from, Side::After)), int(toDocument(to, Side::Before)));
}

QTextBlock PageText::firstBlockOfLine(int line) const
{
    const QTextDocument &document = *m_document;
    // Line `line` starts at block line + (the joins in lines above it):
    // found by the line each join lies in, which never decreases.
    size_t low = 0, high = m_joins.size();
    while (low < high) {
        const size_t mid = (low + high) / 2;
        if (lineOf(document.findBlock(m_joins[mid] + 1)) < line)
            low = mid + 1;
        else
            high = mid;
    }
    return document.findBlockByNumber(line + int(low));
}

namespace pagetext {

void replace(QTextDocument &document, const std::vector<Replacement> &edits, QTextCursor *at)
{
    if (edits.empty())
        return;
    QTextCursor cursor(&document);
    if (!mayHaveJoins(document)) {
        // No block is marked, and none the edits make can be; the keeper
        // cuts a block made too long.
        cursor.beginEditBlock();
        for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
            cursor.setPosition(edit->start);
            cursor.setPosition(edit->end, QTextCursor::KeepAnchor);
            cursor.insertText(edit->with);
            if (at && edit == edits.rbegin())
                *at = cursor;
        }
        cursor.endEditBlock();
        return;
    }
    standingAside(&document, [&] {
        cursor.beginEditBlock();
        // From the last back, so that each leaves the positions of the
        // ones still to do as they were.
        QTextCursor end(&document);
        for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
            cursor.setPosition(edit->start);
            cursor.setPosition(edit->end, QTextCursor::KeepAnchor);
            insertText(cursor, edit->with);
            if (edit == edits.rbegin())
                end = cursor;
        }
        QTextCursor cutter(&document);
        cutLongBlocks(cutter, document.findBlock(edits.front().start), end.block());
        cursor.endEditBlock();
        if (at)
            *at = end;
    });
}

} // namespace pagetext
