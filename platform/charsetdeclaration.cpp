#include "platform/charsetdeclaration.h"

namespace charsetdeclaration {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == QChar::ParagraphSeparator
        || c == QChar::LineSeparator;
}

bool startsWithAt(QStringView text, qsizetype at, QStringView word)
{
    return text.sliced(at).startsWith(word, Qt::CaseInsensitive);
}

struct Span {
    qsizetype start = -1;
    qsizetype length = 0;
};

// An encoding's name inside a content attribute: after "charset", blanks,
// "=", blanks and an optional quote, up to a quote, ";" or blank.
Span charsetInContent(QStringView text, Span content)
{
    const QStringView value = text.sliced(content.start, content.length);
    const qsizetype word = value.indexOf(u"charset", 0, Qt::CaseInsensitive);
    if (word < 0)
        return {};
    qsizetype i = word + 7;
    while (i < value.size() && isBlank(value[i]))
        ++i;
    if (i >= value.size() || value[i] != u'=')
        return {};
    ++i;
    while (i < value.size() && isBlank(value[i]))
        ++i;
    if (i < value.size() && (value[i] == u'"' || value[i] == u'\''))
        ++i;
    const qsizetype from = i;
    while (i < value.size() && value[i] != u'"' && value[i] != u'\'' && value[i] != u';' && !isBlank(value[i]))
        ++i;
    if (i == from)
        return {};
    return {content.start + from, i - from};
}

// An attribute of a tag: its name and, where it has one, its value.
struct Attribute {
    Span name;
    Span value;
    qsizetype next = 0;   // where the tag goes on after it
};

// A value in quotes: up to the same quote, a ">" inside it included.
Attribute quotedValue(QStringView text, Attribute attribute, qsizetype at)
{
    const QChar quote = text[at];
    const qsizetype close = text.indexOf(quote, at + 1);
    const qsizetype end = close < 0 ? text.size() : close;
    attribute.value = {at + 1, end - at - 1};
    attribute.next = close < 0 ? end : close + 1;
    return attribute;
}

// A value without quotes: up to a blank or the tag's ">".
Attribute unquotedValue(QStringView text, Attribute attribute, qsizetype at)
{
    qsizetype i = at;
    while (i < text.size() && !isBlank(text[i]) && text[i] != u'>')
        ++i;
    attribute.value = {at, i - at};
    attribute.next = i;
    return attribute;
}

// The attribute whose name starts at `at` (neither a blank, "/" nor ">").
Attribute attributeAt(QStringView text, qsizetype at)
{
    const qsizetype n = text.size();
    qsizetype i = at;
    while (i < n && !isBlank(text[i]) && text[i] != u'=' && text[i] != u'>' && text[i] != u'/')
        ++i;
    Attribute attribute{{at, i - at}, {}, i};
    while (i < n && isBlank(text[i]))
        ++i;
    if (i >= n || text[i] != u'=')
        return attribute;
    ++i;
    while (i < n && isBlank(text[i]))
        ++i;
    if (i < n && (text[i] == u'"' || text[i] == u'\''))
        return quotedValue(text, attribute, i);
    return unquotedValue(text, attribute, i);
}

// What a meta tag's attributes say of the encoding.
struct Meta {
    Span charset, content;
    bool contentType = false;

    void take(QStringView text, const Attribute &attribute)
    {
        if (attribute.value.start < 0)
            return;
        const QStringView name = text.sliced(attribute.name.start, attribute.name.length);
        const QStringView value = text.sliced(attribute.value.start, attribute.value.length);
        if (name.compare(u"charset", Qt::CaseInsensitive) == 0 && charset.start < 0)
            charset = attribute.value;
        else if (name.compare(u"content", Qt::CaseInsensitive) == 0 && content.start < 0)
            content = attribute.value;
        else if (name.compare(u"http-equiv", Qt::CaseInsensitive) == 0)
            contentType = value.trimmed().compare(u"content-type", Qt::CaseInsensitive) == 0;
    }

    // The charset the tag declares, if it declares one.
    Span declared(QStringView text) const
    {
        if (charset.start >= 0) {
            // Blanks around the name are no part of it.
            Span name = charset;
            while (name.length > 0 && isBlank(text[name.start])) {
                ++name.start;
                --name.length;
            }
            while (name.length > 0 && isBlank(text[name.start + name.length - 1]))
                --name.length;
            return name.length > 0 ? name : Span{};
        }
        if (contentType && content.start >= 0)
            return charsetInContent(text, content);
        return {};
    }
};

