#include "bench/pages.h"

#include "platform/cp1251.h"

#include <QFile>
#include <QList>
#include <QRandomGenerator>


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
        const qsizetype length = 20 + rng.bounded(157);
        const qsizetype start = page.size();
        while (page.size() - start < length)
            page += words[rng.bounded(int(words.size()))];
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
    page.reserve(size + 100);
    while (page.size() < size)
        page += words[rng.bounded(int(words.size()))];
    page.truncate(size);
    page += "\r\n";
    return page;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size()
        && file.flush();
}

} // namespace bench
