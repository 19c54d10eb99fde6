// Where Preview's work copy gets its base element, and the element itself.
// Each case marks the expected place with "|"; a case without the mark
// gets no element at all.

#include "editor/baseelement.h"

#include <QUrl>
#include <QtTest>

namespace {

// The mark's index in the marked text is also the offset in the unmarked one, since only the mark
// is taken out: "<html>|\n" gives 6.
std::optional<qsizetype> expectedPlace(const QString &marked)
{
    const qsizetype at = marked.indexOf(u'|');
    // Zero is a real place, the very start of the page, so only a negative index turns into no
    // place.
    return at < 0 ? std::nullopt : std::optional<qsizetype>(at);
}

QString unmarked(QString marked)
{
    // Every "|" goes, so a case cannot hold one as part of its page.
    return marked.remove(u'|');
}

} // namespace

// One table of marked pages serves three ways of finding the place: the whole text at once, fed in
// pieces, and read in parts. A row added to place_data is therefore run through all three.
class TestBaseElement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows settle an order of choice: after the head tag, else after the html tag, else after
    // a leading doctype, else at offset 0. A base tag of the page's own, outside comments, leaves
    // no place.
    void place_data()
    {
        QTest::addColumn<QString>("marked");
        QTest::newRow("after head") << QStringLiteral("<html>\n<head>|\n<title>x</title></head><body></body></html>");
        QTest::newRow("head with attributes, any case")
            << QStringLiteral("<!DOCTYPE html>\n<HTML lang=\"ru\"><HEAD profile=\"x\">|<TITLE>");
        QTest::newRow("a quoted > in the head tag") << QStringLiteral("<html><head data-x=\"a>b\" y='c>d'>|<title>");
        // The quote belongs to the value, so the first > ends the tag. Taken as an opening quote,
        // it would pair with the one after <p> and move the place past </p>.
        QTest::newRow("a quote inside an unquoted value") << QStringLiteral("<html><head title=a\"b>|<p>\"</p>");
        QTest::newRow("head tag over lines") << QStringLiteral("<html>\r\n<head\r\n  lang=ru\u2029>|<title>");
        QTest::newRow("self-closing head") << QStringLiteral("<html><head/>|<title>");
        QTest::newRow("header is no head") << QStringLiteral("<html lang=ru>|<body><header>x</header>");
        QTest::newRow("headline is no head") << QStringLiteral("<html>|<headline>");
        QTest::newRow("an end tag is no head") << QStringLiteral("</head>\n<html>|\n");
        QTest::newRow("htmlx is no html") << QStringLiteral("<htmlx><html>|<body>");
        QTest::newRow("head in a comment") << QStringLiteral("<html>|<!-- <head> --><body>");
        QTest::newRow("html in a comment") << QStringLiteral("<!-- <html><head> -->\n<p>x</p><html>|");
        QTest::newRow("head in an attribute value") << QStringLiteral("<html>|<meta content=\"<head>\">");
        QTest::newRow("after doctype") << QStringLiteral("<!DOCTYPE html>|\n<p>x</p>");
        QTest::newRow("doctype in any case after blanks") << QStringLiteral("\r\n  <!doctype html>|<p>");
        // Blanks, comments and a processing instruction may stand before the doctype and it still
        // leads; in the row "a doctype not leading" a single letter is enough to stop that.
        QTest::newRow("doctype after comments") << QStringLiteral("<!-- a -->\n<?xml version=\"1.0\"?>\n<!DOCTYPE html>|<p>");
        QTest::newRow("doctype after a byte-order mark") << QStringLiteral("\uFEFF<!DOCTYPE html>|<p>");
        QTest::newRow("no doctype, no tags") << QStringLiteral("|<p>x</p>");
        QTest::newRow("a doctype not leading") << QStringLiteral("|x<!DOCTYPE html><p>");
        QTest::newRow("a < that opens nothing") << QStringLiteral("|< head>");
        QTest::newRow("empty page") << QString(QLatin1Char('|'));
        QTest::newRow("own base") << QStringLiteral("<html><head><base href=\"x/\"></head>");
        QTest::newRow("own base in capitals, no href") << QStringLiteral("<html><head><BASE target=_blank>");
        // The base comes after the head tag has already offered a place, so finding a head cannot
        // settle the answer while text remains.
        QTest::newRow("own base in the body") << QStringLiteral("<html><head></head><body><base href=x></body>");
        QTest::newRow("own base without a head") << QStringLiteral("<base href=x><p>");
        QTest::newRow("base in a comment") << QStringLiteral("<html><head>|<!-- <base href=x> --></head>");
        QTest::newRow("basefont is no base") << QStringLiteral("<html><head>|<basefont size=3>");
        QTest::newRow("a closing base tag is none") << QStringLiteral("<html><head>|</base>");
        // Comments end as browsers end them.
        QTest::newRow("empty comment <!-->") << QStringLiteral("<!--><html><head>|");
        QTest::newRow("empty comment <!--->") << QStringLiteral("<!---><html><head>|");
        QTest::newRow("comment ended by --!>") << QStringLiteral("<!-- a --!><head>|");
        // The comment runs on to the later -->, so the head tag inside it does not count.
        QTest::newRow("<!--!> ends nothing") << QStringLiteral("<!--!><head></head> --><html>|");
        QTest::newRow("dashes before the end") << QStringLiteral("<!--- <head> ---><html>|");
        QTest::newRow("a lone -- ends nothing") << QStringLiteral("<!-- -- - -> <head> --><html>|");
        // The unclosed comment swallows the base tag too, so the answer is offset 0 and not "no
        // element".
        QTest::newRow("comment never closed") << QStringLiteral("|<!-- unclosed <head><base href=x>");
        QTest::newRow("bogus comment") << QStringLiteral("<!x <base href=y>><html>|");
        // The first > ends this one, and that is the > of <head>, so the head tag is lost and the
        // html tag gives the place.
        QTest::newRow("<!- is no comment") << QStringLiteral("<!- <head> -><html>|");
    }
    void place()
    {
        QFETCH(QString, marked);
        QCOMPARE(baseelement::placeIn(unmarked(marked)), expectedPlace(marked));
    }

    // The document is read in pieces, split anywhere: every split gives
    // the place the whole text gives.
    void everySplitAgrees_data() { place_data(); }
    void everySplitAgrees()
    {
        QFETCH(QString, marked);
        const QString text = unmarked(marked);
        // Both ends are included, so one piece is empty at k = 0 and at the full size, and the
        // empty page still gets one round.
        for (qsizetype k = 0; k <= text.size(); ++k) {
            // A finder carries its state from feed to feed, so each split needs a new one.
            baseelement::PlaceFinder finder;
            finder.feed(QStringView(text).first(k));
            finder.feed(QStringView(text).sliced(k));
            QVERIFY2(finder.place() == expectedPlace(marked), qPrintable(QStringLiteral("split at %1").arg(k)));
        }
        baseelement::PlaceFinder byCharacters;
        for (const QChar &c : text)
            byCharacters.feed(QStringView(&c, 1));
        // For the empty page nothing was fed at all, and the place must still be 0.
        QCOMPARE(byCharacters.place(), expectedPlace(marked));
    }

    // Read in any number of parts side by side, each part guessing where
    // it starts, and each part in pieces of one character too.
    void partsSideBySide_data() { place_data(); }
    void partsSideBySide()
    {
        QFETCH(QString, marked);
        const QString text = unmarked(marked);
        // Feeds the half-open range from `from` up to `to` in one piece; an empty range feeds an
        // empty view.
        const auto whole = [&](baseelement::PlaceFinder &finder, qsizetype from, qsizetype to) {
            finder.feed(QStringView(text).sliced(from, to - from));
        };
        const auto byCharacters = [&](baseelement::PlaceFinder &finder, qsizetype from, qsizetype to) {
            for (qsizetype k = from; k < to; ++k)
                finder.feed(QStringView(text).sliced(k, 1));
        };
        // Goes one past the number of characters, so a page of 7 is also asked for in 8 parts,
        // more than it has characters to share out.
        for (qsizetype parts = 1; parts <= text.size() + 1; ++parts) {
            QVERIFY2(baseelement::placeInParts(text.size(), parts, whole) == expectedPlace(marked),
                     qPrintable(QStringLiteral("%1 parts").arg(parts)));
            QVERIFY2(baseelement::placeInParts(text.size(), parts, byCharacters) == expectedPlace(marked),
                     qPrintable(QStringLiteral("%1 parts by characters").arg(parts)));
        }
    }

    void element_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("element");
        QTest::newRow("plain") << QStringLiteral("/home/u/site/index.html")
                               << QStringLiteral("<base href=\"file:///home/u/site/index.html\">");
        // An & stays in the address and is escaped for the attribute, while #, % and the quote are
        // percent-encoded: "100%" becomes "100%25".
        QTest::newRow("blanks, letters, & # % quotes")
            << QStringLiteral("/home/u/Дом & сад/#1 \"q\" 100%.html")
            << QStringLiteral("<base href=\"file:///home/u/%D0%94%D0%BE%D0%BC%20&amp;%20%D1%81%D0%B0%D0%B4/"
                              "%231%20%22q%22%20100%25.html\">");
        QTest::newRow("< > ?") << QStringLiteral("/home/u/<a>?b.html")
                               << QStringLiteral("<base href=\"file:///home/u/%3Ca%3E%3Fb.html\">");
    }
    void element()
    {
        QFETCH(QString, path);
        QFETCH(QString, element);
        const QString made = baseelement::elementFor(path);
        // A mismatch ends the test here, so the fixed cuts below can count on 12 characters of
        // opening and 2 of closing.
        QCOMPARE(made, element);
        // The address, as a browser reads the attribute, names the file.
        QString address = made.sliced(12).chopped(2);
        // Only &amp; is undone by hand; QUrl decodes the percent codes, so %231 comes back as #1.
        address.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        QCOMPARE(QUrl(address).toLocalFile(), path);
    }
};

// Only strings and URLs are handled, so no GUI application is started.
QTEST_GUILESS_MAIN(TestBaseElement)
#include "tst_baseelement.moc"
