#pragma once
// The reader of one line that pagescanner.h's functions run: its state,
// packed into the int the document keeps per block, and the steps of each
// language, written in markup.cpp, stylesheet.cpp and script.cpp.

#include "editor/pagescanner/pagescanner.h"

#include <algorithm>

namespace pagescanner::detail {

// Where a line of an HTML page starts.
enum class Html : quint8 {
    Text,
    Comment,       // <!-- ... -->
    Doctype,       // <!DOCTYPE ... >
    Bogus,         // <!...> and <?...>, shown as comments as browsers read them
    Attributes,    // inside a tag, after its name
    BeforeValue,   // after an attribute's =
    DoubleQuoted,  // inside an attribute value
    SingleQuoted,
    Script,        // between <script ...> and </script>
    Style,         // between <style ...> and </style>
    Rcdata,        // text up to the element's end tag, references read: textarea, title
    Rawtext,       // text up to the element's end tag, nothing else read: xmp, iframe, noembed, noframes
    Plaintext,     // everything after <plaintext>, to the page's end
};
// The element a start tag opens, while the tag is read and in its content.
enum class Element : quint8 { None, Script, Style, Textarea, Title, Xmp, Iframe, Noembed, Noframes, Plaintext };
enum class CssPlace : quint8 { Rules, Property, Value };
enum class Quote : quint8 { None, Double, Single };
// LineComment: a // comment cut by a join (see scanLine in pagescanner.h),
// which goes on to the line's end.
enum class Js : quint8 { Code, BlockComment, Double, Single, Template, LineComment };

struct State {
    Html html = Html::Text;
    Element element = Element::None;
    CssPlace cssPlace = CssPlace::Rules;
    bool cssComment = false;
    Quote cssQuote = Quote::None;
    bool cssGroup = false;      // the at-rule read holds rules (@media), not declarations
    Js js = Js::Code;
    bool regexAllowed = true;   // a / here starts a regular expression

    int pack() const
    {
        return int(html) | int(element) << 4 | int(cssPlace) << 8 | int(cssComment) << 10 | int(cssQuote) << 11
            | int(cssGroup) << 13 | int(js) << 14 | int(regexAllowed) << 17;
    }
    static State unpack(int v)
    {
        State s;
        s.html = Html(v & 15);
        s.element = Element(v >> 4 & 15);
        s.cssPlace = CssPlace(v >> 8 & 3);
        s.cssComment = v >> 10 & 1;
        s.cssQuote = Quote(v >> 11 & 3);
        s.cssGroup = v >> 13 & 1;
        s.js = Js(v >> 14 & 7);
        s.regexAllowed = v >> 17 & 1;
        return s;
    }
    void resetStyle()
    {
        cssPlace = CssPlace::Rules;
        cssComment = false;
        cssQuote = Quote::None;
        cssGroup = false;
    }
    void resetScript()
    {
        js = Js::Code;
        regexAllowed = true;
    }
};

inline bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\f' || c == u'\r';
}

inline bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

inline bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

inline bool isIdentifierStart(QChar c)
{
    return isAsciiLetter(c) || c == u'_' || c == u'$' || (c.unicode() >= 0x80 && c.isLetter());
}

inline bool isIdentifierPart(QChar c)
{
    return isIdentifierStart(c) || isDigit(c) || (c.unicode() >= 0x80 && c.isLetterOrNumber());
}

// Where a block with a join below it stops being read, in the text read
// (the block with the line's text after it), and whether the text read
// starts a line (or is the end of the line above the block, read again).
struct Bounds {
    int stop = -1;        // -1: the text's end, a line end
    bool startsLine = true;
};

// The state at the end of a block, and how many of its last characters the
// next block reads again from that state: a token cut by the join is read
// whole from its start.
struct End {
    State state;
    int rewind = 0;
};

constexpr int kRewindShift = 18;   // kReadAgain: the bits 18 to 26 of a packed state
constexpr int kStateBits = (1 << kRewindShift) - 1;

