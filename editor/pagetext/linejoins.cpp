#include "editor/pagetext/linejoins.h"

#include "editor/pagetext/textbuffer.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

// Which block formats carry the mark is read from the document's format
// collection (see textbuffer.h), so that a page with no joins costs one
// look at a handful of formats, not a walk over its blocks.

namespace pagetext {

namespace {

QTextBlockFormat withMark(QTextBlockFormat format)
{
    format.setProperty(kContinuesLine, true);
    return format;
}

// The places in text where a join goes: inside every line longer than
// kLongestPiece, piece after piece.
std::vector<qsizetype> cutsOf(QStringView text)
{
    std::vector<qsizetype> cuts;
    const qsizetype size = text.size();
    for (qsizetype start = 0; start <= size;) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = size;
        if (end - start > kLongestPiece) {
            for (qsizetype at = pieceEnd(text, start); at < end; at = pieceEnd(text, at))
                cuts.push_back(at);
        }
        start = end + 1;
    }
    return cuts;
}

} // namespace

namespace {

// What a row of the pane may end after without ending it inside a word or
// a number.
bool endsAPiece(QChar c)
{
    switch (c.unicode()) {
    case u' ':
    case u'\t':
    case u';':
    case u',':
    case u'{':
    case u'}':
    case u'(':
    case u')':
    case u'[':
    case u']':
    case u'>':
        return true;
    default:
        return false;
    }
}

} // namespace

qsizetype pieceEnd(QStringView text, qsizetype from)
{
    const qsizetype full = from + kPieceLength;
    if (full >= text.size())
        return full;
    const qsizetype reach = std::max(from, full - kCutReach);
    for (qsizetype at = full; at > reach; --at) {
        if (endsAPiece(text[at - 1]))
            return at;
    }
    if (text[full].isLowSurrogate() && text[full - 1].isHighSurrogate())
        return full + 1;
    return full;
}

bool hasLongLine(QStringView text)
{
    return !cutsOf(text).empty();
}

Cut cut(const QString &text)
{
    const std::vector<qsizetype> cuts = cutsOf(text);
    if (cuts.empty())
        return {text, {}};
    Cut out;
    out.text.reserve(text.size() + qsizetype(cuts.size()));
    qsizetype from = 0;
    for (const qsizetype at : cuts) {
        out.text.append(QStringView(text).sliced(from, at - from));
        out.joins.push_back(out.text.size());
        out.text.append(QChar(QChar::ParagraphSeparator));
        from = at;
    }
    out.text.append(QStringView(text).sliced(from));
    return out;
}

namespace {

// The text goes in a slice at a time, so that a fill can be stopped soon:
// a slice of empty lines is as many blocks, about 15 ms of them, and one
// of short lines took 100 ms beside busy processors at four times the
// size. A window of this many characters always holds a line end or a
// join (lines longer than kLongestPiece are cut).
constexpr qsizetype kSlice = 1 << 16;
static_assert(kSlice > kLongestPiece);
// The edit block the slices go in ends, and another begins, once it has
// made this many blocks: at its end the layout goes over every block it
// made, which for the whole of a page of 11 million short lines held a
// stopped Open up for 300 ms. More than one block: an edit that makes a
// single block at the end is laid out at once.
constexpr int kBlocksPerEdit = 1 << 16;

// Where the slices of the text end, each just after a line end or at a
// join, the last at the text's end. Each slice holds a line end or a join:
// it changes the block count, which the layout takes without laying out
// the block the text went into (on a thread of the filler's, whose fonts
// go with it).
std::vector<qsizetype> sliceEnds(QStringView text, const std::vector<qsizetype> &cuts)
{
    const qsizetype size = text.size();
    const qsizetype lastBreak = std::max(text.lastIndexOf(u'\n') + 1, cuts.empty() ? 0 : cuts.back());
    std::vector<qsizetype> ends;
    auto cut = cuts.begin();
    for (qsizetype from = 0; from < size;) {
        const qsizetype target = std::min(size, from + kSlice);
        qsizetype end = text.sliced(from, target - from).lastIndexOf(u'\n');
        end = end < 0 ? from : from + end + 1;
        while (cut != cuts.end() && *cut <= target) {
            end = std::max(end, *cut);
            ++cut;
        }
        if (end <= from || end >= lastBreak)
            end = size;
        ends.push_back(end);
        from = end;
    }
    return ends;
}

} // namespace

