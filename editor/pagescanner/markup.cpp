// The markup of a page: text, character references, tags and their
// attributes, comments, the doctype, and where the contents of the
// elements that hold no markup begin and end, by the rules browsers read
// a page with: "<!-->", "<!--->" and "--!>" end a comment; textarea and
// title hold text and references, xmp, iframe, noembed and noframes text
// alone, each up to its own end tag; plaintext holds the rest of the page.

#include "editor/pagescanner/linescanner.h"

namespace pagescanner::detail {

namespace {

// The elements whose content is not markup, by Element, and what their
// content is read as.
constexpr QLatin1StringView kNames[] = {
    QLatin1StringView(""),        QLatin1StringView("script"),  QLatin1StringView("style"),
    QLatin1StringView("textarea"), QLatin1StringView("title"),  QLatin1StringView("xmp"),
    QLatin1StringView("iframe"),  QLatin1StringView("noembed"), QLatin1StringView("noframes"),
    QLatin1StringView("plaintext"),
};
constexpr QLatin1StringView kEndTags[] = {
    QLatin1StringView(""),           QLatin1StringView("</script"),  QLatin1StringView("</style"),
    QLatin1StringView("</textarea"), QLatin1StringView("</title"),   QLatin1StringView("</xmp"),
    QLatin1StringView("</iframe"),   QLatin1StringView("</noembed"), QLatin1StringView("</noframes"),
    QLatin1StringView(""),
};
constexpr Html kContents[] = {
    Html::Text,    Html::Script,  Html::Style,   Html::Rcdata,  Html::Rcdata,
    Html::Rawtext, Html::Rawtext, Html::Rawtext, Html::Rawtext, Html::Plaintext,
};

Element elementNamed(QStringView name)
{
    for (int e = 1; e < int(std::size(kNames)); ++e) {
        if (kNames[e].size() == name.size() && name.compare(kNames[e], Qt::CaseInsensitive) == 0)
            return Element(e);
    }
    return Element::None;
}

QLatin1StringView endTagOf(Element element)
{
    return kEndTags[int(element)];
}

} // namespace

End Scanner::run(Language language)
{
    const int n = int(m_line.size());
    if (language == Language::StyleSheet)
        css(n);
    else if (language == Language::Script)
        script(n);
    while (language == Language::Page && m_at < m_stop && !m_halted) {
        noteRegion();
        if (m_state.html >= Html::Script) {
            const int end = m_state.html == Html::Plaintext ? n : contentEnd(endTagOf(m_state.element));
            content(end);
            if (m_halted || m_at < end)
                break;   // at the join
            if (end < n) {
                // As a browser reads it: the end tag closes the element
                // even inside a string or a comment.
                m_state.html = Html::Text;
                m_state.element = Element::None;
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

// An element's content up to `end`, as its element reads it.
void Scanner::content(int end)
{
    if (m_tags && (m_state.html == Html::Script || m_state.html == Html::Style)) {
        m_at = std::min(end, m_stop);
        return;
    }
    switch (m_state.html) {
    case Html::Script:
        return script(end);
    case Html::Style:
        return css(end);
    case Html::Rcdata:
        return rawText(end, true);
    default:
        return rawText(end, false);
    }
}

// The text of a textarea or title, where references count, or of the
// elements where nothing but the end tag does.
void Scanner::rawText(int end, bool references)
{
    const int stop = std::min(end, m_stop);
    while (m_at < stop) {
        int i = m_at;
        while (references && i < stop && m_line[i] != u'&')
            ++i;
        m_at = references ? i : stop;
        if (m_at >= stop)
            return;
        beginToken();
        const int length = referenceLength(i);
        if (length > 0)
            take(i + length, Kind::Reference);
        else
            ++m_at;
    }
}

// Reads up to `terminator`, which ends the construct in state `inside`
// and returns to `after`; without it the construct goes on to the next
// line.
void Scanner::until(QLatin1StringView terminator, Kind kind, Html after)
{
    untilFound(find(terminator, m_at, int(m_line.size())), int(terminator.size()), kind, after);
}

// A comment ends at "-->" or "--!>", whichever comes first.
void Scanner::comment()
{
    const int n = int(m_line.size());
    for (int from = m_at;;) {
        const int dashes = find(QLatin1StringView("--"), from, n);
        if (dashes < 0)
            return untilFound(-1, 0, Kind::Comment, Html::Text);
        if (at(dashes + 2) == u'>')
            return untilFound(dashes, 3, Kind::Comment, Html::Text);
        if (at(dashes + 2) == u'!' && at(dashes + 3) == u'>')
            return untilFound(dashes, 4, Kind::Comment, Html::Text);
        from = dashes + 1;
    }
}

// The same with the terminator found at `found` (-1: not on the line),
// `length` characters long.
void Scanner::untilFound(int found, int length, Kind kind, Html after)
{
    const int n = int(m_line.size());
    if (pastJoin(found < 0 ? -1 : found + length, n)) {
        carryOver(found >= 0 && found < m_stop ? found : m_stop, kind);
        return;
    }
    if (found < 0) {
        take(n, kind);
        return;
    }
    take(found + length, kind);
    m_state.html = after;
}

void Scanner::html()
{
    const int n = int(m_line.size());
    switch (m_state.html) {
    case Html::Text:
        return text();
    case Html::Comment:
        return comment();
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
    case Html::Rcdata:
    case Html::Rawtext:
    case Html::Plaintext:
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
        // "<!-->" and "<!--->" are whole comments.
        const int empty = at(i + 4) == u'>' ? 5 : at(i + 4) == u'-' && at(i + 5) == u'>' ? 6 : 0;
        take(i + std::max(empty, 4), Kind::Comment);
        if (empty == 0)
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
        m_state.element = next == u'/' ? Element::None : elementNamed(name);
        if (m_tags)
            m_tags->append(TagName{nameStart, end - nameStart, next == u'/'});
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
    // The element stays, for the end tag that ends its content.
    m_state.html = kContents[int(m_state.element)];
    m_state.resetScript();
    m_state.resetStyle();
}

} // namespace pagescanner::detail
