// What a screen reader reads of the main window's pane, through the
// accessible text interface: a long line held as several blocks reads as
// the same line held whole, with nothing at its joins. Pages are written
// with ¦ where a line's blocks meet.

#include "app/mainwindow.h"
#include "editor/editorpane.h"
#include "support/joinedpage.h"
#include "support/testsupport.h"

#include <QAccessible>
#include <QTextBlock>
#include <QtTest>

using namespace testsupport;

namespace {

// Everything the interface says of one offset for one kind of boundary.
QString describe(QAccessibleTextInterface *text, int offset, QAccessible::TextBoundaryType type)
{
    QStringList out;
    for (const auto read : {&QAccessibleTextInterface::textAtOffset, &QAccessibleTextInterface::textBeforeOffset,
                            &QAccessibleTextInterface::textAfterOffset}) {
        int start = -1, end = -1;
        const QString said = (text->*read)(offset, type, &start, &end);
        out << said + QStringLiteral(" [%1,%2)").arg(start).arg(end);
    }
    return out.join(QStringLiteral(" | "));
}

} // namespace

class TestPaneAccessible : public ProgramTest {
    Q_OBJECT

    EditorPane *pane() const { return w->RichEdit1; }
    QAccessibleInterface *accessible() const { return QAccessible::queryAccessibleInterface(pane()); }
    QAccessibleTextInterface *text() const { return accessible()->textInterface(); }
    void setPage(const QString &joined)
    {
        setJoinedText(*pane()->document(), joined);
        QCOMPARE(joinedText(*pane()->document()), joined);
    }

private Q_SLOTS:
    // Every offset, for characters, words, sentences, paragraphs and the
    // whole text, at, before and after: as for the line held whole.
    void readsAsTheLineHeldWhole_data()
    {
        QTest::addColumn<QString>("joined");
        QTest::newRow("joins inside words") << QStringLiteral("Один д¦ва. Три чет¦ыре пять.\nшесть");
        QTest::newRow("joins beside blanks") << QStringLiteral("Один ¦два.¦ Три¦ четыре\nшесть¦ семь");
        QTest::newRow("markup") << QStringLiteral("<p cla¦ss=\"x\">шес¦ть</p>¦<br>\n&nb¦sp;");
        QTest::newRow("a word over three blocks") << QStringLiteral("a не¦пре¦рывное b");
        const QString page = shippedPage(QStringLiteral("actions/Samples/osdet.html")).left(1500);
        for (const int every : {4, 7, 19})
            QTest::addRow("a sample page cut every %d", every) << joinedEvery(page, every);
    }
    void readsAsTheLineHeldWhole()
    {
        QFETCH(QString, joined);
        QVERIFY(joined.contains(kJoin));
        const QString whole = withoutJoins(joined);
        const QList<QAccessible::TextBoundaryType> types = {QAccessible::CharBoundary, QAccessible::WordBoundary,
                                                           QAccessible::SentenceBoundary,
                                                           QAccessible::ParagraphBoundary, QAccessible::NoBoundary};
        setPage(whole);
        QVERIFY(text());
        QStringList expected;
        for (int offset = 0; offset <= int(whole.size()); ++offset) {
            for (const QAccessible::TextBoundaryType type : types)
                expected << describe(text(), offset, type);
        }
        setPage(joined);
        QCOMPARE(text()->characterCount(), int(whole.size()));
        QCOMPARE(text()->text(0, text()->characterCount()), whole);
        QCOMPARE(accessible()->text(QAccessible::Value), whole);
        QStringList actual;
        for (int offset = 0; offset <= int(whole.size()); ++offset) {
            for (const QAccessible::TextBoundaryType type : types)
                actual << describe(text(), offset, type);
        }
        for (qsizetype i = 0; i < expected.size(); ++i)
            QVERIFY2(actual[i] == expected[i], qPrintable(QStringLiteral("offset %1, boundary %2: %3 / %4")
                                                              .arg(i / types.size()).arg(i % types.size())
                                                              .arg(actual[i], expected[i])));
    }

