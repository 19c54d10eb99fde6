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

// The attributes of the tag whose name ends at `at`, up to its ">": the
// charset the tag declares, if it declares one.
Span metaDeclaration(QStringView text, qsizetype at)
{
    Span charset, content;
    bool contentType = false;
    const qsizetype n = text.size();
    qsizetype i = at;
    while (i < n && text[i] != u'>') {
        if (isBlank(text[i]) || text[i] == u'/') {
            ++i;
            continue;
        }
        const qsizetype nameFrom = i;
        while (i < n && !isBlank(text[i]) && text[i] != u'=' && text[i] != u'>' && text[i] != u'/')
            ++i;
        const QStringView name = text.sliced(nameFrom, i - nameFrom);
        while (i < n && isBlank(text[i]))
            ++i;
        Span value;
        if (i < n && text[i] == u'=') {
            ++i;
            while (i < n && isBlank(text[i]))
                ++i;
            if (i < n && (text[i] == u'"' || text[i] == u'\'')) {
                const QChar quote = text[i++];
                value.start = i;
                while (i < n && text[i] != quote)
                    ++i;
                value.length = i - value.start;
                if (i < n)
                    ++i;
            } else {
                value.start = i;
                while (i < n && !isBlank(text[i]) && text[i] != u'>')
                    ++i;
                value.length = i - value.start;
            }
        }
        if (value.start < 0)
            continue;
        if (name.compare(u"charset", Qt::CaseInsensitive) == 0 && charset.start < 0)
            charset = value;
        else if (name.compare(u"content", Qt::CaseInsensitive) == 0 && content.start < 0)
            content = value;
        else if (name.compare(u"http-equiv", Qt::CaseInsensitive) == 0)
            contentType = text.sliced(value.start, value.length).trimmed().compare(u"content-type",
                                                                                     Qt::CaseInsensitive) == 0;
    }
    if (charset.start >= 0) {
        // Blanks around the name are no part of it.
        while (charset.length > 0 && isBlank(text[charset.start])) {
            ++charset.start;
            --charset.length;
        }
        while (charset.length > 0 && isBlank(text[charset.start + charset.length - 1]))
            --charset.length;
        return charset.length > 0 ? charset : Span{};
    }
    if (contentType && content.start >= 0)
        return charsetInContent(text, content);
    return {};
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
    const qsizetype reach = std::min(text.size(), kPageReach);
    for (qsizetype i = 0; i < reach; ++i) {
        if (text[i] != u'<')
            continue;
        if (startsWithAt(text, i, u"<!--")) {
            const qsizetype end = text.indexOf(u"-->", i + 4);
            if (end < 0)
                return {};
            i = end + 2;
            continue;
        }
        if (startsWithAt(text, i, u"<meta") && i + 5 < text.size() && (isBlank(text[i + 5]) || text[i + 5] == u'/')) {
            const Span span = metaDeclaration(text, i + 5);
            if (span.start >= 0)
                return declarationAt(text, span);
        }
    }
    return {};
}

} // namespace charsetdeclaration
