// The page's text taken out of the document and encoded elsewhere gives
// the very bytes Save's encoder gives from the document itself, whatever
// the edits left of the document's pieces, the long lines' joins, the
// encoding, the line ends and the parts; where only the document can tell
// how a character is written, it says so instead of guessing.

#include "editor/pagefile.h"
#include "editor/pagesnapshot.h"
#include "editor/pagetext/pagetext.h"
#include "platform/parallel.h"
#include "support/joinedpage.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <memory>

namespace {

enum class Page { Edited, LongLines, ScriptEscapes };

// A page opened, then edited so that its text lies in the buffer in many
// pieces: lines broken where the buffer holds no line break, a surrogate
// pair typed in two steps (its halves apart), a line separator.
void edit(QTextDocument &document)
{
    testsupport::scatterEdits(document, 120);
}

std::unique_ptr<QTextDocument> pageOf(Page kind)
{
    auto document = std::make_unique<QTextDocument>();
    QString text;
    switch (kind) {
    case Page::Edited:
        for (int i = 0; i < 3000; ++i)
            text += QStringLiteral("<p>Строка %1 «ёлка»\u00A0— №%1%2</p>\n").arg(i).arg(QString(i % 37, u'x'));
        break;
    case Page::LongLines:
        // Lines far longer than a piece, held as blocks joined.
        for (int i = 0; i < 3; ++i)
            text += QStringLiteral("<p>") + QStringLiteral("слово, word; ").repeated(3000) + QStringLiteral("</p>\n");
        break;
    case Page::ScriptEscapes:
        // Characters Windows-1251 cannot hold, in a script.
        text = QStringLiteral("<p>да</p>\n<script>var s = \"✓ ω\";</script>\n").repeated(200);
        break;
    }
    pagetext::fill(*document, text);
    pagetext::keep(document.get());
    if (kind != Page::ScriptEscapes)
        edit(*document);
    if (kind == Page::LongLines) {
        // A line end typed inside a piece.
        QTextCursor cursor(document->findBlockByNumber(1));
        cursor.setPosition(cursor.position() + 100);
        cursor.insertText(QStringLiteral("\n"));
    }
    return document;
}

} // namespace

Q_DECLARE_METATYPE(Page)
Q_DECLARE_METATYPE(textcodec::Encoding)
Q_DECLARE_METATYPE(textcodec::LineEnd)

