// The one reader of a page's structure, without a pane: what each
// character of a line is, line after line from the state the line above
// ended in; a block of a line held in pieces read with the text around
// it; where a page's scripts, style sheets and comments stand for Save's
// escapes; and the kind of a file by its name.

#include "editor/pageplaces.h"
#include "editor/pagescanner/pagescanner.h"
#include "platform/filekind.h"

#include <QPlainTextDocumentLayout>
#include <QTextDocument>
#include <QtTest>

using pagescanner::Kind;
using pagescanner::Language;
using pagescanner::Region;

namespace {

// Turns a kind into its letter by using the enum's value as an index, so the string must list its
// letters in the same order as the values of Kind.
QChar letterOf(Kind kind)
{
    // The bound is the number of kinds plus the closing zero. A letter too many does not compile,
    // while a new kind without a letter compiles and gives a zero character that matches no
    // expected text.
    static const char kLetters[pagescanner::kKindCount + 1] = "TAVCRDSPUGKNX";
    return QLatin1Char(kLetters[int(kind)]);
}

// One letter per character ('.' for plain text), lines kept.
QString kindsOf(const QString &text, Language language)
{
    // The state is the only thing passed from one line to the next. It starts as the language's
    // initial one and is replaced by what each scan returns, so lines must be read in order, from
    // the first.
    int state = pagescanner::initialState(language);
    QStringList out;
    for (const QString &line : text.split(u'\n')) {
        QList<pagescanner::Range> ranges;
        state = pagescanner::scanLine(line, state, language, &ranges);
        // Characters that no range covers keep their dot, so a gap between ranges shows up as
        // plain text in the comparison.
        QString letters(line.size(), u'.');
        // Each range is replaced by a run of its own length, which keeps every later column in
        // place. In <a href="x" the range of href= becomes AAAAA at columns 3 to 7.
        for (const pagescanner::Range &r : ranges)
            letters.replace(r.start, r.length, QString(r.length, letterOf(r.kind)));
        out << letters;
    }
    return out.join(u'\n');
}

// The switch has no default, so a compiler can warn when a region is added without a letter. The
// question mark after it appears in no expected text, so such a value fails the comparison.
QChar letterOf(Region region)
{
    switch (region) {
    case Region::Markup: return u'm';
    case Region::Comment: return u'c';
    case Region::Script: return u's';
    case Region::Style: return u'y';
    }
    return u'?';
}

// The region of each character and of each line end.
QString regionsOf(const QString &text)
{
    int state = pagescanner::initialState(Language::Page);
    QStringList out;
    for (const QString &line : text.split(u'\n')) {
        QList<pagescanner::RegionStart> regions;
        state = pagescanner::scanRegions(line, state, regions);
        QString letters;
        // The loop runs one step past the last character, because the line's end has a region too:
        // after <style> at the end of a line it is already y.
        for (qsizetype at = 0, r = 0; at <= line.size(); ++at) {
            // Moves to the last region that starts at or before this position. Starts at 0, 15 and
            // 17 give fifteen letters of the first, two of the second and the rest of the third.
            // When two start at one place, the later one counts.
            while (r + 1 < regions.size() && regions[r + 1].at <= at)
                ++r;
            // For a line without any region starts, value() gives a default entry where an index
            // would be out of range.
            letters += letterOf(regions.value(r).region);
        }
        out << letters;
    }
    return out.join(u'\n');
}

} // namespace

