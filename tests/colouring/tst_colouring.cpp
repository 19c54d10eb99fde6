// The pane's colours, read back from the blocks the pane paints: what each
// character of a page is coloured, how an edit recolours the lines below,
// and that colouring leaves the text, the layout and the files alone.

#include "app/mainwindow.h"
#include "editor/displaylines.h"
#include "editor/editorpane.h"
#include "colouring/pagecolouring.h"
#include "colouring/palette.h"
#include "editor/pagetext/pagetext.h"
#include "support/joinedpage.h"
#include "support/testsupport.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include <functional>

namespace {

// One letter per colour of the palette, '.' for the pane's own navy.
QChar letterOf(const QColor &colour)
{
    static const std::pair<QRgb, char> kLetters[] = {
        {0x800000, 'T'},   // tags, selectors
        {0xA04000, 'A'},   // attribute names, properties
        {0x007000, 'V'},   // attribute values, strings
        {0x707070, 'C'},   // comments
        {0xB0007A, 'R'},   // character references, regular expressions
        {0x007878, 'D'},   // the doctype
        {0x8000C0, 'K'},   // keywords
        {0x0066B3, 'N'},   // numbers, style values
    };
    for (const auto &[rgb, letter] : kLetters) {
        if ((colour.rgb() & 0xFFFFFF) == rgb)
            return QLatin1Char(letter);
    }
    return u'?';
}

// The colours the blocks' layouts give, one letter per character, lines
// kept: what the pane paints over its navy text. A blank shows no colour.
QString coloursOf(QPlainTextEdit &pane)
{
    QString out;
    for (QTextBlock b = pane.document()->begin(); b.isValid(); b = b.next()) {
        QString line(b.length() - 1, u'.');
        const QString text = b.text();
        for (const QTextLayout::FormatRange &r : b.layout()->formats()) {
            for (int i = r.start; i < r.start + r.length && i < line.size(); ++i)
                line[i] = text[i].isSpace() ? u'.' : letterOf(r.format.foreground().color());
        }
        out += line + (b.next().isValid() ? QStringLiteral("\n") : QString());
    }
    return out;
}

// The same with ¦ (testsupport::kJoin) between a block and the one that
// continues its line.
QString joinedColours(QPlainTextEdit &pane)
{
    const QStringList blocks = coloursOf(pane).split(u'\n');
    QString out = blocks.value(0);
    QTextBlock block = pane.document()->firstBlock().next();
    for (qsizetype i = 1; i < blocks.size(); ++i, block = block.next())
        out += (pagetext::continuesLine(block) ? testsupport::kJoin : QChar(u'\n')) + blocks[i];
    return out;
}

// The colours of a page held whole, with the joins of `joined` put in.
QString withJoins(const QString &colours, const QString &joined)
{
    QString out;
    qsizetype at = 0;
    for (const QChar c : joined)
        out += c == testsupport::kJoin ? c : colours.at(at++);
    return out;
}

// The numbers of the blocks that have colours.
QList<int> colouredBlocks(QTextDocument *doc)
{
    QList<int> out;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (!b.layout()->formats().isEmpty())
            out << b.blockNumber();
    }
    return out;
}

// A pane like the program's with colouring, showing a file of the given
// name.
class Pane {
public:
    explicit Pane(const QString &text, const QString &fileName = QStringLiteral("page.html"), int height = 400)
        : name(fileName)
    {
        QFont font(QStringLiteral("Liberation Mono"));
        font.setPointSize(10);
        pane.setFont(font);
        pane.setLineWrapMode(QPlainTextEdit::WidgetWidth);
        pane.resize(700, height);
        pane.setPlainText(text);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        QVERIFY(settled());
    }
    // Idle work done and every paint delivered.
    bool settled()
    {
        const bool done = QTest::qWaitFor([&] { return colouring.isComplete() && lines.isComplete(); }, 20000);
        QCoreApplication::sendPostedEvents();
        return done;
    }
    int firstShown() { return pane.cursorForPosition(QPoint(0, 0)).blockNumber(); }
    int lastShown() { return pane.cursorForPosition(QPoint(0, pane.viewport()->height() - 1)).blockNumber(); }

    QString name;
    EditorPane pane;
    DisplayLines lines{&pane};
    PageColouring colouring{&pane, [this] { return name; }};
};

