// Typing "</" puts in the name of the innermost element open at the caret
// and ">", by the rules a browser builds the page's tree with; one Ctrl+Z
// leaves "</" as typed, and the switch turns it off.

#include "app/mainwindow.h"
#include "editor/editorpane.h"
#include "support/testsupport.h"
#include "tags/closingtags.h"

#include <QAction>
#include <QPlainTextDocumentLayout>
#include <QSettings>
#include <QTextDocument>
#include <QtTest>

// Checks the end tag put in after "</" at two levels. The table rows and the two reach tests hand
// ClosingTags::closingName a bare QTextDocument and a caret offset and compare the name that comes
// back; the pane tests type keys into an EditorPane and compare the text left in it. The last test
// runs the whole program twice, one run after the other, so that the second starts with the choice
// the first one left. Apart from that stored choice, each test builds its own document, pane or
// program.
class TestClosingTags : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The page up to the caret, which stands just after a typed "</".
    void theNameForEachCaretPlace_data()
    {
        QTest::addColumn<QString>("page");
        // The bare name, without the ">". An empty string means that nothing is to be put in.
        QTest::addColumn<QString>("name");
        QTest::newRow("nested") << QStringLiteral("<div><p>text</") << QStringLiteral("p");
        // The second li ends the first, so the open elements are ul and one li. The name is li
        // either way; the next row tells the difference, for it closes the second li and would get
        // li again instead of ul if the first were still open.
        QTest::newRow("an li ends the li before it") << QStringLiteral("<ul><li>a<li>b</") << QStringLiteral("li");
        QTest::newRow("and its end leaves the list") << QStringLiteral("<ul><li>a<li>b</li></")
                                                    << QStringLiteral("ul");
        // The div is innermost whether or not the p was ended. The next row closes the div as
        // well: body comes back when the p was ended by the div, p when it was wrongly kept open.
        QTest::newRow("a div ends the open p") << QStringLiteral("<p>a<div>b</") << QStringLiteral("div");
        QTest::newRow("after the div, the p is gone") << QStringLiteral("<body><p>a<div>b</div></")
                                                      << QStringLiteral("body");
        QTest::newRow("a closed cell: its row") << QStringLiteral("<table><tr><td>x</td></")
                                                << QStringLiteral("tr");
        QTest::newRow("a cell ends the cell before it") << QStringLiteral("<table><tr><td>x<td>y</")
                                                        << QStringLiteral("td");
        QTest::newRow("a row ends the row before it") << QStringLiteral("<table><tr><td>x<tr></")
                                                      << QStringLiteral("tr");
        // The table cell bounds the search for the element an end tag closes. The stray </div>
        // therefore closes nothing, and both the outer div and the td stay open.
        QTest::newRow("an end tag in a cell does not reach out of it")
            << QStringLiteral("<div><table><tr><td>x</div></") << QStringLiteral("td");
        // br, img and input never have an end tag; counted as open, the input would be the answer
        // here.
        QTest::newRow("void elements are not open") << QStringLiteral("<div><br><img src=a><input></")
                                                    << QStringLiteral("div");
        QTest::newRow("already closed") << QStringLiteral("<div><span>a</span></") << QStringLiteral("div");
        // Start and end tags match whatever their case, and the name comes back in lower case:
        // <DIV> gives div.
        QTest::newRow("names in any case") << QStringLiteral("<DIV><Span>a</SPAN></") << QStringLiteral("div");
        QTest::newRow("dt and dd") << QStringLiteral("<dl><dt>a<dd>b</") << QStringLiteral("dd");
        QTest::newRow("options") << QStringLiteral("<select><option>a<option>b</") << QStringLiteral("option");
        QTest::newRow("headings") << QStringLiteral("<h1>a<h2>b</") << QStringLiteral("h2");
        QTest::newRow("over lines") << QStringLiteral("<html>\n<body>\n<div\n class=x>\n</")
                                    << QStringLiteral("div");
        QTest::newRow("a tag in a comment counts for nothing")
            << QStringLiteral("<div><!-- <span> --></") << QStringLiteral("div");
        QTest::newRow("a tag in a script counts for nothing")
            << QStringLiteral("<div><script>s = '<span>';</script></") << QStringLiteral("div");
        // What stands in a textarea is text, so <b> opens nothing and the one end tag that can
        // follow is the textarea's own. A script or a style gets no name at all, as rows below
        // show.
        QTest::newRow("a textarea closes itself") << QStringLiteral("<form><textarea><b></")
                                                  << QStringLiteral("textarea");
        // From here on the name is empty: either every element is closed, or the "</" stands in a
        // comment, a script, a style, an attribute value or an unfinished tag.
        QTest::newRow("nothing open") << QStringLiteral("<p>a</p></") << QString();
        QTest::newRow("inside a comment") << QStringLiteral("<div><!-- </") << QString();
        QTest::newRow("inside a script") << QStringLiteral("<div><script>if (a </") << QString();
        QTest::newRow("inside a style") << QStringLiteral("<div><style>p { </") << QString();
        QTest::newRow("inside an attribute value") << QStringLiteral("<div title=\"</") << QString();
        QTest::newRow("inside a tag") << QStringLiteral("<div <p </") << QString();
    }
    void theNameForEachCaretPlace()
    {
        QFETCH(QString, page);
        QFETCH(QString, name);
        QTextDocument document;
        document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
        // Text after the caret must not count, so an element follows on the next line. A line
        // break takes one position in the document as it does in the string, so page.size() is the
        // caret's offset even for the rows over several lines.
        document.setPlainText(page + QStringLiteral("\n<p>after</p>"));
        QCOMPARE(ClosingTags::closingName(document, int(page.size())), name);
    }

    // Opened further back than the search reads: nothing is put in.
    void nothingBeyondTheReach()
    {
        QTextDocument document;
        document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
        // The caret is at 6 + 100 + 3 = 109 and the div at 0. The usual reach finds it; a reach of
        // 50 ends among the x's.
        const QString page = QStringLiteral("<div>\n") + QString(100, u'x') + QStringLiteral("\n</");
        document.setPlainText(page);
        QCOMPARE(ClosingTags::closingName(document, int(page.size())), QStringLiteral("div"));
        QCOMPARE(ClosingTags::closingName(document, int(page.size()), 50), QString());
    }

    // Read from further on than the page's start, an end tag of an element
    // opened before leaves nothing known to be open: no guess is put in.
    void anElementClosedFromBeforeTheReach()
    {
        QTextDocument document;
        document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
        // The first line is 15 characters with its break and the last part 28, so the caret is at
        // 143 and a reach of 60 starts among the y's. From there the search meets the span, closed
        // again, then <b> and a </div> whose start it has not seen. That end tag closes the b too,
        // since the b was opened inside the div; answering b would be wrong.
        const QString page = QStringLiteral("<section><div>\n") + QString(100, u'y')
            + QStringLiteral("\n<span>x</span><b>a</div>\n</");
        document.setPlainText(page);
        QCOMPARE(ClosingTags::closingName(document, int(page.size())), QStringLiteral("section"));
        QCOMPARE(ClosingTags::closingName(document, int(page.size()), 60), QString());
    }

    void typedInThePane_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::newRow("closed") << QStringLiteral("a.html") << true << QStringLiteral("<div><b>x</")
                                << QStringLiteral("<div><b>x</b>");
        // The y lands behind the ">", so the caret has to end up after the whole end tag, not
        // between "</" and the name.
        QTest::newRow("typed on after it") << QStringLiteral("a.html") << true << QStringLiteral("<i>x</y")
                                           << QStringLiteral("<i>x</i>y");
        QTest::newRow("switched off") << QStringLiteral("a.html") << false << QStringLiteral("<div><b>x</")
                                      << QStringLiteral("<div><b>x</");
        // The file's name decides whether tags are closed, not what the text looks like.
        QTest::newRow("not in a style sheet's file") << QStringLiteral("a.css") << true << QStringLiteral("<b>x</")
                                                     << QStringLiteral("<b>x</");
        QTest::newRow("a slash alone") << QStringLiteral("a.html") << true << QStringLiteral("<b>a/b")
                                       << QStringLiteral("<b>a/b");
    }
    void typedInThePane()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, enabled);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        EditorPane pane;
        // The file name is asked for through a callable, so no file is needed. Declared after the
        // pane, the object is destroyed before the pane it was given.
        ClosingTags closing(&pane, [&] { return fileName; });
        closing.setEnabled(enabled);
        pane.show();
        QTest::keyClicks(&pane, typed);
        QCOMPARE(pane.toPlainText(), text);
    }

    // The name is an undo step of its own.
    void oneUndoLeavesTheSlashAsTyped()
    {
        EditorPane pane;
        ClosingTags closing(&pane, [] { return QStringLiteral("page.html"); });
        pane.show();
        QTest::keyClicks(&pane, QStringLiteral("<p>ab</"));
        QCOMPARE(pane.toPlainText(), QStringLiteral("<p>ab</p>"));
        // The text "<p>ab</p>" is 9 characters long, so the caret is at its end.
        QCOMPARE(pane.textCursor().position(), 9);
        QTest::keyClick(&pane, Qt::Key_Z, Qt::ControlModifier);
        // The text ends in "</" again after the undo, yet no name is put in anew: typing brings
        // it, not the text's change by itself.
        QCOMPARE(pane.toPlainText(), QStringLiteral("<p>ab</"));
        QTest::keyClick(&pane, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(pane.toPlainText(), QStringLiteral("<p>ab</p>"));
    }

    // "Правка › Закрывать теги" turns it off and on, and the choice is the
    // user's own: kept in tarm.conf of the configuration folder, read by
    // the next start.
    void switchInTheEditMenu()
    {
        // Outlives both programs below, so the second start finds the same data directory as the
        // first.
        testsupport::DataDir dir(true);
        const auto typeOver = [](MainWindow *window) {
            // Select all first, so that the typing replaces whatever the pane holds and each call
            // starts from the same text.
            QTest::keyClick(window->RichEdit1, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(window->RichEdit1, QStringLiteral("<b>x</"));
            return window->RichEdit1->toPlainText();
        };
        {
            // The enclosing block ends this Program, and its windows with it, before the stored
            // setting is read and the second one is made.
            testsupport::Program program;
            MainWindow *window = testsupport::mainWindow();
            QAction *item = window->control<QAction>(QStringLiteral("closeTags"));
            QVERIFY(item);
            QCOMPARE(item->text(), QStringLiteral("Закрывать теги"));
            // Holds only while tarm.conf does not say false from before. The second half of the
            // test switches the item back on, so a completed run leaves it that way.
            QVERIFY(item->isChecked());
            QCOMPARE(typeOver(window), QStringLiteral("<b>x</b>"));
            item->trigger();
            QCOMPARE(typeOver(window), QStringLiteral("<b>x</"));
        }
        // Relies on XDG_CONFIG_HOME being set; without it the path would start at /tarm.
        const QString conf = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/tarm/tarm.conf");
        QCOMPARE(QSettings(conf, QSettings::IniFormat).value(QStringLiteral("edit/closeTags")).toBool(), false);
        {
            testsupport::Program program;
            MainWindow *window = testsupport::mainWindow();
            QAction *item = window->control<QAction>(QStringLiteral("closeTags"));
            // The first start had it checked, so an unchecked item here can only come from the
            // stored choice.
            QVERIFY(!item->isChecked());
            QCOMPARE(typeOver(window), QStringLiteral("<b>x</"));
            item->trigger();
            QCOMPARE(typeOver(window), QStringLiteral("<b>x</b>"));
        }
        QCOMPARE(QSettings(conf, QSettings::IniFormat).value(QStringLiteral("edit/closeTags")).toBool(), true);
    }
};

QTEST_MAIN(TestClosingTags)
#include "tst_closingtags.moc"