// Each table is a pair of slots: the one ending in _data fills the rows, and the other runs once
// per row. Expected results are strings with a letter under each character, so a failure shows the
// column where the reading went wrong.
class TestPageScanner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // T tag, A attribute name, V value, C comment, R reference, D doctype,
    // S selector, P property, U style value, G string, K keyword, N number,
    // X regular expression.
    void eachLineFromTheStateAbove_data()
    {
        // The column names and types must match those in the QFETCH lines of the test, as they are
        // looked up by name when the test runs.
        QTest::addColumn<Language>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kinds");
        // clang-format off
        QTest::newRow("a tag and its attributes") << Language::Page
            << QStringLiteral("<a href=\"x\" t=y>z</a>")
            << QStringLiteral("TT.AAAAAVVV.AAVT.TTTT");
        QTest::newRow("a comment carried to the next line") << Language::Page
            << QStringLiteral("a<!-- b\nc --><i>")
            << QStringLiteral(".CCCCCC\nCCCCCTTT");
        // The value is still open when the line ends, so the next line's b' is V up to and
        // including the quote, and only then does > close the tag.
        QTest::newRow("an open value carried") << Language::Page
            << QStringLiteral("<p title='a\nb'>c")
            << QStringLiteral("TT.AAAAAAVV\nVVT.");
        QTest::newRow("a script over lines, then markup") << Language::Page
            << QStringLiteral("<script>/* a\nb */ var x = 1;</script>&amp;")
            << QStringLiteral("TTTTTTTTCCCC\nCCCC.KKK.....N.TTTTTTTTTRRRRR");
        QTest::newRow("a style over lines") << Language::Page
            << QStringLiteral("<style>p {\ncolor: red }</style>")
            << QStringLiteral("TTTTTTTS..\nPPPPP..UUU..TTTTTTTT");
        QTest::newRow("the doctype and a bogus comment") << Language::Page
            << QStringLiteral("<!doctype html><?x?>")
            << QStringLiteral("DDDDDDDDDDDDDDDCCCCC");
        // The unclosed string stops with its line, but the declaration is still waiting for its
        // value. That is why b: on the second line is read as a value, UU, and not as a new
        // property.
        QTest::newRow("a style sheet's string ends at its line's end, the declaration does not") << Language::StyleSheet
            << QStringLiteral("a { content: \"x\nb: c }")
            << QStringLiteral("S...PPPPPPP..GG\nUU.U..");
        // The backtick string survives the line's end, unlike the style sheet's quoted one. After
        // the semicolon a slash opens a regular expression, and its flag g belongs to it.
        QTest::newRow("a script's template string goes on") << Language::Script
            << QStringLiteral("let s = `a\nb`; /x/g")
            << QStringLiteral("KKK.....GG\nGG..XXXX");
        QTest::newRow("plain text is not read") << Language::Text
            << QStringLiteral("<p>a</p>")
            << QStringLiteral("........");
        // clang-format on
    }
    void eachLineFromTheStateAbove()
    {
        QFETCH(Language, language);
        QFETCH(QString, text);
        QFETCH(QString, kinds);
        QCOMPARE(kindsOf(text, language), kinds);
    }

    // A block of a line held in pieces, read with the end of the line
    // above (as far as the state says) and the start of the one below,
    // gets the colours of the same characters in the line held whole.
    void aBlockReadWithTheLineAroundIt_data()
    {
        QTest::addColumn<Language>("language");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("cut");
        // The blocks are <di and v class=x>t</div>. Read alone, the second would begin with plain
        // text.
        QTest::newRow("inside a tag's name") << Language::Page << QStringLiteral("<div class=x>t</div>") << 3;
        QTest::newRow("inside a comment's end") << Language::Page << QStringLiteral("<!-- a --><b>") << 7;
        // The blocks end and begin with ret and urn, neither of which is a keyword without the
        // other.
        QTest::newRow("inside a keyword") << Language::Script << QStringLiteral("x; return 1;") << 6;
        // The first block ends in the backslash and the second begins with the quote it escapes.
        // Without the text above, that quote would end the string too early.
        QTest::newRow("inside a string's escape") << Language::Script << QStringLiteral("s = 'a\\'b'; t") << 7;
    }
    void aBlockReadWithTheLineAroundIt()
    {
        QFETCH(Language, language);
        QFETCH(QString, line);
        QFETCH(int, cut);
        const int start = pagescanner::initialState(language);
        QList<pagescanner::Range> whole;
        pagescanner::scanLine(line, start, language, &whole);
        const QString first = line.first(cut), second = line.sliced(cut);
        QList<pagescanner::Range> firstRanges, secondRanges;
        pagetext::LineAround below;
        below.below = true;
        below.textBelow = second;
        // The first block is given the text that follows it, and the state it returns goes into
        // the second scan together with the text before. Both are needed: the state tells what is
        // open, the text completes a token that was cut.
        const int carried = pagescanner::scanLine(first, start, language, &firstRanges, below);
        pagetext::LineAround above;
        above.above = true;
        above.textAbove = first;
        pagescanner::scanLine(second, carried, language, &secondRanges, above);
        const auto letters = [](qsizetype size, const QList<pagescanner::Range> &ranges, int shift) {
            QString out(size, u'.');
            for (const pagescanner::Range &r : ranges)
                out.replace(r.start + shift, r.length, QString(r.length, letterOf(r.kind)));
            return out;
        };
        QString joined = letters(line.size(), firstRanges, 0);
        const QString after = letters(second.size(), secondRanges, 0);
        // The second block's ranges count from its own start, so its letters are laid over the
        // line from the cut on, dots included.
        joined.replace(cut, after.size(), after);
        QCOMPARE(joined, letters(line.size(), whole, 0));
    }

    // m markup, c a comment of the markup, s script, y style sheet; one
    // letter more per line for its end.
    void regionsOfAPage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("regions");
        // clang-format off
        QTest::newRow("a script's content, not its tags")
            << QStringLiteral("a<script src=x>b;</script>c")
            << QStringLiteral("mmmmmmmmmmmmmmmssmmmmmmmmmmm");
        QTest::newRow("a style over two lines")
            << QStringLiteral("<style>\np{}</style>")
            << QStringLiteral("mmmmmmmy\nyyymmmmmmmmm");
        // The opening <!-- counts as markup and the comment begins after it, but the closing -->
        // still belongs to the comment: four m, thirteen c.
        QTest::newRow("a comment hides a script tag")
            << QStringLiteral("<!-- <script> -->x")
            << QStringLiteral("mmmmcccccccccccccmm");
        QTest::newRow("</script> inside a string ends the script")
            << QStringLiteral("<script>s='</script>';")
            << QStringLiteral("mmmmmmmmsssmmmmmmmmmmmm");
        // The quoted > does not end the tag, and <scripts> is a longer name that opens no script,
        // so the x after it stays markup.
        QTest::newRow("a quoted > and a tag that only looks like script")
            << QStringLiteral("<p t='>'><scripts>x")
            << QStringLiteral("mmmmmmmmmmmmmmmmmmmm");
        // <!--> is complete in itself, so the script tag after it is real and both x and the
        // line's end are script.
        QTest::newRow("an empty comment hides nothing")
            << QStringLiteral("<!--><script>x")
            << QStringLiteral("mmmmmmmmmmmmmss");
        QTest::newRow("a textarea's text is markup")
            << QStringLiteral("<textarea><script>x</textarea>")
            << QStringLiteral("mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm");
        // The line's end right after the opening tag is already script, so that line has eight m
        // and one s.
        QTest::newRow("a script tag ending a line")
            << QStringLiteral("<script>\nx\n</script>")
            << QStringLiteral("mmmmmmmms\nss\nmmmmmmmmmm");
        // clang-format on
    }
    void regionsOfAPage()
    {
        QFETCH(QString, text);
        QFETCH(QString, regions);
        QCOMPARE(regionsOf(text), regions);
    }

    // The escape contexts Save asks for, position after position over a
    // document, a line held in two blocks read as one.
    void placesInADocument()
    {
        QTextDocument document;
        document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
        document.setPlainText(QStringLiteral("<p>a</p>\n<script>var s = '✓';</script>\n<style>b{}</style>✓"));
        pageplaces::DocumentPlaces places(document);
        const QString text = document.toPlainText();
        // Positions in the plain text serve as document positions, since each block's end is one
        // character in both.
        const auto placeOf = [&](QStringView needle, qsizetype from = 0) {
            return places.placeAt(int(text.indexOf(needle, from)));
        };
        QCOMPARE(placeOf(u"a"), pageplaces::Place::Markup);
        QCOMPARE(placeOf(u"✓"), pageplaces::Place::Script);
        QCOMPARE(placeOf(u"</script"), pageplaces::Place::Markup);
        QCOMPARE(placeOf(u"b{"), pageplaces::Place::Style);
        // The search starts at </style because the first check mark is the one inside the script.
        QCOMPARE(placeOf(u"✓", text.indexOf(u"</style")), pageplaces::Place::Markup);
    }

    void escapesOfEachPlace_data()
    {
        QTest::addColumn<pageplaces::Place>("place");
        QTest::addColumn<uint>("character");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("markup") << pageplaces::Place::Markup << 0x2713u << QByteArray("&#10003;");
        QTest::newRow("comment") << pageplaces::Place::Comment << 0x2713u << QByteArray("&#10003;");
        QTest::newRow("script") << pageplaces::Place::Script << 0x2713u << QByteArray("\\u2713");
        // Beyond the first plane a script needs the surrogate pair: 1F600 less 10000 is F600,
        // whose upper ten bits give D83D and lower ten DE00.
        QTest::newRow("script, beyond the BMP") << pageplaces::Place::Script << 0x1F600u << QByteArray("\\uD83D\\uDE00");
        // A style escape is padded to six digits, the most CSS reads, so a following letter such
        // as a cannot be taken for another digit.
        QTest::newRow("style") << pageplaces::Place::Style << 0x2713u << QByteArray("\\002713");
        QTest::newRow("style, a lone surrogate") << pageplaces::Place::Style << 0xDC00u << QByteArray("\\00DC00");
    }
    void escapesOfEachPlace()
    {
        QFETCH(pageplaces::Place, place);
        QFETCH(uint, character);
        QFETCH(QByteArray, written);
        // The buffer starts with a character of its own, which shows that the escape is appended
        // and what was there is kept.
        QByteArray out("x");
        pageplaces::appendEscaped(out, char32_t(character), place);
        QCOMPARE(out, "x" + written);
    }

    void theKindOfAFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<filekind::Kind>("kind");
        QTest::addColumn<pageplaces::Place>("place");
        QTest::newRow("a page") << QStringLiteral("/a/index.html") << filekind::Kind::Page << pageplaces::Place::Markup;
        QTest::newRow("no name") << QString() << filekind::Kind::Page << pageplaces::Place::Markup;
        QTest::newRow("a style sheet, in capitals") << QStringLiteral("SITE.CSS") << filekind::Kind::StyleSheet
                                                    << pageplaces::Place::Style;
        QTest::newRow("a script") << QStringLiteral("a.b/menu.js") << filekind::Kind::Script
                                  << pageplaces::Place::Script;
        QTest::newRow("plain text") << QStringLiteral("notes.txt") << filekind::Kind::Text
                                    << pageplaces::Place::Markup;
        // Only the last part of the path decides. The name here is page, without an extension, and
        // that counts as a page just as an empty name does.
        QTest::newRow("css in a folder's name only") << QStringLiteral("x.css/page") << filekind::Kind::Page
                                                     << pageplaces::Place::Markup;
    }
    void theKindOfAFile()
    {
        QFETCH(QString, name);
        QFETCH(filekind::Kind, kind);
        QFETCH(pageplaces::Place, place);
        QCOMPARE(filekind::of(name), kind);
        QCOMPARE(pageplaces::placeOfFile(kind), place);
    }
};

// The document test uses a widgets text layout, so this main creates the application object before
// the tests run.
QTEST_MAIN(TestPageScanner)
#include "tst_pagescanner.moc"
