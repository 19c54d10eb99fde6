/*
 * Puts the checker's messages into Russian through a table keyed by message code, and builds the
 * line shown in the list. text() uses a table entry only if the message brings exactly the
 * arguments the entry has places for, and otherwise hands back the English it was given. line()
 * then puts the place in front of either.
 */
#include "pagecheck/messagetexts.h"

#include <QHash>

namespace messagetexts {

namespace {

// %1, %2 ... are the message's arguments in Tidy's order: element names
// come as "div" or as "<div>", as Tidy gives them.
const QHash<QString, QString> &texts()
{
    // Built on the first call and kept until the program ends, so the iterator that text() holds
    // stays valid and can be compared with the end from a second call.
    static const QHash<QString, QString> table{
        {QStringLiteral("MISSING_ENDTAG_FOR"), QStringLiteral("нет закрывающего тега </%1>")},
        {QStringLiteral("MISSING_ENDTAG_BEFORE"), QStringLiteral("нет закрывающего тега </%1> перед %2")},
        {QStringLiteral("NON_MATCHING_ENDTAG"), QStringLiteral("неожиданный %1 заменён на </%2>")},
        {QStringLiteral("INSERTING_TAG"), QStringLiteral("вставлен недостающий тег <%1>")},
        {QStringLiteral("TRIM_EMPTY_ELEMENT"), QStringLiteral("пустой элемент %1")},
        {QStringLiteral("UNKNOWN_ENTITY"), QStringLiteral("неизвестная ссылка на символ или неэкранированный «&»: «%1»")},
        {QStringLiteral("UNESCAPED_AMPERSAND"), QStringLiteral("неэкранированный «&» (пишите &amp;)")},
        {QStringLiteral("MISSING_SEMICOLON"), QStringLiteral("после ссылки на символ «%1» нет точки с запятой")},
        {QStringLiteral("MISSING_SEMICOLON_NCR"), QStringLiteral("после ссылки на символ «%1» нет точки с запятой")},
        {QStringLiteral("ANCHOR_NOT_UNIQUE"), QStringLiteral("%1: идентификатор «%2» уже встречался")},
        {QStringLiteral("MISSING_ATTRIBUTE"), QStringLiteral("у %1 нет атрибута «%2»")},
        {QStringLiteral("MISSING_DOCTYPE"), QStringLiteral("нет объявления <!DOCTYPE>")},
        {QStringLiteral("MISSING_TITLE_ELEMENT"), QStringLiteral("нет элемента title")},
        {QStringLiteral("DISCARDING_UNEXPECTED"), QStringLiteral("лишний тег %1 отброшен")},
        {QStringLiteral("MISSING_STARTTAG"), QStringLiteral("нет открывающего тега <%1>")},
        {QStringLiteral("UNKNOWN_ELEMENT"), QStringLiteral("неизвестный элемент %1")},
        {QStringLiteral("PROPRIETARY_ELEMENT"), QStringLiteral("нестандартный элемент %1")},
        {QStringLiteral("PROPRIETARY_ATTRIBUTE"), QStringLiteral("%1: нестандартный атрибут «%2»")},
        {QStringLiteral("REPEATED_ATTRIBUTE"), QStringLiteral("%1: атрибут «%2» повторяется")},
        {QStringLiteral("BAD_ATTRIBUTE_VALUE"), QStringLiteral("%1: у атрибута «%2» недопустимое значение «%3»")},
        {QStringLiteral("NESTED_EMPHASIS"), QStringLiteral("вложенное выделение %1")},
        {QStringLiteral("UNEXPECTED_END_OF_FILE"), QStringLiteral("страница кончилась внутри %1")},
        {QStringLiteral("ELEMENT_NOT_EMPTY"), QStringLiteral("элемент %1 не пуст")},
    };
    return table;
}

} // namespace

QString text(const QString &key, const QStringList &arguments, const QString &english)
{
    const auto found = texts().constFind(key);
    if (found == texts().constEnd())
        return english;
    // A text takes as many arguments as its highest %n; any other count
    // means Tidy says something else under this key than the text expects.
    int wanted = 0;
    // "%%1".arg(n) gives the marker itself: for n = 2 it is "%2". A text without markers leaves
    // wanted at 0 and so fits only a message without arguments.
    for (int n = 1; n <= 9; ++n)
        if (found->contains(QStringLiteral("%%1").arg(n)))
            wanted = n;
    if (arguments.size() != wanted)
        return english;
    // A copy is filled in, as the table entry serves later messages too. For MISSING_ATTRIBUTE
    // with "<img>" and "alt", %2 is replaced first and then %1, giving "у <img> нет атрибута
    // «alt»".
    QString out = *found;
    for (int n = wanted; n >= 1; --n)
        out.replace(QStringLiteral("%%1").arg(n), arguments[n - 1]);
    return out;
}

QString line(int line, int column, const QString &text)
{
    // The text goes in last: each arg() searches the whole string again, and a "%2" quoted from
    // the page would otherwise be taken for the column's marker.
    return QStringLiteral("Строка %1, столбец %2: %3").arg(line).arg(column).arg(text);
}

} // namespace messagetexts
