// Style sheets: selectors and at-rules, properties, values, strings and
// comments, in a .css file or inside <style>.

#include "editor/pagescanner/linescanner.h"

#include <iterator>

namespace pagescanner::detail {

namespace {

// At-rules whose block holds rules rather than declarations.
bool holdsRules(QStringView atRule)
{
    // Names stand here without the @, which cssWord() leaves off; after a name not listed, such as
    // font-face, the next block is read as declarations.
    static const QLatin1StringView kGroups[] = {
        QLatin1StringView("media"),     QLatin1StringView("supports"),  QLatin1StringView("document"),
        QLatin1StringView("-moz-document"), QLatin1StringView("container"), QLatin1StringView("layer"),
        QLatin1StringView("keyframes"), QLatin1StringView("-webkit-keyframes"), QLatin1StringView("scope"),
    };
    return std::any_of(std::begin(kGroups), std::end(kGroups),
                       [&](QLatin1StringView g) { return atRule.compare(g, Qt::CaseInsensitive) == 0; });
}

} // namespace

// Goes on in the state that earlier text left in m_state: an open comment or string is dealt with
// first, and only outside both do braces, semicolons and colons move cssPlace.
void Scanner::css(int end)
{
    const int n = int(m_line.size());
    while (m_at < std::min(end, m_stop) && !m_halted) {
        beginToken();
        if (m_state.cssComment) {
            const int found = find(QLatin1StringView("*/"), m_at, end);
            if (pastJoin(found < 0 ? -1 : found + 2, end)) {
                // A closing mark that begins before m_stop is carried over from its own start, so
                // that its two characters stay together; cssComment stays set.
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
            // With end < n the content stops inside the line, so an open string has nothing to go
            // on into.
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
            // In "@media print { a { color: red } }" the first brace finds cssGroup set and stays
            // in Rules; the second finds it cleared and goes to Property.
            m_state.cssPlace = m_state.cssPlace == CssPlace::Rules && m_state.cssGroup ? CssPlace::Rules
                                                                                       : CssPlace::Property;
            m_state.cssGroup = false;
        } else if (c == u'}') {
            ++m_at;
            m_state.cssPlace = CssPlace::Rules;
            m_state.cssGroup = false;
        } else if (c == u';') {
            ++m_at;
            if (m_state.cssPlace == CssPlace::Value)
                m_state.cssPlace = CssPlace::Property;
            // A group rule may end without a block: after "@layer base;" a flag left set would
            // make the next selector's block read as rules.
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
void Scanner::cssWord(int end)
{
    const CssPlace place = m_state.cssPlace;
    int j = m_at;
    if (place == CssPlace::Rules && m_line[j] == u'@') {
        ++j;
        while (j < end && (isIdentifierPart(m_line[j]) || m_line[j] == u'-'))
            ++j;
        // For "@media" at 0, j is 6 and the name is the 5 characters from 1. The flag holds
        // through the rest of the rule's head until a brace or semicolon.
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
            // The search skips what would otherwise end the word, such as the semicolon in
            // url(data:...;base64,...); with no closing parenthesis the value runs to end.
            const int close = find(QLatin1StringView(")"), j, end);
            if (close < 0) {
                j = end;
                break;
            }
            j = close;
        }
    }
    // At least one character is taken, so the loop in css() moves forward on every call.
    take(std::max(j, m_at + 1), place == CssPlace::Rules      ? Kind::Selector
                                 : place == CssPlace::Property ? Kind::Property
                                                               : Kind::Value);
}

} // namespace pagescanner::detail