QString page(int lines)
{
    QStringList out;
    for (int i = 0; i < lines; ++i)
        out << QStringLiteral("<p class=\"x%1\">строка&nbsp;%1</p>").arg(i);
    return out.join(u'\n');
}

} // namespace

class TestColouring : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void coloursEachPart_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colours");
        const QString html = QStringLiteral("page.html");
        // clang-format off
        QTest::newRow("tag, attributes, text")
            << html << QStringLiteral("<a href=\"x.html\" target=_blank>текст</a>")
            <<         QStringLiteral("TT.AAAAAVVVVVVVV.AAAAAAAVVVVVVT.....TTTT");
        QTest::newRow("a tag inside a comment")
            << html << QStringLiteral("a<!-- <b>x</b> -->b<br>")
            <<         QStringLiteral(".CCCC.CCCCCCCC.CCC.TTTT");
        QTest::newRow("> inside an attribute value")
            << html << QStringLiteral("<p title='a>b'>c</p>")
            <<         QStringLiteral("TT.AAAAAAVVVVVT.TTTT");
        QTest::newRow("a comment over three lines")
            << html << QStringLiteral("x<!-- a\n<p>b</p>\nc -->y<i>")
            <<         QStringLiteral(".CCCC.C\nCCCCCCCC\nC.CCC.TTT");
        QTest::newRow("doctype and references")
            << html << QStringLiteral("<!DOCTYPE html>&nbsp;&#8470;&#x2116 & AT&T")
            <<         QStringLiteral("DDDDDDDDD.DDDDDRRRRRRRRRRRRRRRRRRRR.......");
        QTest::newRow("a value over two lines")
            << html << QStringLiteral("<img alt=\"one\ntwo\" src=a.png>")
            <<         QStringLiteral("TTTT.AAAAVVVV\nVVVV.AAAAVVVVVT");
        QTest::newRow("</script> inside a script string")
            << html << QStringLiteral("<script>var s = \"</script>\";</script>x")
            <<         QStringLiteral("TTTTTTTTKKK.....VTTTTTTTTT..TTTTTTTTT.");
        QTest::newRow("script: keywords, strings, numbers, comments")
            << html << QStringLiteral("<script>\nif (a == 'b') return 0x1F + 2.5e-3; // x\n/* y */ let t = `a\n${b}`;\n</script>")
            <<         QStringLiteral("TTTTTTTT\nKK.......VVV..KKKKKK.NNNN...NNNNNN..CC.C\nCC.C.CC.KKK.....VV\nVVVVV.\nTTTTTTTTT");
        QTest::newRow("slash: division after a name or ), else a regular expression")
            << html << QStringLiteral("<script>\nx = a / b / c; y = f(a) / 2 /g;\nz = /a[/]b\\/c/gi.test(s); return /x/;\n</script>")
            <<         QStringLiteral("TTTTTTTT\n..........................N....\n....RRRRRRRRRRRR..........KKKKKK.RRR.\nTTTTTTTTT");
        QTest::newRow("old pages hide scripts in comments")
            << html << QStringLiteral("<script><!--\nvar a;\n// --></script>")
            <<         QStringLiteral("TTTTTTTTCCCC\nKKK...\nCC.CCCTTTTTTTTT");
        QTest::newRow("a style comment inside <style>")
            << html << QStringLiteral("<style>/* a { b: c } */ p.x { color: red }</style>")
            <<         QStringLiteral("TTTTTTTCC.C.C.CC.C.C.CC.TTT...AAAAA..NNN..TTTTTTTT");
        QTest::newRow("style: at-rules, strings, a value with parentheses")
            << html << QStringLiteral("<style>\n@media print {\n  a[href=\"x\"] { background: url(a;b.png) }\n}\n</style>")
            <<         QStringLiteral("TTTTTTT\nTTTTTT.TTTTT..\n..TTTTTTTVVVT...AAAAAAAAAA..NNNNNNNNNNNN..\n.\nTTTTTTTT");
        QTest::newRow("an unterminated tag at the end of the file")
            << html << QStringLiteral("<p>a</p>\n<img src=\"a.png")
            <<         QStringLiteral("TTT.TTTT\nTTTT.AAAAVVVVVV");
        QTest::newRow("a .css file")
            << QStringLiteral("site.css") << QStringLiteral("body, td { font-size: 10pt; }\n/* end")
            <<                               QStringLiteral("TTTTT.TT...AAAAAAAAA..NNNN...\nCC.CCC");
        QTest::newRow("a .js file")
            << QStringLiteral("menu.JS") << QStringLiteral("<b> = new Date(); // </script>")
            <<                              QStringLiteral("......KKK.........CC.CCCCCCCCC");
        QTest::newRow("a .txt file is not coloured")
            << QStringLiteral("notes.txt") << QStringLiteral("<p>a</p> <!-- b -->")
            <<                                QStringLiteral("...................");
        // clang-format on
    }
    void coloursEachPart()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, text);
        QFETCH(QString, colours);
        Pane p(text, fileName);
        QCOMPARE(coloursOf(p.pane), colours);
    }

    // Comments that HTML ends early, and the elements whose content is
    // text up to their own end tag: each coloured as a browser reads it,
    // and the line after it is markup again.
    void theLineAfterIsMarkupAgain_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colours");
        // clang-format off
        QTest::newRow("an empty comment") << QStringLiteral("a<!-->b")
                                          << QStringLiteral(".CCCCC.");
        QTest::newRow("an empty comment with a dash") << QStringLiteral("<!--->")
                                                      << QStringLiteral("CCCCCC");
        QTest::newRow("a comment ended by --!>") << QStringLiteral("<!-- a --!>x")
                                                 << QStringLiteral("CCCC.C.CCCC.");
        QTest::newRow("<!--!> is no end") << QStringLiteral("<!--!> -->")
                                          << QStringLiteral("CCCCCC.CCC");
        QTest::newRow("dashes inside a comment") << QStringLiteral("<!-- a--b -- c --->")
                                                 << QStringLiteral("CCCC.CCCC.CC.C.CCCC");
        QTest::newRow("a textarea's text") << QStringLiteral("<textarea><!--</textarea>")
                                           << QStringLiteral("TTTTTTTTTT....TTTTTTTTTTT");
        QTest::newRow("a title's references") << QStringLiteral("<title>&amp; <!--</title>")
                                              << QStringLiteral("TTTTTTTRRRRR.....TTTTTTTT");
        QTest::newRow("xmp reads no references") << QStringLiteral("<xmp>&amp;<i></xmp>")
                                                 << QStringLiteral("TTTTT........TTTTTT");
        QTest::newRow("iframe") << QStringLiteral("<iframe><!--</iframe>")
                                << QStringLiteral("TTTTTTTT....TTTTTTTTT");
        QTest::newRow("noembed") << QStringLiteral("<noembed><!--</noembed>")
                                 << QStringLiteral("TTTTTTTTT....TTTTTTTTTT");
        QTest::newRow("noframes") << QStringLiteral("<noframes><!--</noframes>")
                                  << QStringLiteral("TTTTTTTTTT....TTTTTTTTTTT");
        QTest::newRow("only its own end tag ends a textarea")
            << QStringLiteral("<textarea></textareas></title><!--</textarea >")
            << QStringLiteral("TTTTTTTTTT........................TTTTTTTTTT.T");
        QTest::newRow("a textarea over lines, in any case")
            << QStringLiteral("<TEXTAREA rows=2>\n<!-- <b>\n</TextArea>")
            << QStringLiteral("TTTTTTTTT.AAAAAVT\n........\nTTTTTTTTTTT");
        QTest::newRow("a script's comment ended by its end tag") << QStringLiteral("<script>/*</script>")
                                                                 << QStringLiteral("TTTTTTTTCCTTTTTTTTT");
        // clang-format on
    }
    void theLineAfterIsMarkupAgain()
    {
        QFETCH(QString, text);
        QFETCH(QString, colours);
        Pane p(text + QStringLiteral("\n<b>x</b>"));
        QCOMPARE(coloursOf(p.pane), colours + QStringLiteral("\nTTT.TTTT"));
    }

    // After <plaintext> nothing is markup again, to the page's end.
    void plaintextRunsToTheEnd()
    {
        Pane p(QStringLiteral("<p>a</p><plaintext><!--\n<b>x</b> &amp;\n</plaintext><i>"));
        QCOMPARE(coloursOf(p.pane), QStringLiteral("TTT.TTTTTTTTTTTTTTT....\n..............\n..............."));
    }

    // A long line held as several blocks (written with ¦ where they meet)
    // is coloured as the same line held whole: a token, string or comment
    // cut by a join is one, and a join is no line end.
    void aLineHeldAsSeveralBlocks_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("joined");
        const QString html = QStringLiteral("page.html"), js = QStringLiteral("menu.js");
        QTest::newRow("tag and attribute names") << html << QStringLiteral("<di¦v cla¦ss=\"x\" id¦=a>t</div>\n<b>");
        QTest::newRow("a quoted value") << html << QStringLiteral("<a href=\"a¦b\" t=x>y</a>\n<b>");
        QTest::newRow("a comment's end") << html << QStringLiteral("<!-- c -¦-> <b>x</b>\n<i>");
        QTest::newRow("a reference") << html << QStringLiteral("a &nb¦sp; &#84¦70; b\n<i>");
        QTest::newRow("an empty comment") << html << QStringLiteral("<!-¦->x<b>y</b><!--¦-><i>\n<b>");
        QTest::newRow("a comment ended by --!>") << html << QStringLiteral("<!-- c --¦!> <b>x</b>\n<i>");
        QTest::newRow("a textarea's end tag") << html << QStringLiteral("<textarea>a&am¦p;<!--</texta¦rea><b>\n<i>");
        QTest::newRow("a script's end tag") << html << QStringLiteral("<script>x = 1;</scr¦ipt><b>y</b>\n<i>");
        QTest::newRow("a script string") << html << QStringLiteral("<script>var s = \"ab¦cd\"; if¦ (s)</script>");
        QTest::newRow("keywords and numbers") << js << QStringLiteral("functi¦on f() { retu¦rn 12¦34; }\nvar x;");
        QTest::newRow("a string and its escape") << js << QStringLiteral("var s = 'a\\¦'b'; var t = 'c¦d';\nvar x;");
        QTest::newRow("a block comment's end") << js << QStringLiteral("/* c *¦/ var x = 1;\nvar y;");
        QTest::newRow("a line comment") << js << QStringLiteral("x = 1; // a¦b 'c\nvar y = 2;");
        QTest::newRow("a regular expression") << js << QStringLiteral("x = /a¦[/]b/g.test(s);\nvar y;");
        QTest::newRow("--> starts no comment after a join") << js << QStringLiteral("x = y¦-->z; var w;\nvar y;");
        QTest::newRow("a string open at the line's end") << js << QStringLiteral("var s = \"ab¦cd\nvar t = 1;");
        QTest::newRow("style words and comments") << QStringLiteral("site.css")
                                                  << QStringLiteral("a { col¦or: red; b: url(da¦ta:x) } /* x *¦/ p {}");
    }
    void aLineHeldAsSeveralBlocks()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, joined);
        Pane p(testsupport::withoutJoins(joined), fileName);
        const QString whole = coloursOf(p.pane);
        testsupport::setJoinedText(*p.pane.document(), joined);
        QCOMPARE(testsupport::joinedText(*p.pane.document()), joined);
        QVERIFY(p.settled());
        QCOMPARE(joinedColours(p.pane), withJoins(whole, joined));
    }

    // The shipped pages with every line cut every few characters:
    // coloured as the pages held whole.
    void theShippedPagesJoinedEverywhere_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("every");
        QStringList pages = {QStringLiteral("help/index.html"), QStringLiteral("_tmf/tcss.html")};
        const QDir samples(testsupport::sourceDir() + QStringLiteral("/data/actions/Samples"));
        for (const QString &name : samples.entryList({QStringLiteral("*.htm*")}, QDir::Files, QDir::Name))
            pages << QStringLiteral("actions/Samples/") + name;
        for (const QString &page : pages) {
            // The help page cut every 3 characters would not fit on a screen.
            for (const int every : {3, 23}) {
                if (every < 10 && page.startsWith(QLatin1String("help")))
                    continue;
                QTest::addRow("%s every %d", qPrintable(QFileInfo(page).fileName()), every) << page << every;
            }
        }
    }
    void theShippedPagesJoinedEverywhere()
    {
        QFETCH(QString, path);
        QFETCH(int, every);
        const QString whole = testsupport::shippedPage(path);
        QVERIFY(!whole.isEmpty());
        const QString joined = testsupport::joinedEvery(whole, every);
        // Tall enough that every block is on show, and coloured.
        Pane p(whole, QStringLiteral("page.html"), 40000);
        const QString colours = coloursOf(p.pane);
        testsupport::setJoinedText(*p.pane.document(), joined);
        QVERIFY(p.settled());
        QCOMPARE(p.lastShown(), p.pane.document()->blockCount() - 1);
        // Line by line, to say where.
        const QStringList actual = joinedColours(p.pane).split(u'\n');
        const QStringList expected = withJoins(colours, joined).split(u'\n');
        const QStringList lines = joined.split(u'\n');
        QCOMPARE(actual.size(), expected.size());
        for (qsizetype i = 0; i < actual.size(); ++i) {
            QVERIFY2(actual[i] == expected[i], qPrintable(QStringLiteral("line %1: %2\n%3\n%4")
                                                              .arg(i + 1)
                                                              .arg(lines[i], actual[i], expected[i])));
        }
    }

    // An edit at the start of a block after a join recolours the end of
    // the block above, and the lines below from what it ends in now (seen
    // at the page's end, coloured from the states kept): a keyword made
    // whole, a comment's end that a letter kept apart.
    void anEditAfterAJoinRecoloursTheBlockAbove_data()
    {
        QTest::addColumn<QString>("joined");
        QTest::addColumn<QString>("typed");   // at the start of the second block; < is Delete
        QTest::addColumn<QString>("after");
        QTest::newRow("a keyword made whole") << "x; ty¦of z;\nvar y;" << "pe" << "x; ty¦peof z;\nvar y;";
        QTest::newRow("a comment's end") << "/* c *¦x/ y = 1;\nvar z;" << "<" << "/* c *¦/ y = 1;\nvar z;";
    }
    void anEditAfterAJoinRecoloursTheBlockAbove()
    {
        QFETCH(QString, joined);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        const QString below = QStringLiteral("\nvar z;").repeated(100);
        Pane p(QString(), QStringLiteral("menu.js"));
        testsupport::setJoinedText(*p.pane.document(), joined + below);
        QVERIFY(p.settled());
        QTextCursor c = p.pane.textCursor();
        c.setPosition(p.pane.document()->findBlockByNumber(1).position());
        p.pane.setTextCursor(c);
        for (const QChar key : typed) {
            if (key == u'<')
                QTest::keyClick(&p.pane, Qt::Key_Delete);
            else
                testsupport::type(&p.pane, QString(key));
        }
        QVERIFY(p.settled());
        QCOMPARE(testsupport::joinedText(*p.pane.document()), after + below);
        Pane whole(testsupport::withoutJoins(after + below), QStringLiteral("menu.js"));
        for (Pane *shown : {&p, &whole}) {
            shown->pane.verticalScrollBar()->setValue(shown->pane.verticalScrollBar()->maximum());
            QVERIFY(shown->settled());
        }
        QVERIFY(coloursOf(whole.pane).contains(u'K'));
        QCOMPARE(joinedColours(p.pane), withJoins(coloursOf(whole.pane), after + below));
    }

    // Typing <!-- greys every line below; taking it out gives them back
    // their colours, without the idle pass having run in between.
    void anEditOpensAndClosesAComment()
    {
        Pane p(page(12));
        const QString before = coloursOf(p.pane);
        QVERIFY(before.contains(u'T'));
        QTextCursor c = p.pane.textCursor();
        c.setPosition(p.pane.document()->findBlockByNumber(3).position());
        p.pane.setTextCursor(c);
        testsupport::type(&p.pane, QStringLiteral("<!--"));
        QCoreApplication::sendPostedEvents();
        const QStringList opened = coloursOf(p.pane).split(u'\n');
        QCOMPARE(opened.mid(0, 3), before.split(u'\n').mid(0, 3));
        for (int line = 3; line < 12; ++line)
            QVERIFY2(opened[line].count(u'C') == opened[line].size() - 1, qPrintable(opened[line]));
        QVERIFY(p.settled());
        QCOMPARE(coloursOf(p.pane), opened.join(u'\n'));

        for (int i = 0; i < 4; ++i)
            QTest::keyClick(&p.pane, Qt::Key_Backspace);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(coloursOf(p.pane), before);
        QVERIFY(p.settled());
        QCOMPARE(coloursOf(p.pane), before);
        QCOMPARE(p.pane.toPlainText(), page(12));
    }

    // A block far below, painted before the idle pass has read the blocks
    // above it, is coloured as if outside everything, and recoloured as
    // part of the comment once the pass gets there.
    void aGuessIsPaintedAgainWhenThePassGetsThere()
    {
        Pane p{QString()};
        p.pane.setPlainText(QStringLiteral("<!--\n") + page(3000) + QStringLiteral("\n-->"));
        QTextCursor c = p.pane.textCursor();
        c.setPosition(p.pane.document()->findBlockByNumber(2900).position());
        p.pane.setTextCursor(c);
        p.pane.ensureCursorVisible();
        QCoreApplication::sendPostedEvents();
        QVERIFY(!p.colouring.isComplete());
        const QTextBlock far = p.pane.document()->findBlockByNumber(2900);
        QVERIFY(!far.layout()->formats().isEmpty());
        QCOMPARE(letterOf(far.layout()->formats().first().format.foreground().color()), u'T');
        QVERIFY(p.settled());
        QCOMPARE(far.layout()->formats().size(), 1);
        QCOMPARE(letterOf(far.layout()->formats().first().format.foreground().color()), u'C');
        QCOMPARE(far.layout()->formats().first().length, far.length() - 1);
    }

    // The idle pass reads no further than a little below the screen; the
    // blocks further down are read when the screen goes there, from what
    // an edit above left them: the end of the page is coloured as part of
    // a comment typed at the top while it was off the screen, and as tags
    // again once the comment is taken out.
    void theBlocksFarBelowAreReadWhenShown()
    {
        Pane p(page(6000), QStringLiteral("page.html"), 300);
        QTextDocument *doc = p.pane.document();
        QCOMPARE(doc->lastBlock().userState(), -1);
        const auto endColour = [&] {
            p.pane.moveCursor(QTextCursor::End);
            if (!p.settled() || p.lastShown() != doc->blockCount() - 1)
                return QChar(u'!');
            const QTextBlock last = doc->lastBlock();
            const QList<QTextLayout::FormatRange> formats = last.layout()->formats();
            return formats.isEmpty() ? QChar(u'?') : letterOf(formats.first().format.foreground().color());
        };
        const auto atTop = [&](const std::function<void()> &edit) {
            p.pane.moveCursor(QTextCursor::Start);
            QVERIFY(p.settled());
            const int farState = doc->findBlockByNumber(4000).userState();
            edit();
            QVERIFY(p.settled());
            QCOMPARE(doc->findBlockByNumber(4000).userState(), farState);
        };
        QCOMPARE(endColour(), u'T');
        // Every state is known now; the comment makes those below the
        // screen wrong, and the pass leaves them so until they are shown.
        atTop([&] { testsupport::type(&p.pane, QStringLiteral("<!--")); });
        QCOMPARE(endColour(), u'C');
        atTop([&] {
            for (int i = 0; i < 4; ++i)
                QTest::keyClick(&p.pane, Qt::Key_Delete);
        });
        QCOMPARE(endColour(), u'T');
        QCOMPARE(p.pane.toPlainText(), page(6000));
    }

    // Colours set on painted blocks only; the ones that leave the screen
    // lose theirs.
    void onlyTheScreenHasColours()
    {
        Pane p(page(4000), QStringLiteral("page.html"), 300);
        QList<int> coloured = colouredBlocks(p.pane.document());
        QVERIFY(!coloured.isEmpty());
        QCOMPARE(coloured.first(), p.firstShown());
        QCOMPARE(coloured.last(), p.lastShown());
        p.pane.verticalScrollBar()->setValue(p.pane.verticalScrollBar()->maximum() / 2);
        QVERIFY(p.settled());
        coloured = colouredBlocks(p.pane.document());
        QCOMPARE(coloured.first(), p.firstShown());
        QCOMPARE(coloured.last(), p.lastShown());
        QCOMPARE(coloured.size(), p.lastShown() - p.firstShown() + 1);
    }

    // The coloured blocks keep the lines they were laid out in, which are
    // the lines an uncoloured layout gives; the colours reach the screen.
    void coloursMoveNoCharacter()
    {
        Pane p(page(30));
        const qreal width = p.pane.document()->firstBlock().layout()->lineAt(0).width();
        for (QTextBlock b = p.pane.document()->begin(); b.blockNumber() <= p.lastShown(); b = b.next()) {
            QVERIFY(!b.layout()->formats().isEmpty());
            QTextLayout plain(b.text(), p.pane.font());
            plain.setTextOption(p.pane.document()->defaultTextOption());
            plain.beginLayout();
            for (QTextLine line = plain.createLine(); line.isValid(); line = plain.createLine())
                line.setLineWidth(width);
            plain.endLayout();
            QCOMPARE(b.layout()->lineCount(), plain.lineCount());
            for (int i = 0; i < plain.lineCount(); ++i)
                QCOMPARE(b.layout()->lineAt(i).textStart(), plain.lineAt(i).textStart());
        }
        const QImage shot = p.pane.viewport()->grab().toImage();
        bool tagColourShown = false;
        for (int y = 0; y < shot.height() && !tagColourShown; ++y) {
            for (int x = 0; x < shot.width() && !tagColourShown; ++x)
                tagColourShown = (shot.pixel(x, y) & 0xFFFFFF) == 0x800000;
        }
        QVERIFY(tagColourShown);
    }

    // A block over 20,000 characters is not coloured; the one after it
    // starts in the state the one before it ended in.
    void aVeryLongBlockIsNotColoured()
    {
        const QString longLine = QStringLiteral("<b>x</b>").repeated(2600);
        Pane p(QStringLiteral("<!-- a\n") + longLine + QStringLiteral("\nb --><i>"));
        QCOMPARE(coloursOf(p.pane).split(u'\n').value(0), QStringLiteral("CCCC.C"));
        p.pane.moveCursor(QTextCursor::End);
        QVERIFY(p.settled());
        QCOMPARE(p.firstShown(), 1);
        const QStringList colours = coloursOf(p.pane).split(u'\n');
        QCOMPARE(colours[1], QString(longLine.size(), u'.'));
        QCOMPARE(colours[2], QStringLiteral("C.CCCTTT"));
    }

    // In the program: Open leaves colours on the screen's blocks only;
    // the page's text, undo, the modified mark and the saved file are
    // as without colouring, and Save As .txt takes the colours off.
    void theProgramsPage()
    {
        testsupport::DataDir dir;
        testsupport::Program program;
        QVERIFY(testsupport::showMainWindow());
        QByteArray bytes;
        for (int i = 0; i < 3000; ++i)
            bytes += "<tr><td class=\"c\">\xF1\xF2\xF0\xEE\xEA\xE0&nbsp;" + QByteArray::number(i) + "</td></tr>\r\n";
        dir.write(QStringLiteral("big.html"), bytes);
        testsupport::ModalScript answers;
        answers.then(testsupport::chooseFile(dir.file(QStringLiteral("big.html"))));
        testsupport::mainWindow()->control<QAction>(QStringLiteral("Action1"))->trigger();
        EditorPane *pane = testsupport::mainWindow()->RichEdit1;
        auto *colouring = pane->findChild<PageColouring *>();
        QVERIFY(colouring);
        QVERIFY(QTest::qWaitFor([&] { return colouring->isComplete(); }, 20000));
        QCoreApplication::sendPostedEvents();
        const int first = pane->cursorForPosition(QPoint(0, 0)).blockNumber();
        const int last = pane->cursorForPosition(QPoint(0, pane->viewport()->height() - 1)).blockNumber();
        const QList<int> coloured = colouredBlocks(pane->document());
        QVERIFY(!coloured.isEmpty());
        QVERIFY2(coloured.first() >= first && coloured.last() <= last,
                 qPrintable(QStringLiteral("%1..%2 coloured, %3..%4 shown")
                                .arg(coloured.first()).arg(coloured.last()).arg(first).arg(last)));
        QVERIFY(!pane->document()->isModified());
        QVERIFY(!pane->document()->isUndoAvailable());
        QCOMPARE(testsupport::mainWindow()->panelText(1), QString());

        testsupport::mainWindow()->control<QAction>(QStringLiteral("save"))->trigger();
        QCOMPARE(dir.read(QStringLiteral("big.html")), bytes);

        testsupport::ModalScript saveAs;
        saveAs.then(testsupport::chooseFile(dir.file(QStringLiteral("big.txt"))));
        testsupport::mainWindow()->control<QAction>(QStringLiteral("savepage"))->trigger();
        QCOMPARE(dir.read(QStringLiteral("big.txt")), bytes);
        // The next paint, here of the caret moved, finds a text file.
        QTest::keyClick(pane, Qt::Key_Right);
        QCoreApplication::sendPostedEvents();
        QVERIFY(colouredBlocks(pane->document()).isEmpty());
        QVERIFY(!pane->document()->isModified());
        QVERIFY(!pane->document()->isUndoAvailable());
    }
};

QTEST_MAIN(TestColouring)
#include "tst_colouring.moc"
