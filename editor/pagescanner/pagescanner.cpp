#include "editor/pagescanner/pagescanner.h"

#include "editor/pagescanner/linescanner.h"

namespace pagescanner {

using namespace detail;

namespace detail {

// A quoted string from m_at (after its opening quote) to its closing
// quote before `end`, backslash escapes skipped. Returns whether it
// closed; `continued` tells whether the line ended in a backslash.
bool Scanner::quoted(QChar quote, int end, Kind kind, bool *continued)
{
    int j = m_at;
    int restart = m_at;   // the last place at most the join, not inside an escape
    while (j < end && m_line[j] != quote) {
        j += m_line[j] == u'\\' ? 2 : 1;
        if (j <= m_stop)
            restart = j;
    }
    if (pastJoin(j < end ? j + 1 : -1, end)) {
        carryOver(restart, kind);
        return false;
    }
    *continued = j > end;
    if (j >= end) {
        take(end, kind);
        return false;
    }
    take(j + 1, kind);
    return true;
}

} // namespace detail

int initialState(Language)
{
    return State().pack();
}

int scanLine(QStringView line, int state, Language language, QList<Range> *ranges, const pagetext::LineAround &joins)
{
    if (language == Language::Text)
        return state;
    const State start = state < 0 ? State() : State::unpack(state & kStateBits);
    if (!joins.above && !joins.below)
        return Scanner(line, start, ranges).run(language).state.pack();
    // The end of the line above that its last token left to this block,
    // this block, and enough of the line after for a token cut by the join.
    const qsizetype rewind = joins.above && state >= 0 ? state >> kRewindShift & kReadAgain : 0;
    const QStringView before = QStringView(joins.textAbove).last(std::min(rewind, joins.textAbove.size()));
    const QStringView after =
        QStringView(joins.textBelow).first(std::min<qsizetype>(kLookAhead, joins.textBelow.size()));
    QString text;
    text.reserve(before.size() + line.size() + after.size());
    text.append(before).append(line);
    if (joins.below)
        text.append(after);
    const int from = int(before.size());
    const int stop = from + int(line.size());
    QList<Range> read;
    const End end = Scanner(text, start, ranges ? &read : nullptr, {joins.below ? stop : -1, !joins.above})
                        .run(language);
    if (ranges) {
        for (const Range &r : read) {
            const int first = std::max(r.start, from), last = std::min(r.start + r.length, stop);
            if (last > first)
                ranges->append(Range{first - from, last - first, r.kind});
        }
    }
    return end.state.pack() | end.rewind << kRewindShift;
}

int scanRegions(QStringView line, int state, QList<RegionStart> &regions)
{
    Scanner scanner(line, state < 0 ? State() : State::unpack(state & kStateBits), nullptr);
    scanner.noteRegions(&regions);
    return scanner.run(Language::Page).state.pack();
}

int scanTags(QStringView line, int state, QList<TagName> &tags)
{
    Scanner scanner(line, state < 0 ? State() : State::unpack(state & kStateBits), nullptr);
    scanner.noteTags(&tags);
    return scanner.run(Language::Page).state.pack();
}

Context contextOf(int state)
{
    switch (State::unpack(state & kStateBits).html) {
    case Html::Text: return Context::Text;
    case Html::Rcdata:
    case Html::Rawtext: return Context::ElementText;
    case Html::Attributes:
    case Html::BeforeValue: return Context::Tag;
    case Html::DoubleQuoted:
    case Html::SingleQuoted: return Context::Value;
    case Html::Comment:
    case Html::Doctype:
    case Html::Bogus: return Context::Comment;
    case Html::Script: return Context::Script;
    case Html::Style: return Context::Style;
    case Html::Plaintext: return Context::Plaintext;
    }
    return Context::Text;
}

} // namespace pagescanner