class TestPageSnapshot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sameAsSave_data()
    {
        using E = textcodec::Encoding;
        using L = textcodec::LineEnd;
        QTest::addColumn<Page>("page");
        QTest::addColumn<QString>("name");
        QTest::addColumn<textcodec::Encoding>("encoding");
        QTest::addColumn<textcodec::LineEnd>("lineEnd");
        QTest::addColumn<bool>("finalLineEnd");
        QTest::addColumn<qsizetype>("bytesPerPart");
        // Whether the text alone tells the bytes.
        QTest::addColumn<bool>("told");
        const qsizetype usual = parallel::Split{}.bytesPerPart;
        // The pair typed in two steps is no character of Windows-1251.
        QTest::newRow("edited, 1251, markup") << Page::Edited << "p.html" << E::Windows1251 << L::CrLf << true << usual << false;
        QTest::newRow("edited, 1251, script file") << Page::Edited << "p.js" << E::Windows1251 << L::CrLf << true << qsizetype(997) << true;
        QTest::newRow("edited, UTF-8, tiny parts") << Page::Edited << "p.html" << E::Utf8 << L::CrLf << true << qsizetype(1) << true;
        QTest::newRow("edited, UTF-8, LF, no last line end") << Page::Edited << "p.html" << E::Utf8 << L::Lf << false << qsizetype(997) << true;
        QTest::newRow("edited, UTF-16 LE, CR") << Page::Edited << "p.html" << E::Utf16Le << L::Cr << true << qsizetype(997) << true;
        QTest::newRow("edited, UTF-32 BE") << Page::Edited << "p.html" << E::Utf32Be << L::CrLf << false << usual << true;
        QTest::newRow("script escapes, ISO-2022-JP, style sheet") << Page::ScriptEscapes << "p.css" << E::Iso2022Jp << L::CrLf << true << qsizetype(997) << true;
        QTest::newRow("long lines, UTF-8") << Page::LongLines << "p.html" << E::Utf8 << L::CrLf << true << qsizetype(997) << true;
        QTest::newRow("long lines, KOI8-R, style sheet") << Page::LongLines << "p.css" << E::Koi8R << L::Lf << false << usual << true;
        QTest::newRow("script escapes, 1251, markup") << Page::ScriptEscapes << "p.html" << E::Windows1251 << L::CrLf << true << usual << false;
        QTest::newRow("script escapes, 1251, script file") << Page::ScriptEscapes << "p.js" << E::Windows1251 << L::CrLf << true << qsizetype(997) << true;
        QTest::newRow("script escapes, UTF-8") << Page::ScriptEscapes << "p.html" << E::Utf8 << L::CrLf << true << qsizetype(997) << true;
    }
    void sameAsSave()
    {
        QFETCH(Page, page);
        QFETCH(QString, name);
        QFETCH(textcodec::Encoding, encoding);
        QFETCH(textcodec::LineEnd, lineEnd);
        QFETCH(bool, finalLineEnd);
        QFETCH(qsizetype, bytesPerPart);
        QFETCH(bool, told);
        const std::unique_ptr<QTextDocument> document = pageOf(page);
        textcodec::Format format = textcodec::formatOf(encoding);
        format.lineEnd = lineEnd;
        format.finalLineEnd = finalLineEnd;
        if (page == Page::LongLines)
            QVERIFY(pagetext::mayHaveJoins(*document));
        const QString appended = QStringLiteral("<script>1</script>\n");
        const pagefile::Insertion atEnd{document->characterCount() - (finalLineEnd ? 0 : 1), appended};
        const QByteArray saved = pagefile::bytes(name, *document, format, atEnd);
        // The appended text at the very end, a last line without a line
        // end or not.
        QVERIFY(saved.endsWith(pagesnapshot::bytes(name, appended, format)->sliced(textcodec::byteOrderMark(format).size())));

        const QString text = pagesnapshot::take(*document, format);
        const std::optional<QByteArray> bytes = pagesnapshot::bytes(name, text, format, appended, {bytesPerPart});
        QCOMPARE(bytes.has_value(), told);
        if (told)
            QCOMPARE(*bytes, saved);
    }

    // The memory of a spare is taken only where nobody else holds it: a
    // text still served or still checked stays as it is.
    void spareHeldElsewhere()
    {
        // A line end is any of the characters Save writes as one.
        const auto lines = [](QString text) {
            return text.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
        };
        const std::unique_ptr<QTextDocument> document = pageOf(Page::Edited);
        const QString first = pagesnapshot::take(*document, {});
        const QString held = first;
        QTextCursor(document.get()).insertText(QStringLiteral("новое "));
        const QString second = pagesnapshot::take(*document, {}, first);
        QCOMPARE(lines(held), lines(pagesnapshot::take(*document, {}).sliced(6)));
        QVERIFY(second.startsWith(QStringLiteral("новое вставка <p>")));
        QCOMPARE(lines(second.sliced(6)), lines(held));
        // And reused where nobody does.
        QString spare = pagesnapshot::take(*document, {});
        const QChar *memory = spare.constData();
        const QString third = pagesnapshot::take(*document, {}, std::move(spare));
        QCOMPARE(third.constData(), memory);
        QCOMPARE(third, second);
        // Memory made ahead for a page of the size is taken as it is.
        QString ahead = pagesnapshot::spareFor(document->characterCount());
        const QChar *made = ahead.constData();
        const QString fourth = pagesnapshot::take(*document, {}, std::move(ahead));
        QCOMPARE(fourth.constData(), made);
        QCOMPARE(fourth, second);
    }
};

QTEST_MAIN(TestPageSnapshot)
#include "tst_pagesnapshot.moc"