    // Lines are the displayed ones: a block starts a new one, so one ends
    // at a join, the join's offset starting the next.
    void linesAreTheDisplayedOnes()
    {
        setPage(QStringLiteral("alpha be¦ta gam¦ma\nnext"));
        const struct {
            int offset;
            QString line;
            int start, end;
        } cases[] = {{0, QStringLiteral("alpha be"), 0, 8},  {7, QStringLiteral("alpha be"), 0, 8},
                     {8, QStringLiteral("ta gam"), 8, 14},   {13, QStringLiteral("ta gam"), 8, 14},
                     {14, QStringLiteral("ma"), 14, 16},     {16, QStringLiteral("ma"), 14, 16},
                     {17, QStringLiteral("next"), 17, 21}};
        for (const auto &c : cases) {
            int start = -1, end = -1;
            QCOMPARE(text()->textAtOffset(c.offset, QAccessible::LineBoundary, &start, &end), c.line);
            QCOMPARE(qMakePair(start, end), qMakePair(c.start, c.end));
        }
        int start = -1, end = -1;
        QCOMPARE(text()->textAfterOffset(3, QAccessible::LineBoundary, &start, &end), QStringLiteral("ta gam"));
        QCOMPARE(text()->textBeforeOffset(9, QAccessible::LineBoundary, &start, &end), QStringLiteral("alpha be"));
        // A paragraph is the file's line.
        QCOMPARE(text()->textAtOffset(9, QAccessible::ParagraphBoundary, &start, &end),
                 QStringLiteral("alpha beta gamma"));
    }

    // The caret and the selection in offsets of the text read, both ways.
    void caretAndSelection()
    {
        setPage(QStringLiteral("ab¦cd¦ef\ngh"));
        QTextCursor c(pane()->document());
        c.setPosition(4);   // after the c
        pane()->setTextCursor(c);
        QCOMPARE(text()->cursorPosition(), 3);
        QCOMPARE(text()->selectionCount(), 0);
        c.setPosition(1);
        c.setPosition(7, QTextCursor::KeepAnchor);   // b to e
        pane()->setTextCursor(c);
        int start = -1, end = -1;
        QCOMPARE(text()->selectionCount(), 1);
        text()->selection(0, &start, &end);
        QCOMPARE(qMakePair(start, end), qMakePair(1, 5));
        QCOMPARE(text()->text(start, end), QStringLiteral("bcde"));

        // Set from the reader: a selection holds no join it does not cross.
        const struct {
            int from, to;
            int anchor, position;
        } selections[] = {{2, 4, 3, 5}, {0, 2, 0, 2}, {4, 2, 5, 3}, {1, 8, 1, 10}};
        for (const auto &s : selections) {
            text()->setSelection(0, s.from, s.to);
            QCOMPARE(qMakePair(pane()->textCursor().anchor(), pane()->textCursor().position()),
                     qMakePair(s.anchor, s.position));
        }
        text()->setCursorPosition(4);
        QCOMPARE(pane()->textCursor().position(), 6);
        QVERIFY(!pane()->textCursor().hasSelection());
        text()->removeSelection(0);
        QCOMPARE(text()->cursorPosition(), 4);
    }

    // Edits from the reader land where it counts them, the joins kept.
    void editsFromTheReader()
    {
        setPage(QStringLiteral("ab¦cd¦ef\ngh"));
        QAccessibleEditableTextInterface *edit = accessible()->editableTextInterface();
        QVERIFY(edit);
        edit->replaceText(1, 3, QStringLiteral("X"));
        QCOMPARE(joinedText(*pane()->document()), QStringLiteral("aXd¦ef\ngh"));
        edit->insertText(4, QStringLiteral("Y"));
        QCOMPARE(joinedText(*pane()->document()), QStringLiteral("aXd¦eYf\ngh"));
        edit->deleteText(2, 4);
        QCOMPARE(joinedText(*pane()->document()), QStringLiteral("aXYf\ngh"));
        QCOMPARE(text()->characterCount(), 7);
    }
};

QTEST_MAIN(TestPaneAccessible)
#include "tst_paneaccessible.moc"