bool fill(QTextDocument &document, const QString &text, const std::function<bool()> &stopped)
{
    keep(&document);
    // The text goes in with a paragraph separator at every join, and the
    // blocks after them are marked: as fast as the text alone, and without
    // a copy of the whole text.
    const std::vector<qsizetype> cuts = cutsOf(text);
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    QTextCursor cursor;
    int editFrom = 0;   // the block count as the edit block began
    int slices = 0;
    auto cut = cuts.begin();
    qsizetype from = 0;
    for (const qsizetype end : sliceEnds(text, cuts)) {
        if (stopped && stopped())
            break;
        QString slice;
        slice.reserve(end - from + 16);
        for (; cut != cuts.end() && *cut <= end; ++cut) {
            slice.append(QStringView(text).sliced(from, *cut - from));
            slice.append(QChar(QChar::ParagraphSeparator));
            from = *cut;
        }
        slice.append(QStringView(text).sliced(from, end - from));
        if (cursor.isNull()) {
            // The first slice takes the place of what the document held.
            // The rest go in one edit block: a cursor outside one would
            // lay its block out to know where it stands.
            document.setPlainText(slice);
            cursor = QTextCursor(&document);
            cursor.beginEditBlock();
            cursor.setPosition(document.characterCount() - 1);
            editFrom = document.blockCount();
        } else {
            cursor.insertText(slice);
            if ((++slices & 15) == 0)
                adviseHugePages(document);
            if (document.blockCount() - editFrom >= kBlocksPerEdit) {
                cursor.endEditBlock();
                cursor.beginEditBlock();
                editFrom = document.blockCount();
            }
        }
        from = end;
    }
    if (text.isEmpty())
        document.setPlainText(text);
    const bool whole = from == text.size();
    if (whole && !cuts.empty()) {
        const QTextBlockFormat mark = withMark(QTextBlockFormat());
        qsizetype added = 0;
        for (const qsizetype at : cuts) {
            if ((++added & 4095) == 0 && stopped && stopped())
                break;
            // The separator before the piece, one more for every join before.
            cursor.setPosition(int(at + added));
            cursor.mergeBlockFormat(mark);
        }
    }
    // A stopped fill's page is dropped: emptied first, the end of the edit
    // block has nothing to lay out, where it went over every block the
    // slices had put in (200 ms of 256 MB of short lines).
    if (stopped && stopped())
        document.clear();
    if (!cursor.isNull())
        cursor.endEditBlock();
    document.setUndoRedoEnabled(undo);
    document.setModified(false);
    return whole && !(stopped && stopped());
}

bool continuesLine(const QTextBlock &block)
{
    return block.isValid() && block.blockFormat().boolProperty(kContinuesLine);
}

LineAround lineAround(const QTextBlock &block, qsizetype before, qsizetype after)
{
    LineAround line;
    for (QTextBlock b = block; continuesLine(b) && line.textAbove.size() < before;) {
        b = b.previous();
        line.textAbove.prepend(b.text());
        line.above = true;
    }
    for (QTextBlock b = block.next(); continuesLine(b) && line.textBelow.size() < after; b = b.next())
        line.textBelow += b.text();
    // Only empty blocks after it: this block ends the line.
    line.below = !line.textBelow.isEmpty();
    return line;
}

void setMark(const QTextBlock &block, bool continues)
{
    if (continuesLine(block) == continues)
        return;
    QTextBlockFormat format = block.blockFormat();
    if (continues)
        format.setProperty(kContinuesLine, true);
    else
        format.clearProperty(kContinuesLine);
    QTextCursor(block).setBlockFormat(format);
}

bool mayHaveJoins(const QTextDocument &document)
{
    return !markingFormats(document).empty();
}

std::vector<int> joinsIn(const QTextDocument &document, int from, int to)
{
    std::vector<int> joins;
    const std::vector<bool> marked = markingFormats(document);
    if (marked.empty() || from >= to)
        return joins;
    QTextBlock block = document.findBlock(from);
    for (int position = block.position(); block.isValid() && position <= to; block = block.next()) {
        const int index = block.blockFormatIndex();
        if (position > from && index >= 0 && size_t(index) < marked.size() && marked[size_t(index)])
            joins.push_back(position - 1);
        position += block.length();
    }
    return joins;
}

QString textBetween(const QTextDocument &document, int from, int to)
{
    QTextCursor cursor(const_cast<QTextDocument *>(&document));
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    QString text = cursor.selectedText();
    const std::vector<int> joins = joinsIn(document, std::min(from, to), std::max(from, to));
    const int start = std::min(from, to);
    QChar *data = text.data();
    qsizetype out = 0;
    size_t next = 0;
    for (qsizetype k = 0; k < text.size(); ++k) {
        if (next < joins.size() && joins[next] - start == k) {
            ++next;
            continue;
        }
        const QChar c = data[k];
        data[out++] = (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) ? QChar(u'\n') : c;
    }
    text.truncate(out);
    return text;
}

bool cutLongBlocks(QTextCursor &cursor, const QTextBlock &firstBlock, const QTextBlock &lastBlock)
{
    std::vector<QTextBlock> longBlocks;
    for (QTextBlock block = firstBlock; block.isValid(); block = block.next()) {
        if (block.length() - 1 > kLongestPiece)
            longBlocks.push_back(block);
        if (block == lastBlock)
            break;
    }
    // From the end, so that the places not yet cut keep their positions.
    for (auto it = longBlocks.rbegin(); it != longBlocks.rend(); ++it) {
        const QString text = it->text();
        const QTextBlockFormat mark = withMark(it->blockFormat());
        const int start = it->position();
        std::vector<qsizetype> cuts;
        for (qsizetype at = pieceEnd(text, 0); at < text.size(); at = pieceEnd(text, at))
            cuts.push_back(at);
        for (auto cut = cuts.rbegin(); cut != cuts.rend(); ++cut) {
            cursor.setPosition(start + int(*cut));
            cursor.insertBlock(mark);
        }
    }
    return !longBlocks.empty();
}

} // namespace pagetext