class Scanner {
public:
    Scanner(QStringView line, State state, QList<Range> *out, Bounds bounds = {})
        : m_line(line), m_state(state), m_out(out), m_stop(bounds.stop < 0 ? int(line.size()) : bounds.stop),
          m_joinBelow(bounds.stop >= 0), m_startsLine(bounds.startsLine)
    {
    }
    // Where each region of the markup starts, as the line is read.
    void noteRegions(QList<RegionStart> *regions) { m_regions = regions; }
    // Each tag's name, the contents of scripts and style sheets passed over.
    void noteTags(QList<TagName> *tags) { m_tags = tags; }

    End run(Language language);

private:
    // reads it again from here, in this state.
    void beginToken()
    {
        m_tokenAt = m_at;
        m_tokenState = m_state;
    }

    End finish() const
    {
        if (m_halted)
            return {m_state, std::min(m_stop - m_rewindAt, kReadAgain)};
        // A token that started far back is not read again: the next block
        // starts after it.
        if (m_at > m_stop && m_stop - m_tokenAt <= kReadAgain)
            return {m_tokenState, m_stop - m_tokenAt};
        return {m_state, 0};
    }

    // A comment, string or quoted value that goes on past the join: its
    // colour up to the join, and the next block reads it again from
    // `restart` (a place where it is in this state, before a terminator
    // cut by the join) on.
    void carryOver(int restart, Kind kind)
    {
        mark(m_at, m_stop, kind);
        m_rewindAt = std::clamp(restart, m_at, m_stop);
        m_at = m_stop;
        m_halted = true;
    }
    // Whether a construct that ends at `close` (-1: not in the text) goes
    // on past the join, within content that ends at `end`.
    bool pastJoin(int close, int end) const
    {
        return m_joinBelow && end > m_stop && (close < 0 || close > m_stop);
    }

    QChar at(int i) const { return i < m_line.size() ? m_line[i] : QChar(); }
    bool startsWith(int i, QLatin1StringView s) const
    {
        return m_line.sliced(i).startsWith(s, Qt::CaseInsensitive);
    }
    int find(QLatin1StringView s, int from, int end) const
    {
        const qsizetype found = m_line.first(end).indexOf(s, from);
        return found < 0 ? -1 : int(found);
    }

    void mark(int from, int to, Kind kind)
    {
        if (!m_out || to <= from)
            return;
        if (!m_out->isEmpty() && m_out->last().kind == kind && m_out->last().start + m_out->last().length == from)
            m_out->last().length += to - from;
        else
            m_out->append(Range{from, to - from, kind});
    }
    // Marks from m_at to `to` and moves there.
    void take(int to, Kind kind)
    {
        mark(m_at, to, kind);
        m_at = to;
    }

    // markup.cpp
    void noteRegion();
    int contentEnd(QLatin1StringView endTag) const;
    void content(int end);
    void rawText(int end, bool references);
    void until(QLatin1StringView terminator, Kind kind, Html after);
    void untilFound(int found, int length, Kind kind, Html after);
    void comment();
    void html();
    void value(QChar c);
    void text();
    int referenceLength(int i) const;
    void enterContent();

    // pagescanner.cpp: the strings of style sheets and scripts alike
    bool quoted(QChar quote, int end, Kind kind, bool *continued);

    // stylesheet.cpp
    void css(int end);
    void cssWord(int end);

    // script.cpp
    void script(int end);
    void lineComment(int end);
    bool regularExpression(int end);
    void number(int end);

    QStringView m_line;
    State m_state;
    QList<Range> *m_out;
    int m_stop;
    bool m_joinBelow;
    bool m_startsLine;
    int m_at = 0;
    int m_tokenAt = 0;
    State m_tokenState;
    bool m_halted = false;
    int m_rewindAt = 0;
    QList<RegionStart> *m_regions = nullptr;
    QList<TagName> *m_tags = nullptr;
};

} // namespace pagescanner::detail
