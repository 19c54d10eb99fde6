// Scripts: keywords, strings, numbers, comments and regular expressions,
// in a .js file or inside <script>.

#include "editor/pagescanner/linescanner.h"

namespace pagescanner::detail {

namespace {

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

} // namespace

void Scanner::script(int end)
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
void Scanner::lineComment(int end)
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
bool Scanner::regularExpression(int end)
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

void Scanner::number(int end)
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

} // namespace pagescanner::detail
