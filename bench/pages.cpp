/*
 * Builds the benchmarks' pages, style sheet and script in memory by drawing words or phrases at
 * random until a length is reached and cutting off the surplus. The generators have constant
 * seeds, so the same bytes come out on each run and timings can be compared. The page builders
 * append Windows-1251 bytes, one to a character, while the minified ones work in QString and share
 * a single drawing loop. Only writeFile touches the disk.
 */
#include "bench/pages.h"

#include "platform/cp1251.h"

#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QStringList>

#include <functional>


namespace bench {

namespace {

// Words of a page's source, each followed by its separator. The no-break
// space is there as pages have it: byte 0xA0 in the file.
QList<QByteArray> vocabulary()
{
    static const char16_t *const words[] = {
        u"<p>", u"</p>", u"<div class=\"news\">", u"</div>", u"<a href=\"/archive/2004/index.html\">",
        u"</a>", u"<b>", u"</b>", u"<br>", u"&nbsp;", u"<td align=\"center\">", u"</td>",
        u"Новости", u"сайта", u"обновлены", u"сегодня", u"в", u"и", u"на", u"страница",
        u"«Главная»", u"—", u"2004", u"г.", u"ссылка", u"Москва", u"\u00A0", u"text", u"page",
        u"Добро", u"пожаловать", u"раздел", u"каталог", u"ёлка"};
    QList<QByteArray> out;
    // The blank is added after encoding, so no entry is empty and the loops that append until a
    // length is reached move on at each draw.
    for (const char16_t *w : words)
        out << cp1251::encode(QStringView(w)) + ' ';
    return out;
}

} // namespace

QByteArray bigPage()
{
    const QList<QByteArray> words = vocabulary();
    QRandomGenerator rng(2004);
    QByteArray page;
    page.reserve(20'500'000);
    for (int line = 0; line < kBigPageLines; ++line) {
        // bounded(157) gives 0 to 156, 78 on average: 98 bytes a line, 100 with CR LF, and so
        // about 20,000,000 for the page, within what was reserved.
        const qsizetype length = 20 + rng.bounded(157);
        const qsizetype start = page.size();
        while (page.size() - start < length)
            page += words[rng.bounded(int(words.size()))];
        // The last word mostly overshoots and is cut even inside a tag: for a length of 20, 4
        // bytes and then 20 make 24, and 4 go.
        page.truncate(start + length);
        page += "\r\n";
    }
    return page;
}

QByteArray longLinePage(qsizetype size)
{
    const QList<QByteArray> words = vocabulary();
    QRandomGenerator rng(1251);
    QByteArray page;
    // The longest entry is 36 bytes with its blank, so the overshoot and the line end fit in the
    // spare 100.
    page.reserve(size + 100);
    while (page.size() < size)
        page += words[rng.bounded(int(words.size()))];
    page.truncate(size);
    page += "\r\n";
    return page;
}

namespace {

// Pieces drawn at random, each run through `shape`, up to `size`.
QString drawn(qsizetype size, quint32 seed, const QStringList &pieces, const std::function<QString(const QString &)> &shape)
{
    // Neither a piece nor what shape makes of it may be empty, or the loop below might not end.
    QRandomGenerator rng(seed);
    QString text;
    text.reserve(size + 400);
    while (text.size() < size)
        text += shape(pieces[rng.bounded(int(pieces.size()))]);
    text.truncate(size);
    return text;
}

} // namespace

QString minifiedStyleSheet(qsizetype size)
{
    const QStringList selectors{
        QStringLiteral(".btn-outline-primary:not(:disabled):hover"), QStringLiteral(".navbar-expand-lg .navbar-nav"),
        QStringLiteral(".was-validated .form-control:valid~.valid-feedback"), QStringLiteral(".form-select::placeholder"),
        QStringLiteral(".table-striped>tbody>tr:nth-of-type(odd)>*"), QStringLiteral(".offcanvas-header .btn-close")};
    const QStringList declarations{
        QStringLiteral("margin-inline-end:1rem"), QStringLiteral("padding:.375rem .75rem"),
        QStringLiteral("border-radius:var(--bs-border-radius)"), QStringLiteral("--bs-gutter-x:1.5rem"),
        QStringLiteral("transition:color .15s ease-in-out,background-color .15s ease-in-out"),
        QStringLiteral("-webkit-appearance:none"), QStringLiteral("font-size:calc(1.325rem + .9vw)"),
        QStringLiteral("background-image:url(\"data:image/svg+xml,%3csvg xmlns='http://www.w3.org/2000/svg' "
                       "viewBox='0 0 16 16'%3e%3cpath fill='none' stroke='%23343a40' d='m2 5 6 6 6-6'/%3e%3c/svg%3e\")")};
    QRandomGenerator rng(1251);
    return drawn(size, 27, selectors, [&](const QString &selector) {
        QString rule = selector + u'{';
        // The count, 1 to 4, is drawn once, before the first turn. Three declarations give
        // selector{a;b;c}, and one may come twice.
        for (int k = 0, n = 1 + rng.bounded(4); k < n; ++k)
            rule += (k ? QStringLiteral(";") : QString()) + declarations[rng.bounded(int(declarations.size()))];
        return rule + u'}';
    });
}

QString minifiedScript(qsizetype size)
{
    const QStringList statements{
        QStringLiteral("off:function(e,t,n){return this.off(e,null,t)}"),
        QStringLiteral("var r=e.length,i=t.split(\" \");"),
        QStringLiteral("if(!o)throw new Error(\"Syntax error, unrecognized expression: \"+e);"),
        QStringLiteral("for(a=0;a<r;a++)s.push(i[a]);"),
        QStringLiteral("return\"string\"==typeof e?this.each(function(){ce(this).addClass(e.call(this))}):this"),
        QStringLiteral("ce.fn.extend({prop:function(e,t){return M(this,ce.prop,e,t,1<arguments.length)}});"),
        QStringLiteral("n=n||{},t.readyState=0<e?4:0,i=200<=e&&e<300||304===e;")};
    return drawn(size, 1999, statements, [](const QString &statement) { return statement; });
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A write may only reach QFile's buffer, so the flush is checked too: a full disk can show
    // first there.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size()
        && file.flush();
}

} // namespace bench
