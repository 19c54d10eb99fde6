// The partner of the caret's tag name or bracket, for each caret place: a
// page written with "|" for the caret and [ ] around each span that gets
// the light background.

#include "editor/editorpane.h"
#include "platform/filekind.h"
#include "tags/matchingpairs.h"

#include <QPlainTextDocumentLayout>
#include <QTextDocument>
#include <QtTest>

namespace {

// Checks which spans MatchingPairs lights up for a caret place. Each row's page carries marks;
// unmark() splits it into the plain text, the caret's offset and the expected spans, and the test
// puts the text into a QTextDocument and compares pairAt's answer with those spans. The spans are
// compared in the order they are written, so the earlier one has to come first, and a row without
// marked spans expects an empty list. The last test goes through an EditorPane and its extra
// selections instead.
struct Marked {
    QString text;
    int caret = -1;
    QList<MatchingPairs::Span> spans;
};

// "|" the caret; "«" and "»" around each span (brackets of the page's own
// are its text).
Marked unmark(const QString &marked)
{
    Marked out;
    int open = -1;
    for (const QChar c : marked) {
        // The offset in the text without the marks, since marks are never added to it. "<«d|iv»>"
        // becomes "<div>" with the caret at 2 and the span {1, 3}: start 1, length 3.
        const int at = int(out.text.size());
        if (c == u'|')
            out.caret = at;
        else if (c == u'«')
            open = at;
        else if (c == u'»')
            out.spans.append({open, at - open});
        else
            out.text += c;
    }
    return out;
}

} // namespace

class TestMatchingPairs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void thePartnerForEachCaretPlace_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("marked");
        const QString html = QStringLiteral("a.html");
        QTest::newRow("a start tag's end") << html << QStringLiteral("<«d|iv»><p>x</p></«div»>");
        // A caret at either edge of a name counts as in it: the next two rows have it at 4, behind
        // "div", and at 1, before it.
        QTest::newRow("the caret after the name") << html << QStringLiteral("<«div»| class=a>x</«div»>");
        QTest::newRow("the caret before the name") << html << QStringLiteral("<|«div»>x</«div»>");
        QTest::newRow("an end tag's start") << html << QStringLiteral("<«div»>x</«d|iv»>");
        // Going back from the last end tag, the two inner pairs cancel out and the first <div> is
        // left.
        QTest::newRow("nested of the same name") << html
                                                 << QStringLiteral("<«div»><div>a</div>\n<div>b</div></«di|v»>");
        // The </ul> in the comment comes first and would be taken for the partner; the li without
        // an end tag does no harm.
        QTest::newRow("over lines, a tag in a comment passed over")
            << html << QStringLiteral("<«u|l»>\n<!-- </ul> -->\n<li>a\n</«ul»>");
        QTest::newRow("no partner") << html << QStringLiteral("<di|v>x");
        // The </br> is there, but a void element has no partner.
        QTest::newRow("a void element has none") << html << QStringLiteral("<b|r></br>");
        QTest::newRow("not in a name") << html << QStringLiteral("<div cl|ass=a>x</div>");
        QTest::newRow("text") << html << QStringLiteral("<p>x|y</p>");
        QTest::newRow("a script's brackets") << html
                                             << QStringLiteral("<script>if «(»a|«)» { f(x); }</script>");
        QTest::newRow("before the bracket") << html << QStringLiteral("<script>f|«(»a[1], «)»</script>");
        // Nothing but a line break follows the caret, so the bracket before it counts. The inner
        // "{}" is passed over as a pair of its own.
        QTest::newRow("braces over lines") << html
                                           << QStringLiteral("<script>\nfunction f() «{»\n  if (x) {}\n«}»|\n</script>");
        // Counted as code, the ones in strings and the comment would make three "]" against two
        // "[" and the outer pair would not be found.
        QTest::newRow("brackets in strings and comments are passed over")
            << html << QStringLiteral("<script>«[»'[', /* ] */ \"]\"|«]»</script>");
        QTest::newRow("a style's braces") << html << QStringLiteral("<style>p |«{» color: red «}»</style>");
        QTest::newRow("brackets in the text are not code") << html << QStringLiteral("<p>(a|)</p>");
        // The caret stands between two brackets, the inner "]" and the outer one; the one after
        // the caret wins.
        QTest::newRow("a script's own file") << QStringLiteral("a.js") << QStringLiteral("x = «[»1, [2]|«]»;");
        QTest::newRow("a bracket with no partner") << QStringLiteral("a.js") << QStringLiteral("x = (|1;");
        QTest::newRow("plain text") << QStringLiteral("a.txt") << QStringLiteral("(|)");
    }
    void thePartnerForEachCaretPlace()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, marked);
        const Marked page = unmark(marked);
        QTextDocument document;
        document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
        document.setPlainText(page.text);
        QCOMPARE(MatchingPairs::pairAt(document, page.caret, filekind::of(fileName)), page.spans);
    }

    // A partner further than the search reads is not shown.
    void nothingBeyondTheReach()
    {
        // The 100 x's alone are more than the reach of 50 used below, so the end tag lies outside
        // it.
        const Marked page = unmark(QStringLiteral("<«d|iv»>\n") + QString(100, u'x') + QStringLiteral("\n</«div»>"));
        QTextDocument document;
        document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
        document.setPlainText(page.text);
        QCOMPARE(MatchingPairs::pairAt(document, page.caret, filekind::Kind::Page), page.spans);
        // With no partner found, the caret's own name is not lit either: the answer is empty, not
        // a single span.
        QCOMPARE(MatchingPairs::pairAt(document, page.caret, filekind::Kind::Page, 50), {});
    }

    // In the pane: the caret moved into a name lights both names up, and
    // moved out takes the light off.
    void thePaneShowsThePair()
    {
        EditorPane pane;
        MatchingPairs pairs(&pane, [] { return QStringLiteral("page.html"); });
        pane.setPlainText(QStringLiteral("<div>x</div>"));
        pane.show();
        QTextCursor caret = pane.textCursor();
        // Position 2 is between "d" and "i" of the start tag. The end tag's name starts at 8, and
        // 6, used further down, is between "x" and "<", outside both names.
        caret.setPosition(2);
        pane.setTextCursor(caret);
        QCOMPARE(pane.extraSelections().size(), 2);
        QCOMPARE(pane.extraSelections().at(1).cursor.selectedText(), QStringLiteral("div"));
        QCOMPARE(pane.extraSelections().at(1).cursor.selectionStart(), 8);
        caret.setPosition(6);
        pane.setTextCursor(caret);
        QVERIFY(pane.extraSelections().isEmpty());
    }
};

QTEST_MAIN(TestMatchingPairs)
#include "tst_matchingpairs.moc"
