#include "editor/joinmap.h"

#include "editor/linejoins.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

// The blocks and their format numbers, read without making a QTextBlock
// and a QTextBlockFormat for each (which costs a look-up in the format
// collection per block).
#include <private/qtextdocument_p.h>

#include <algorithm>

namespace {

// Which of the document's formats mark a block as continuing the line
// above. A format once made stays in the collection: a mark seen here may
// be on no block any more, never the other way round.
std::vector<char> marks(const QTextFormatCollection &formats, bool *any)
{
    std::vector<char> out(size_t(formats.numFormats()), 0);
    *any = false;
    for (int i = 0; i < formats.numFormats(); ++i) {
        const QTextFormat format = formats.format(i);
        out[size_t(i)] = format.isBlockFormat() && format.boolProperty(linejoins::kContinuesLine);
        *any = *any || out[size_t(i)];
    }
    return out;
}

} // namespace

bool JoinMap::mayHaveJoins(const QTextDocument &document)
{
    bool any = false;
    marks(*QTextDocumentPrivate::get(&document)->formatCollection(), &any);
    return any;
}

JoinMap::JoinMap(const QTextDocument &document)
{
    const QTextDocumentPrivate &doc = *QTextDocumentPrivate::get(&document);
    bool any = false;
    const std::vector<char> marked = marks(*doc.formatCollection(), &any);
    if (!any)
        return;
    int position = 0;
    int number = 0;
    for (auto it = doc.blockMap().begin(); !it.atEnd(); ++it, ++number) {
        const QTextBlockData *block = *it;
        const int format = block->format;
        if (number > 0 && format >= 0 && size_t(format) < marked.size() && marked[size_t(format)])
            m_joins.push_back({position - 1, number});
        position += int(block->size_array[0]);
    }
}

int JoinMap::joinsBefore(qsizetype position) const
{
    const auto before = std::lower_bound(m_joins.begin(), m_joins.end(), position,
                                         [](const Join &j, qsizetype p) { return j.separator < p; });
    return int(before - m_joins.begin());
}

qsizetype JoinMap::toText(qsizetype position) const
{
    return position - joinsBefore(position);
}

qsizetype JoinMap::toDocument(qsizetype offset, Side side) const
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

int JoinMap::lineOfBlock(int blockNumber) const
{
    const auto upTo = std::upper_bound(m_joins.begin(), m_joins.end(), blockNumber,
                                       [](int n, const Join &j) { return n < j.block; });
    return blockNumber - int(upTo - m_joins.begin());
}

int JoinMap::firstBlockOfLine(int line) const
{
    // Line `line` starts at the first block b with b - (joins up to b) ==
    // line: each join before it pushes it one block down.
    size_t low = 0, high = m_joins.size();
    while (low < high) {
        const size_t mid = (low + high) / 2;
        // Join mid is in line block - (mid + 1); it lies before `line`'s
        // start when that line is earlier than `line`.
        if (m_joins[mid].block - int(mid) - 1 < line)
            low = mid + 1;
        else
            high = mid;
    }
    return line + int(low);
}

namespace {

void setMark(const QTextBlock &block, bool continues)
{
    if (linejoins::continuesLine(block) == continues)
        return;
    QTextBlockFormat format = block.blockFormat();
    if (continues)
        format.setProperty(linejoins::kContinuesLine, true);
    else
        format.clearProperty(linejoins::kContinuesLine);
    QTextCursor(block).setBlockFormat(format);
}

} // namespace

void replaceKeepingJoins(QTextCursor &cursor, int start, int end, const QString &with, const JoinMap &joins)
{
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    if (joins.isEmpty()) {
        // No block is marked, and none the edit makes can be.
        cursor.insertText(with);
        return;
    }
    const QTextDocument *document = cursor.document();
    const bool continues = linejoins::continuesLine(document->findBlock(start));
    cursor.insertText(with);
    // The blocks the edit made start lines; the first keeps its own mark
    // (a join inside what was replaced has gone with it).
    QTextBlock block = document->findBlock(start);
    const QTextBlock last = cursor.block();
    setMark(block, continues);
    while (block != last && block.isValid()) {
        block = block.next();
        setMark(block, false);
    }
}
