/*
 * Highlights the tag or bracket at the caret together with its partner. Caret moves and text
 * changes both lead to update, which gets the spans from pairAt and shows them as the pane's extra
 * selections. In a page a tag name at the caret is tried before brackets; scripts and style sheets
 * go straight to brackets. Backward searches start near the caret and read farther only while the
 * partner is not found. An empty list means there is nothing to highlight.
 */
#include "tags/matchingpairs.h"

#include "editor/pagescanner/pagescanner.h"
#include "platform/filekind.h"
#include "tags/openelements.h"
#include "tags/pagetags.h"

#include <QPalette>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

#include <optional>

namespace {

using Span = MatchingPairs::Span;

bool isNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'-' || c == u':' || c == u'_' || c == u'.';
}

// Whether the caret may stand in a tag's name: the block has "<" or "</"
// and a name up to it. Most places are not, and are told so without
// reading the page.
bool mayBeInTagName(const QTextBlock &block, int at)
{
    // Widens from the caret over name characters both ways, then looks at what stands before them.
    // In "</div>" with the caret at 4, the name runs from 2 to 5 and "</" precedes it, so the
    // answer is true.
    const QString text = block.text();
    int from = at, to = at;
    while (from > 0 && isNameCharacter(text[from - 1]))
        --from;
    while (to < text.size() && isNameCharacter(text[to]))
        ++to;
    if (from == to)
        return false;
    return (from > 0 && text[from - 1] == u'<') || (from > 1 && text[from - 1] == u'/' && text[from - 2] == u'<');
}

// No value means the caret is not in a tag that can have a partner, and pairAt goes on to
// brackets. An empty list means it is in one whose partner was not found, and brackets are not
// tried.
std::optional<QList<Span>> tagPair(const QTextDocument &document, int position, int reach)
{
    const QTextBlock block = document.findBlock(position);
    if (!mayBeInTagName(block, position - block.position()))
        return std::nullopt;
    const QList<int> reaches = pagetags::reachesUpTo(reach);
    pagetags::Before read = pagetags::before(document, position, reaches.first());
    std::optional<pagetags::Tag> own;
    for (const pagetags::Tag &tag : pagetags::inBlock(document, position, read.lineState)) {
        if (tag.position <= position && position <= tag.position + tag.length)
            own = tag;
    }
    // A void element's opening tag has no closing tag to look for.
    if (!own || (!own->tag.end && openelements::isVoid(own->tag.name)))
        return std::nullopt;
    const Span ownSpan{own->position, own->length};
    // Counts the tags of this name still unmatched, the caret's own being the first; tags of other
    // names are passed over, however they are nested.
    int depth = 1;
    if (!own->tag.end) {
        std::optional<Span> partner;
        pagetags::after(document, own->position, read.lineState, reach, [&](const pagetags::Tag &tag) {
            if (tag.tag.name == own->tag.name)
                depth += tag.tag.end ? -1 : 1;
            if (depth == 0)
                partner = Span{tag.position, tag.length};
            return depth == 0;
        });
        if (partner)
            return QList<Span>{ownSpan, *partner};
        return QList<Span>{};
    }
    // Backwards, reading farther only when the nearer found none.
    for (qsizetype k = 0; k < reaches.size(); ++k) {
        if (k > 0)
            read = pagetags::before(document, own->position, reaches[k]);
        // Starts over for each reach, since a farther reading holds the nearer tags again. From
        // the last tag of "<b><b></b></b>" the depth goes 1, 2, 1, 0, so the first tag is the
        // partner.
        depth = 1;
        for (qsizetype i = read.tags.size() - 1; i >= 0; --i) {
            const pagetags::Tag &tag = read.tags[i];
            // The reading may include the caret's own tag, which depth already counts.
            if (tag.position >= own->position || tag.tag.name != own->tag.name)
                continue;
            depth += tag.tag.end ? 1 : -1;
            if (depth == 0)
                return QList<Span>{{tag.position, tag.length}, ownSpan};
        }
        if (read.fromStart)
            break;
    }
    return QList<Span>{};
}

// The position is counted from the document's start, not the block's, so brackets of several
// blocks can share one list.
struct Bracket {
    int position;
    QChar character;
};

// Gives a null character for anything that is not a bracket, which callers use as the test for
// one.
QChar partnerOf(QChar c)
{
    switch (c.unicode()) {
    case u'(': return u')';
    case u')': return u'(';
    case u'[': return u']';
    case u']': return u'[';
    case u'{': return u'}';
    case u'}': return u'{';
    default: return {};
    }
}

bool opens(QChar c)
{
    return c == u'(' || c == u'[' || c == u'{';
}

// The brackets of a block that stand in code: in a script or style sheet,
// outside its strings, comments and regular expressions.
int codeBrackets(const QTextBlock &block, int state, filekind::Kind kind, QList<Bracket> &out)
{
    const QString text = block.text();
    QList<pagescanner::Range> ranges;
    const int end = pagescanner::scanLine(text, state, kind, &ranges);
    QList<pagescanner::RegionStart> regions;
    if (kind == filekind::Kind::Page)
        pagescanner::scanRegions(text, state, regions);
    // Both indexes only move forward with i, so the ranges and regions must come in order of
    // position.
    qsizetype range = 0, region = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (partnerOf(text[i]).isNull())
            continue;
        // Passes the ranges that end at or before i: one with start 2 and length 3 covers 2 to 4
        // and is dropped at 5.
        while (range < ranges.size() && ranges[range].start + ranges[range].length <= i)
            ++range;
        while (region + 1 < regions.size() && regions[region + 1].at <= i)
            ++region;
        const bool inRange = range < ranges.size() && ranges[range].start <= i;
        const pagescanner::Kind k = inRange ? ranges[range].kind : pagescanner::Kind::Tag;
        if (inRange && (k == pagescanner::Kind::String || k == pagescanner::Kind::Comment
                        || k == pagescanner::Kind::RegExp))
            continue;
        // In a page only brackets inside a script or style sheet count; those in its text and tags
        // are left out.
        if (kind == filekind::Kind::Page) {
            const pagescanner::Region r = regions.value(region).region;
            if (r != pagescanner::Region::Script && r != pagescanner::Region::Style)
                continue;
        }
        out.append(Bracket{block.position() + i, text[i]});
    }
    // The state at the line's end must be handed to the next block's scan, so blocks have to be
    // scanned in order.
    return end;
}

