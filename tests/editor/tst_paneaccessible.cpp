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

#include <functional>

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

// The notices the program sends on about the pane, as "kind offset text".
QStringList notices;

void record(QAccessibleEvent *event)
{
    if (!qobject_cast<EditorPane *>(event->object()))
        return;
    const auto *cursor = dynamic_cast<QAccessibleTextCursorEvent *>(event);
    if (const auto *insert = dynamic_cast<QAccessibleTextInsertEvent *>(event))
        notices << QStringLiteral("insert %1 %2").arg(insert->changePosition()).arg(insert->textInserted());
    else if (const auto *remove = dynamic_cast<QAccessibleTextRemoveEvent *>(event))
        notices << QStringLiteral("remove %1 %2").arg(remove->changePosition()).arg(remove->textRemoved().size());
    else if (const auto *selection = dynamic_cast<QAccessibleTextSelectionEvent *>(event))
        notices << QStringLiteral("select %1 %2").arg(selection->selectionStart()).arg(selection->selectionEnd());
    else if (cursor && event->type() == QAccessible::TextCaretMoved)
        notices << QStringLiteral("caret %1").arg(cursor->cursorPosition());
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
    // Before the program's first window: its handler of notices sends them
    // on to this one.
    void initTestCase() { QAccessible::installUpdateHandler(record); }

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

    // The toolkit's notices of the pane's changes go on counted as the text
    // read is. It sends them only while a screen reader listens, which none
    // does here: they go to the program's handler as the toolkit sends
    // them, document positions and blanks for what was taken out, from its
    // own hearing of a change, before anything else hears of it.
    void noticesCountAsTheTextRead()
    {
        const QAccessible::UpdateHandler program = QAccessible::installUpdateHandler(nullptr);
        QAccessible::installUpdateHandler(program);
        QVERIFY(program && program != record);
        QTextDocument *doc = pane()->document();
        connect(doc, &QTextDocument::contentsChange, this, [this, doc, program](int from, int removed, int added) {
            QTextCursor put(doc);
            put.setPosition(from);
            put.setPosition(std::min(doc->characterCount() - 1, from + added), QTextCursor::KeepAnchor);
            if (removed == 0) {
                QAccessibleTextInsertEvent notice(pane(), from, put.selectedText());
                program(&notice);
            } else if (added == 0) {
                QAccessibleTextRemoveEvent notice(pane(), from, QString(removed, u' '));
                program(&notice);
            }
        });
        setPage(QStringLiteral("ab¦cd¦ef\ngh"));
        QCOMPARE(text()->characterCount(), 9);
        const auto noticed = [](const std::function<void()> &act) {
            notices.clear();
            act();
            return notices;
        };
        QAccessibleTextCursorEvent caret(pane(), 4);   // after the c
        QCOMPARE(noticed([&] { program(&caret); }), QStringList{QStringLiteral("caret 3")});
        QAccessibleTextSelectionEvent selected(pane(), 1, 7);   // b to e
        QCOMPARE(noticed([&] { program(&selected); }),
                 QStringList{QStringLiteral("select 1 5")});

        QTextCursor c(doc);
        c.setPosition(4);
        pane()->setTextCursor(c);
        QCOMPARE(noticed([&] { testsupport::type(pane(), QStringLiteral("X")); }),
                 QStringList{QStringLiteral("insert 3 X")});
        QCOMPARE(joinedText(*doc), QStringLiteral("ab¦cXd¦ef\ngh"));
        // Taken out over two joins: five characters of the text read.
        c.setPosition(1);
        c.setPosition(8, QTextCursor::KeepAnchor);
        pane()->setTextCursor(c);
        QCOMPARE(text()->text(1, 6), QStringLiteral("bcXde"));
        QCOMPARE(noticed([&] { QTest::keyClick(pane(), Qt::Key_Delete); }), QStringList{QStringLiteral("remove 1 5")});
        QCOMPARE(joinedText(*doc), QStringLiteral("af\ngh"));
        // Put back by undo, joins and all.
        QCOMPARE(noticed([&] { QTest::keyClick(pane(), Qt::Key_Z, Qt::ControlModifier); }),
                 QStringList{QStringLiteral("insert 1 bcXde")});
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
