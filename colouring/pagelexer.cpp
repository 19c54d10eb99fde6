#include "colouring/pagelexer.h"

#include <QFileInfo>

#include <algorithm>
#include <iterator>

namespace pagelexer {

namespace {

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
};
// The element a start tag opens, while the tag is read.
enum class Element : quint8 { None, Script, Style };
enum class CssPlace : quint8 { Rules, Property, Value };
enum class Quote : quint8 { None, Double, Single };
// LineComment: a // comment cut by a join (see Joins in pagelexer.h),
// which goes on to the line's end.
enum class Js : quint8 { Code, BlockComment, Double, Single, Template, LineComment };

struct State {
    Html html = Html::Text;
    Element element = Element::None;
    CssPlace cssPlace = CssPlace::Rules;
    quint8 cssDepth = 0;        // braces open, up to 7
    bool cssComment = false;
    Quote cssQuote = Quote::None;
    bool cssGroup = false;      // the at-rule read holds rules (@media), not declarations
    Js js = Js::Code;
    bool regexAllowed = true;   // a / here starts a regular expression

    int pack() const
    {
        return int(html) | int(element) << 4 | int(cssPlace) << 6 | cssDepth << 8 | int(cssComment) << 11
            | int(cssQuote) << 12 | int(cssGroup) << 14 | int(js) << 15 | int(regexAllowed) << 18;
    }
    static State unpack(int v)
    {
        State s;
        s.html = Html(v & 15);
        s.element = Element(v >> 4 & 3);
        s.cssPlace = CssPlace(v >> 6 & 3);
        s.cssDepth = quint8(v >> 8 & 7);
        s.cssComment = v >> 11 & 1;
        s.cssQuote = Quote(v >> 12 & 3);
        s.cssGroup = v >> 14 & 1;
        s.js = Js(v >> 15 & 7);
        s.regexAllowed = v >> 18 & 1;
        return s;
    }
    void resetStyle()
    {
        cssPlace = CssPlace::Rules;
        cssDepth = 0;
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

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\f' || c == u'\r';
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isIdentifierStart(QChar c)
{
    return isAsciiLetter(c) || c == u'_' || c == u'$' || (c.unicode() >= 0x80 && c.isLetter());
}

bool isIdentifierPart(QChar c)
{
    return isIdentifierStart(c) || isDigit(c) || (c.unicode() >= 0x80 && c.isLetterOrNumber());
}

// Script keywords; `regex` marks those after which an expression starts,
// so that a / there begins a regular expression.
struct Keyword {
    QLatin1StringView word;
    bool regex;
};
constexpr Keyword kKeywords[] = {
    {QLatin1StringView("async"), false},     {QLatin1StringView("await"), true},
    {QLatin1StringView("break"), false},     {QLatin1StringView("case"), true},
    {QLatin1StringView("catch"), false},     {QLatin1StringView("class"), false},
    {QLatin1StringView("const"), false},     {QLatin1StringView("continue"), false},
    {QLatin1StringView("debugger"), false},  {QLatin1StringView("default"), false},
    {QLatin1StringView("delete"), true},     {QLatin1StringView("do"), true},
    {QLatin1StringView("else"), true},       {QLatin1StringView("export"), false},
    {QLatin1StringView("extends"), false},   {QLatin1StringView("false"), false},
    {QLatin1StringView("finally"), false},   {QLatin1StringView("for"), false},
    {QLatin1StringView("function"), false},  {QLatin1StringView("if"), false},
    {QLatin1StringView("import"), false},    {QLatin1StringView("in"), true},
    {QLatin1StringView("instanceof"), true}, {QLatin1StringView("let"), false},
    {QLatin1StringView("new"), true},        {QLatin1StringView("null"), false},
    {QLatin1StringView("return"), true},     {QLatin1StringView("static"), false},
    {QLatin1StringView("super"), false},     {QLatin1StringView("switch"), false},
    {QLatin1StringView("this"), false},      {QLatin1StringView("throw"), true},
    {QLatin1StringView("true"), false},      {QLatin1StringView("try"), false},
    {QLatin1StringView("typeof"), true},     {QLatin1StringView("var"), false},
    {QLatin1StringView("void"), true},       {QLatin1StringView("while"), false},
    {QLatin1StringView("with"), false},      {QLatin1StringView("yield"), true},
};

const Keyword *findKeyword(QStringView word)
{
    if (word.size() < 2 || word.size() > 10 || !word.front().isLower())
        return nullptr;
    for (const Keyword &k : kKeywords) {
        if (k.word.size() == word.size() && k.word == word)
            return &k;
    }
    return nullptr;
}

// At-rules whose block holds rules rather than declarations.
bool holdsRules(QStringView atRule)
{
    static const QLatin1StringView kGroups[] = {
        QLatin1StringView("media"),     QLatin1StringView("supports"),  QLatin1StringView("document"),
        QLatin1StringView("-moz-document"), QLatin1StringView("container"), QLatin1StringView("layer"),
        QLatin1StringView("keyframes"), QLatin1StringView("-webkit-keyframes"), QLatin1StringView("scope"),
    };
    return std::any_of(std::begin(kGroups), std::end(kGroups),
                       [&](QLatin1StringView g) { return atRule.compare(g, Qt::CaseInsensitive) == 0; });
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

constexpr int kRewindShift = 19;   // kReadAgain: the bits 19 to 27 of a packed state
constexpr int kStateBits = (1 << kRewindShift) - 1;

class Lexer {
public:
    Lexer(QStringView line, State state, QList<Range> *out, Bounds bounds = {})
        : m_line(line), m_state(state), m_out(out), m_stop(bounds.stop < 0 ? int(line.size()) : bounds.stop), m_joinBelow(bounds.stop >= 0),
          m_startsLine(bounds.startsLine)
    {
    }

    End run(Language language)
    {
        const int n = int(m_line.size());
        if (language == Language::Css)
            css(n);
        else if (language == Language::Script)
            script(n);
        while (language == Language::Html && m_at < m_stop && !m_halted) {
            if (m_state.html == Html::Script || m_state.html == Html::Style) {
                const bool isScript = m_state.html == Html::Script;
                const int end = contentEnd(isScript ? QLatin1StringView("</script") : QLatin1StringView("</style"));
                if (isScript)
                    script(end);
                else
                    css(end);
                if (m_halted || m_at < end)
                    break;   // at the join
                if (end < n) {
                    // As a browser reads it: the end tag closes the element
                    // even inside a string or a comment.
                    m_state.html = Html::Text;
                    m_state.resetScript();
                    m_state.resetStyle();
                }
                m_at = end;
            } else {
                beginToken();
                html();
            }
        }
        return finish();
    }

private:
    // A token starts here: should it run past the join, the next block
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

    // Where the element's content ends on this line: its end tag, or the
    // line's end.
    int contentEnd(QLatin1StringView endTag) const
    {
        for (qsizetype from = m_at;;) {
            const qsizetype found = m_line.indexOf(endTag, from, Qt::CaseInsensitive);
            if (found < 0)
                return int(m_line.size());
            const QChar next = at(int(found + endTag.size()));
            if (next.isNull() || isSpace(next) || next == u'/' || next == u'>')
                return int(found);
            from = found + 1;
        }
    }

    // Reads up to `terminator`, which ends the construct in state `inside`
    // and returns to `after`; without it the construct goes on to the next
    // line.
    void until(QLatin1StringView terminator, Kind kind, Html after)
    {
        const int n = int(m_line.size());
        const int found = find(terminator, m_at, n);
        if (pastJoin(found < 0 ? -1 : found + int(terminator.size()), n)) {
            carryOver(found >= 0 && found < m_stop ? found : m_stop, kind);
            return;
        }
        if (found < 0) {
            take(n, kind);
            return;
        }
        take(found + int(terminator.size()), kind);
        m_state.html = after;
    }

    void html()
    {
        const int n = int(m_line.size());
        switch (m_state.html) {
        case Html::Text:
            return text();
        case Html::Comment:
            return until(QLatin1StringView("-->"), Kind::Comment, Html::Text);
        case Html::Doctype:
            return until(QLatin1StringView(">"), Kind::Doctype, Html::Text);
        case Html::Bogus:
            return until(QLatin1StringView(">"), Kind::Comment, Html::Text);
        case Html::DoubleQuoted:
            return until(QLatin1StringView("\""), Kind::AttributeValue, Html::Attributes);
        case Html::SingleQuoted:
            return until(QLatin1StringView("'"), Kind::AttributeValue, Html::Attributes);
        case Html::Attributes:
        case Html::BeforeValue:
            break;
        case Html::Script:
        case Html::Style:
            return;
        }
        while (m_at < m_stop && isSpace(m_line[m_at]))
            ++m_at;
        if (m_at >= m_stop)
            return;
        beginToken();
        const QChar c = m_line[m_at];
        if (c == u'>') {
            take(m_at + 1, Kind::Tag);
            enterContent();
        } else if (m_state.html == Html::BeforeValue) {
            value(c);
        } else if (c == u'/') {
            take(m_at + 1, Kind::Tag);
        } else if (c == u'=') {
            take(m_at + 1, Kind::AttributeName);
            m_state.html = Html::BeforeValue;
        } else {
            int end = m_at;
            while (end < n && !isSpace(m_line[end]) && m_line[end] != u'/' && m_line[end] != u'>'
                   && m_line[end] != u'=')
                ++end;
            take(std::max(end, m_at + 1), Kind::AttributeName);
        }
    }

    void value(QChar c)
    {
        if (c == u'"' || c == u'\'') {
            take(m_at + 1, Kind::AttributeValue);
            m_state.html = c == u'"' ? Html::DoubleQuoted : Html::SingleQuoted;
            return;
        }
        const int n = int(m_line.size());
        int end = m_at;
        while (end < n && !isSpace(m_line[end]) && m_line[end] != u'>')
            ++end;
        take(end, Kind::AttributeValue);
        m_state.html = Html::Attributes;
    }

    void text()
    {
        const int n = int(m_line.size());
        int i = m_at;
        while (i < m_stop && m_line[i] != u'<' && m_line[i] != u'&')
            ++i;
        m_at = i;
        if (i >= m_stop)
            return;
        beginToken();
        if (m_line[i] == u'&') {
            const int length = referenceLength(i);
            if (length > 0)
                take(i + length, Kind::Reference);
            else
                ++m_at;
            return;
        }
        const QChar next = at(i + 1);
        if (startsWith(i, QLatin1StringView("<!--"))) {
            take(i + 4, Kind::Comment);
            m_state.html = Html::Comment;
        } else if (startsWith(i, QLatin1StringView("<!doctype"))) {
            m_state.html = Html::Doctype;
        } else if (next == u'!' || next == u'?') {
            m_state.html = Html::Bogus;
        } else if (isAsciiLetter(next) || (next == u'/' && isAsciiLetter(at(i + 2)))) {
            const int nameStart = next == u'/' ? i + 2 : i + 1;
            int end = nameStart;
            while (end < n && !isSpace(m_line[end]) && m_line[end] != u'/' && m_line[end] != u'>')
                ++end;
            const QStringView name = m_line.sliced(nameStart, end - nameStart);
            m_state.element = Element::None;
            if (next != u'/' && name.compare(QLatin1StringView("script"), Qt::CaseInsensitive) == 0)
                m_state.element = Element::Script;
            else if (next != u'/' && name.compare(QLatin1StringView("style"), Qt::CaseInsensitive) == 0)
                m_state.element = Element::Style;
            take(end, Kind::Tag);
            m_state.html = Html::Attributes;
        } else {
            ++m_at;
        }
    }

    // &name; &#123; &#x1F; -- a number may go without its semicolon, as
    // browsers take it; a name may not (a bare & in text is common).
    int referenceLength(int i) const
    {
        const int n = int(m_line.size());
        int j = i + 1;
        if (at(j) == u'#') {
            ++j;
            const bool hex = at(j) == u'x' || at(j) == u'X';
            if (hex)
                ++j;
            const int digits = j;
            while (j < n && (isDigit(m_line[j]) || (hex && isAsciiLetter(m_line[j]) && m_line[j].toLower() <= u'f')))
                ++j;
            if (j == digits)
                return 0;
            return (at(j) == u';' ? j + 1 : j) - i;
        }
        if (!isAsciiLetter(at(j)))
            return 0;
        while (j < n && (isAsciiLetter(m_line[j]) || isDigit(m_line[j])))
            ++j;
        return at(j) == u';' ? j + 1 - i : 0;
    }

    void enterContent()
    {
        m_state.html = m_state.element == Element::Script ? Html::Script
            : m_state.element == Element::Style          ? Html::Style
                                                         : Html::Text;
        m_state.element = Element::None;
        m_state.resetScript();
        m_state.resetStyle();
    }

    // A quoted string from m_at (after its opening quote) to its closing
    // quote before `end`, backslash escapes skipped. Returns whether it
    // closed; `continued` tells whether the line ended in a backslash.
    bool quoted(QChar quote, int end, Kind kind, bool *continued)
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

    void css(int end)
    {
        const int n = int(m_line.size());
        while (m_at < std::min(end, m_stop) && !m_halted) {
            beginToken();
            if (m_state.cssComment) {
                const int found = find(QLatin1StringView("*/"), m_at, end);
                if (pastJoin(found < 0 ? -1 : found + 2, end)) {
                    carryOver(found >= 0 && found < m_stop ? found : m_stop, Kind::Comment);
                    continue;
                }
                take(found < 0 ? end : found + 2, Kind::Comment);
                m_state.cssComment = found < 0;
                continue;
            }
            if (m_state.cssQuote != Quote::None) {
                bool continued = false;
                const QChar quote = m_state.cssQuote == Quote::Double ? u'"' : u'\'';
                // A string not closed on its line ends there, unless the
                // line ends in a backslash (a join is no line end).
                const bool closed = quoted(quote, end, Kind::String, &continued);
                if (m_halted)
                    continue;
                if (closed || end < n || (!m_joinBelow && !continued))
                    m_state.cssQuote = Quote::None;
                continue;
            }
            const QChar c = m_line[m_at];
            if (isSpace(c)) {
                ++m_at;
            } else if (c == u'/' && at(m_at + 1) == u'*') {
                take(m_at + 2, Kind::Comment);
                m_state.cssComment = true;
            } else if (c == u'"' || c == u'\'') {
                take(m_at + 1, Kind::String);
                m_state.cssQuote = c == u'"' ? Quote::Double : Quote::Single;
            } else if (c == u'{') {
                ++m_at;
                m_state.cssDepth = quint8(std::min(m_state.cssDepth + 1, 7));
                m_state.cssPlace = m_state.cssPlace == CssPlace::Rules && m_state.cssGroup ? CssPlace::Rules
                                                                                           : CssPlace::Property;
                m_state.cssGroup = false;
            } else if (c == u'}') {
                ++m_at;
                m_state.cssDepth = quint8(std::max(m_state.cssDepth - 1, 0));
                m_state.cssPlace = CssPlace::Rules;
                m_state.cssGroup = false;
            } else if (c == u';') {
                ++m_at;
                if (m_state.cssPlace == CssPlace::Value)
                    m_state.cssPlace = CssPlace::Property;
                m_state.cssGroup = false;
            } else if (c == u':' && m_state.cssPlace == CssPlace::Property) {
                ++m_at;
                m_state.cssPlace = CssPlace::Value;
            } else {
                cssWord(end);
            }
        }
    }

    // A selector, property or value up to the next blank or punctuation;
    // a value's parentheses are read whole (url(data:...;base64,...)).
    void cssWord(int end)
    {
        const CssPlace place = m_state.cssPlace;
        int j = m_at;
        if (place == CssPlace::Rules && m_line[j] == u'@') {
            ++j;
            while (j < end && (isIdentifierPart(m_line[j]) || m_line[j] == u'-'))
                ++j;
            m_state.cssGroup = holdsRules(m_line.sliced(m_at + 1, j - m_at - 1));
            take(j, Kind::Selector);
            return;
        }
        for (; j < end; ++j) {
            const QChar c = m_line[j];
            if (isSpace(c) || c == u'{' || c == u'}' || c == u';' || c == u'"' || c == u'\''
                || (c == u'/' && at(j + 1) == u'*') || (c == u':' && place == CssPlace::Property))
                break;
            if (c == u'(' && place == CssPlace::Value) {
                const int close = find(QLatin1StringView(")"), j, end);
                if (close < 0) {
                    j = end;
                    break;
                }
                j = close;
            }
        }
        take(std::max(j, m_at + 1), place == CssPlace::Rules      ? Kind::Selector
                                     : place == CssPlace::Property ? Kind::Property
                                                                   : Kind::Value);
    }

    void script(int end)
    {
        const int n = int(m_line.size());
        bool lineStart = m_at == 0 && m_startsLine;
        while (m_at < std::min(end, m_stop) && !m_halted) {
            beginToken();
            switch (m_state.js) {
            case Js::LineComment:
                lineComment(end);
                continue;
            case Js::BlockComment: {
                const int found = find(QLatin1StringView("*/"), m_at, end);
                if (pastJoin(found < 0 ? -1 : found + 2, end)) {
                    carryOver(found >= 0 && found < m_stop ? found : m_stop, Kind::Comment);
                    continue;
                }
                take(found < 0 ? end : found + 2, Kind::Comment);
                if (found >= 0)
                    m_state.js = Js::Code;
                continue;
            }
            case Js::Double:
            case Js::Single:
            case Js::Template: {
                bool continued = false;
                const QChar quote = m_state.js == Js::Double ? u'"' : m_state.js == Js::Single ? u'\'' : u'`';
                // A string not closed on its line ends there, unless the
                // line ends in a backslash (a join is no line end); a
                // template string goes on.
                const bool closed = quoted(quote, end, Kind::String, &continued);
                if (m_halted)
                    continue;
                if (closed || (m_state.js != Js::Template && (end < n || (!m_joinBelow && !continued)))) {
                    m_state.js = Js::Code;
                    m_state.regexAllowed = false;
                }
                continue;
            }
            case Js::Code:
                break;
            }
            const QChar c = m_line[m_at];
            if (isSpace(c)) {
                ++m_at;
                continue;
            }
            // The old pages' way of hiding a script: <!-- and a --> that
            // starts a line are line comments.
            if ((c == u'/' && at(m_at + 1) == u'/') || startsWith(m_at, QLatin1StringView("<!--"))
                || (lineStart && startsWith(m_at, QLatin1StringView("-->")))) {
                m_state.js = Js::LineComment;
                lineComment(end);
                continue;
            }
            lineStart = false;
            if (c == u'/' && at(m_at + 1) == u'*') {
                take(m_at + 2, Kind::Comment);
                m_state.js = Js::BlockComment;
            } else if (c == u'/') {
                if (!m_state.regexAllowed || !regularExpression(end)) {
                    ++m_at;
                    m_state.regexAllowed = true;
                }
            } else if (c == u'"' || c == u'\'' || c == u'`') {
                take(m_at + 1, Kind::String);
                m_state.js = c == u'"' ? Js::Double : c == u'\'' ? Js::Single : Js::Template;
            } else if (isDigit(c) || (c == u'.' && isDigit(at(m_at + 1)))) {
                number(end);
            } else if (isIdentifierStart(c)) {
                int j = m_at + 1;
                while (j < end && isIdentifierPart(m_line[j]))
                    ++j;
                const Keyword *keyword = findKeyword(m_line.sliced(m_at, j - m_at));
                m_state.regexAllowed = keyword && keyword->regex;
                if (keyword)
                    take(j, Kind::Keyword);
                else
                    m_at = j;
            } else {
                // After ) or ] a / divides; after any other punctuation,
                // } included, an expression starts.
                m_state.regexAllowed = c != u')' && c != u']';
                ++m_at;
            }
        }
    }

    // A line comment to the line's end, or to the end of the script's
    // content; one that goes on past a join is still open after it.
    void lineComment(int end)
    {
        if (m_joinBelow && end >= m_stop) {
            if (end > m_stop)
                carryOver(m_stop, Kind::Comment);
            else
                take(end, Kind::Comment);
            return;
        }
        take(end, Kind::Comment);
        m_state.js = Js::Code;
    }

    // /.../flags on this line, [...] classes and escapes inside; false
    // when the line has no closing slash (then the slash divides).
    bool regularExpression(int end)
    {
        bool inClass = false;
        int j = m_at + 1;
        for (; j < end; ++j) {
            const QChar c = m_line[j];
            if (c == u'\\')
                ++j;
            else if (c == u'[')
                inClass = true;
            else if (c == u']')
                inClass = false;
            else if (c == u'/' && !inClass)
                break;
        }
        if (j >= end)
            return false;
        ++j;
        while (j < end && isAsciiLetter(m_line[j]))
            ++j;
        take(j, Kind::RegExp);
        m_state.regexAllowed = false;
        return true;
    }

    void number(int end)
    {
        int j = m_at;
        while (j < end) {
            const QChar c = m_line[j];
            const bool exponentSign = (c == u'+' || c == u'-') && j > m_at
                && (m_line[j - 1] == u'e' || m_line[j - 1] == u'E') && !startsWith(m_at, QLatin1StringView("0x"));
            if (!(isIdentifierPart(c) || c == u'.' || exponentSign))
                break;
            ++j;
        }
        take(j, Kind::Number);
        m_state.regexAllowed = false;
    }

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
};

} // namespace

Language languageOf(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.compare(QLatin1StringView("css"), Qt::CaseInsensitive) == 0)
        return Language::Css;
    if (suffix.compare(QLatin1StringView("js"), Qt::CaseInsensitive) == 0)
        return Language::Script;
    if (suffix.compare(QLatin1StringView("txt"), Qt::CaseInsensitive) == 0)
        return Language::None;
    return Language::Html;
}

int initialState(Language)
{
    return State().pack();
}

int lexLine(QStringView line, int state, Language language, QList<Range> *ranges, const Joins &joins)
{
    if (language == Language::None)
        return state;
    const State start = state < 0 ? State() : State::unpack(state & kStateBits);
    if (!joins.above && !joins.below)
        return Lexer(line, start, ranges).run(language).state.pack();
    // The end of the line above that its last token left to this block,
    // this block, and enough of the line after for a token cut by the join.
    const qsizetype rewind = joins.above && state >= 0 ? state >> kRewindShift & kReadAgain : 0;
    const QStringView before = joins.textAbove.last(std::min(rewind, joins.textAbove.size()));
    const QStringView after = joins.textBelow.first(std::min<qsizetype>(kLookAhead, joins.textBelow.size()));
    QString text;
    text.reserve(before.size() + line.size() + after.size());
    text.append(before).append(line);
    if (joins.below)
        text.append(after);
    const int from = int(before.size());
    const int stop = from + int(line.size());
    QList<Range> read;
    const End end = Lexer(text, start, ranges ? &read : nullptr, {joins.below ? stop : -1, !joins.above})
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

} // namespace pagelexer