// The bracket at the caret (after it first, else before it) and its
// partner, among the code's brackets from `reach` back.
std::optional<QList<Span>> bracketPairWithin(const QTextDocument &document, int position, filekind::Kind kind,
                                             int reach, int farthest, bool *fromStart)
{
    const QTextBlock caretBlock = document.findBlock(position);
    QList<Bracket> brackets;
    int state = pagescanner::initialState(kind);
    // The scan begins at the start of the line holding that position, since lines are scanned
    // whole.
    QTextBlock block = document.findBlock(std::max(0, position - reach));
    *fromStart = block == document.firstBlock();
    for (;; block = block.next()) {
        state = codeBrackets(block, state, kind, brackets);
        if (block == caretBlock)
            break;
    }
    qsizetype own = -1;
    // With the caret between "(" and ")", the ")" after it is taken.
    for (const int at : {position, position - 1}) {
        for (qsizetype i = brackets.size() - 1; i >= 0 && own < 0; --i) {
            if (brackets[i].position == at)
                own = i;
        }
    }
    if (own < 0)
        return QList<Span>{};
    const Bracket mine = brackets[own];
    const QChar partner = partnerOf(mine.character);
    // Only brackets of the same shape count: in "([)]" the "(" pairs with the ")", whatever the
    // "[" does.
    const auto step = [&](QChar c) { return c == mine.character ? 1 : c == partner ? -1 : 0; };
    int depth = 0;
    if (opens(mine.character)) {
        for (qsizetype i = own;; ++i) {
            // Later blocks are scanned only once the collected brackets run out. It is a loop
            // because a block may add none, and it gives up at the document's end or at a block
            // starting more than farthest characters after the caret.
            while (i >= brackets.size()) {
                block = block.next();
                if (!block.isValid() || block.position() - position > farthest)
                    return QList<Span>{};
                state = codeBrackets(block, state, kind, brackets);
            }
            depth += step(brackets[i].character);
            if (depth == 0)
                return QList<Span>{{mine.position, 1}, {brackets[i].position, 1}};
        }
    }
    for (qsizetype i = own; i >= 0; --i) {
        depth += step(brackets[i].character);
        if (depth == 0)
            return QList<Span>{{brackets[i].position, 1}, {mine.position, 1}};
    }
    // Not within this reach: perhaps within a farther one.
    return std::nullopt;
}

QList<Span> bracketPair(const QTextDocument &document, int position, filekind::Kind kind, int reach)
{
    // This cheap look at the two characters beside the caret spares most caret moves a scan. The
    // test for a negative position covers a caret at 0.
    const auto isBracket = [&](int at) { return at >= 0 && !partnerOf(document.characterAt(at)).isNull(); };
    if (!isBracket(position) && !isBracket(position - 1))
        return {};
    for (const int tried : pagetags::reachesUpTo(reach)) {
        bool fromStart = false;
        if (const std::optional<QList<Span>> found =
                bracketPairWithin(document, position, kind, tried, reach, &fromStart))
            return *found;
        if (fromStart)
            break;
    }
    return {};
}

} // namespace

MatchingPairs::MatchingPairs(QPlainTextEdit *pane, std::function<QString()> fileName)
    : QObject(pane), m_pane(pane), m_fileName(std::move(fileName))
{
    connect(m_pane, &QPlainTextEdit::cursorPositionChanged, this, &MatchingPairs::update);
    // Needed besides the caret's signal: an edit can change the partner while the caret's position
    // stays the same.
    connect(m_pane, &QPlainTextEdit::textChanged, this, &MatchingPairs::update);
}

QList<Span> MatchingPairs::pairAt(const QTextDocument &document, int position, filekind::Kind kind, int reach)
{
    if (kind == filekind::Kind::Text)
        return {};
    if (kind == filekind::Kind::Page) {
        if (const std::optional<QList<Span>> tags = tagPair(document, position, reach))
            return *tags;
    }
    return bracketPair(document, position, kind, reach);
}

void MatchingPairs::update()
{
    // An edit tells twice: its change and the caret's move.
    const QTextCursor caret = m_pane->textCursor();
    // The revision counts too, because deleting the character after the caret changes the text but
    // not the position.
    const std::pair<int, int> now{caret.position(), m_pane->document()->revision()};
    if (now == m_last)
        return;
    m_last = now;
    // Stays empty while text is selected, so the call at the end then clears the earlier
    // highlight.
    QList<QTextEdit::ExtraSelection> shown;
    if (!caret.hasSelection()) {
        QTextCharFormat light;
        light.setBackground(QColor(0xD8, 0xEC, 0xFF));
        for (const Span &span : pairAt(*m_pane->document(), caret.position(), filekind::of(m_fileName()))) {
            QTextCursor c(m_pane->document());
            // A span is a start and a length: {10, 4} selects from 10 up to 14.
            c.setPosition(span.first);
            c.setPosition(span.first + span.second, QTextCursor::KeepAnchor);
            shown.append({c, light});
        }
    }
    // Replaces the pane's whole list of extra selections, including those set by other code.
    m_pane->setExtraSelections(shown);
}