// The attributes of a tag, from the end of its name to its ">": where the
// text goes on after the tag. A meta tag's attributes go into `meta`.
qsizetype afterTag(QStringView text, qsizetype at, Meta *meta)
{
    qsizetype i = at;
    while (i < text.size() && text[i] != u'>') {
        if (isBlank(text[i]) || text[i] == u'/') {
            ++i;
            continue;
        }
        const Attribute attribute = attributeAt(text, i);
        if (meta)
            meta->take(text, attribute);
        i = attribute.next;
    }
    return i + 1;
}

// A comment whose "<!--" ends at `at`: where the text goes on after it, or
// -1 where it does not end. As browsers read a page, "<!-->" and "<!--->"
// are whole comments, and a comment ends at the first "-->" or "--!>".
qsizetype afterComment(QStringView text, qsizetype at)
{
    if (startsWithAt(text, at, u">"))
        return at + 1;
    if (startsWithAt(text, at, u"->"))
        return at + 2;
    for (qsizetype dashes = text.indexOf(u"--", at); dashes >= 0; dashes = text.indexOf(u"--", dashes + 1)) {
        if (startsWithAt(text, dashes + 2, u">"))
            return dashes + 3;
        if (startsWithAt(text, dashes + 2, u"!>"))
            return dashes + 4;
    }
    return -1;
}

// "<!" without "--", "<?", or "</" without a letter after it: a comment of
// sorts that ends at the first ">" (-1 where there is none).
qsizetype afterBogusComment(QStringView text, qsizetype at)
{
    const qsizetype close = text.indexOf(u'>', at);
    return close < 0 ? -1 : close + 1;
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Where the name of the tag starting at `at` ends (its "<", an optional
// "/", then a letter).
qsizetype tagNameEnd(QStringView text, qsizetype at)
{
    qsizetype i = at;
    while (i < text.size() && !isBlank(text[i]) && text[i] != u'/' && text[i] != u'>')
        ++i;
    return i;
}

Declaration declarationAt(QStringView text, Span span)
{
    if (span.start < 0)
        return {};
    return {span.start, span.length, text.sliced(span.start, span.length).toString()};
}

} // namespace

Declaration find(QStringView text, bool styleSheet)
{
    if (styleSheet) {
        // Exactly as the rule must be written: '@charset "' at the start.
        for (const QChar quote : {u'"', u'\''}) {
            const QString opening = QStringLiteral("@charset ") + quote;
            if (!text.startsWith(opening))
                continue;
            const qsizetype close = text.indexOf(quote, opening.size());
            if (close > opening.size() && close - opening.size() < 64)
                return declarationAt(text, {opening.size(), close - opening.size()});
        }
        return {};
    }
    // The page's markup as browsers read it: text, comments and tags, whose
    // attribute values may hold anything, "<meta" included.
    const qsizetype reach = std::min(text.size(), kPageReach);
    qsizetype i = text.indexOf(u'<');
    while (i >= 0 && i < reach) {
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        qsizetype after = i + 1;
        if (startsWithAt(text, i, u"<!--")) {
            after = afterComment(text, i + 4);
        } else if (next == u'!' || next == u'?' || (next == u'/' && !(i + 2 < text.size() && isAsciiLetter(text[i + 2])))) {
            after = afterBogusComment(text, i + 2);
        } else if (isAsciiLetter(next) || next == u'/') {
            const qsizetype nameFrom = next == u'/' ? i + 2 : i + 1;
            const qsizetype nameEnd = tagNameEnd(text, nameFrom);
            const bool isMeta = next != u'/'
                                && text.sliced(nameFrom, nameEnd - nameFrom).compare(u"meta", Qt::CaseInsensitive) == 0;
            Meta meta;
            after = afterTag(text, nameEnd, isMeta ? &meta : nullptr);
            if (isMeta) {
                const Span span = meta.declared(text);
                if (span.start >= 0)
                    return declarationAt(text, span);
            }
        }
        if (after < 0)
            return {};
        i = text.indexOf(u'<', after);
    }
    return {};
}

} // namespace charsetdeclaration
