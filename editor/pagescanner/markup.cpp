// The markup of a page: text, character references, tags and their
// attributes, comments, the doctype, and where the contents of <script>
// and <style> begin and end.

#include "editor/pagescanner/linescanner.h"

namespace pagescanner::detail {

End Scanner::run(Language language)
{
    const int n = int(m_line.size());
    if (language == Language::StyleSheet)
        css(n);
    else if (language == Language::Script)
        script(n);
    while (language == Language::Page && m_at < m_stop && !m_halted) {
        noteRegion();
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
    if (language == Language::Page)
        noteRegion();
    return finish();
}

void Scanner::noteRegion()
{
    if (!m_regions)
        return;
    const Region region = m_state.html == Html::Script ? Region::Script
        : m_state.html == Html::Style                  ? Region::Style
        : m_state.html == Html::Comment                ? Region::Comment
                                                       : Region::Markup;
    if (m_regions->isEmpty() || m_regions->last().region != region)
        m_regions->append(RegionStart{m_at, region});
}

// Where the element's content ends on this line: its end tag, or the
// line's end.
int Scanner::contentEnd(QLatin1StringView endTag) const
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
void Scanner::until(QLatin1StringView terminator, Kind kind, Html after)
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

void Scanner::html()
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

void Scanner::value(QChar c)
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

void Scanner::text()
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
int Scanner::referenceLength(int i) const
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

void Scanner::enterContent()
{
    m_state.html = m_state.element == Element::Script ? Html::Script
        : m_state.element == Element::Style          ? Html::Style
                                                     : Html::Text;
    m_state.element = Element::None;
    m_state.resetScript();
    m_state.resetStyle();
}

} // namespace pagescanner::detail
