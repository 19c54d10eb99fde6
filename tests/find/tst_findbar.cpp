// Find, replace and go to line in the main window, driven through the
// real bar and dialog with key presses and clicks.

#include "app/mainwindow.h"
#include "editor/editorpane.h"
#include "find/documenttext.h"
#include "find/findbar.h"
#include "find/searchpattern.h"
#include "findbartest.h"
#include "support/heldthread.h"
#include "support/joinedpage.h"
#include "support/testsupport.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTextBlock>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace testsupport;

// Checks finding, replacing and going to a line by pressing keys and clicking in the running
// window, then reading back the pane's text, its selection and the status panels. A search test
// usually lays out a page with setPage, fills the bar through typeToFind and starts the search
// with a key or button. Typing also starts a search of its own after a pause, so a test either
// acts before the event loop runs or waits for that result with QTRY_COMPARE. Data rows give
// positions in the document, where a join between the blocks of a long line takes one position
// just as a line end does.
class TestFindBar : public FindBarTest {
    Q_OBJECT

    // The text as lines, and ¦ where a line's blocks meet.
    void setPage(const QString &text, int caret = 0)
    {
        // The order matters: filling the document may itself count as a change, so the modified
        // flag and panel 1 are cleared afterwards. Panel 1 is where the tests later look for
        // "Изменен", which must then come from the action under test. The page also starts with no
        // undo step, as the tests that check isUndoAvailable rely on.
        setJoinedText(*pane()->document(), text);
        pane()->document()->setModified(false);
        w->setPanelText(1, QString());
        QTextCursor c = pane()->textCursor();
        // A plain setPosition moves the anchor too, so nothing is selected after setPage and a
        // find starts from caret itself.
        c.setPosition(caret);
        pane()->setTextCursor(c);
    }
    // Reads the page with its joins still marked and its no-break spaces kept. toPlainText would
    // not do for this: it gives a newline for a block boundary of either kind and turns U+00A0
    // into an ordinary space.
    QString rawText() const { return joinedText(*pane()->document()); }

private Q_SLOTS:
    void findCases_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("options");   // c: match case, w: whole words, r: expression
        QTest::addColumn<bool>("backward");
        // start and end are the selection's bounds with end exclusive: in "one two one" the second
        // "one" is 8 to 11. With -1 the test expects an empty selection at caret, so a failed
        // search must not move it.
        QTest::addColumn<int>("start");          // -1: the selection stays as it was
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("message");    // a prefix of the first panel's text

        const QString three = QStringLiteral("one two one");
        // 300 letters without a space, then a few words, make the first line wider than the pane
        // so that it wraps. The target starts at 300 + 14 = 314, the 14 being " конец строки "
        // with its spaces.
        const QString wrapped = QString(300, u'w') + QStringLiteral(" конец строки цель\nпосле");
        // The caret is at 1, inside the first "one", so a forward search has to pass over that
        // occurrence and take the one at 8.
        QTest::newRow("plain") << three << 1 << "one" << "" << false << 8 << 11 << "";
        QTest::newRow("Cyrillic case folded, Ё too") << QStringLiteral("Ёлка и ёлка") << 1 << QStringLiteral("ЁЛКА")
                                                  << "" << false << 7 << 11 << "";
        QTest::newRow("match case") << QStringLiteral("Ёлка ёлка") << 0 << QStringLiteral("ёлка") << "c" << false
                                    << 5 << 9 << "";
        // "друг" also occurs inside "подруга" at 2 and at the start of "другой" at 8. Both are
        // turned down because a Cyrillic letter touches them, which leaves 16 to 20, between a
        // space and a full stop.
        QTest::newRow("whole word, Cyrillic boundaries")
            << QStringLiteral("подруга другой, друг.") << 0 << QStringLiteral("друг") << "w" << false << 16 << 20 << "";
        QTest::newRow("whole word, any case") << QStringLiteral("Другой ДРУГ") << 0 << QStringLiteral("друг") << "w"
                                              << false << 7 << 11 << "";
        QTest::newRow("expression with captures") << QStringLiteral("a1 b22 c333") << 0 << "([a-z])(\\d{2,})" << "r"
                                                  << false << 3 << 6 << "";
        QTest::newRow("\\w knows Cyrillic") << QStringLiteral("<p>Жёлтый</p>") << 0 << "\\w{3,}" << "r" << false
                                            << 3 << 9 << "";
        QTest::newRow("^ at each line") << "xa\nab\nb" << 0 << "^a" << "r" << false << 3 << 4 << "";
        QTest::newRow("$ at each line") << "xa\nab\nb" << 0 << "b$" << "r" << false << 4 << 5 << "";
        QTest::newRow("\\n across lines") << "ab\nab" << 0 << "b\\na" << "r" << false << 1 << 4 << "";
        // \s would by itself match a newline, and "b", newline, "a" would then be found at 1. The
        // rule tested is that only a written \n crosses a line end; the next row shows that the
        // search goes on to later lines after such a refusal.
        QTest::newRow("\\s stays in its line") << "ab\nab c" << 0 << "b\\s+a" << "r" << false << -1 << -1
                                               << QStringLiteral("Не найдено");
        QTest::newRow("\\s in a later line") << "ab\nab a" << 0 << "b\\s+a" << "r" << false << 4 << 7 << "";
        // From 9 the last "one", which starts at 8, is already behind the caret. The search starts
        // over at the top, selects 0 to 3 and says so in the message.
        QTest::newRow("wraps to the top") << three << 9 << "one" << "" << false << 0 << 3
                                          << QStringLiteral("Поиск продолжен с начала");
        QTest::newRow("expression wraps to the top") << "a1 b2" << 5 << "[a-z]\\d" << "r" << false << 0 << 2
                                                     << QStringLiteral("Поиск продолжен с начала");
        QTest::newRow("matching case wraps") << QStringLiteral("Аб аб") << 1 << QStringLiteral("Аб") << "c" << false
                                             << 0 << 2 << QStringLiteral("Поиск продолжен с начала");
        QTest::newRow("expression backward wraps") << "a1 b2" << 0 << "[a-z]\\d" << "r" << true << 3 << 5
                                                   << QStringLiteral("Поиск продолжен с конца");
        QTest::newRow("matching case backward wraps") << QStringLiteral("аб Аб аб") << 2 << QStringLiteral("Аб") << "c"
                                                      << true << 3 << 5 << QStringLiteral("Поиск продолжен с конца");
        QTest::newRow("backward") << three << 7 << "one" << "" << true << 0 << 3 << "";
        QTest::newRow("backward wraps to the end") << three << 0 << "one" << "" << true << 8 << 11
                                                   << QStringLiteral("Поиск продолжен с конца");
        QTest::newRow("backward by expression") << "a1\nb2\nc3" << 6 << "[a-z]\\d" << "r" << true << 3 << 5 << "";
        // The match 4 to 7 ends exactly at the caret, so a backward search accepts a match that
        // touches the caret from the left. Positions 2 and 5 are the line ends.
        QTest::newRow("backward across lines") << "ab\nab\nab" << 7 << "b\\na" << "r" << true << 4 << 7 << "";
        // Nothing lies before position 0, so the search goes on from the end. There it meets
        // "друг" inside "подруга" first, refuses it as part of a word, and comes to the whole word
        // at 0 to 4.
        QTest::newRow("backward whole word wraps") << QStringLiteral("друг подруга") << 0 << QStringLiteral("друг")
                                                   << "w" << true << 0 << 4
                                                   << QStringLiteral("Поиск продолжен с конца");
        QTest::newRow("no match") << three << 2 << "three" << "" << false << -1 << -1 << QStringLiteral("Не найдено");
        QTest::newRow("invalid expression") << three << 2 << "on(e" << "r" << false << -1 << -1
                                            << QStringLiteral("Ошибка в выражении: ");
        // x* matches nothing at 0 and again at 1, before "a" and "b". Such empty matches cannot be
        // selected, so the search steps on until it has the two letters at 2 to 4. In the next row
        // ^ gives only empty matches, which counts as not found.
        QTest::newRow("empty matches stepped over") << "abxxc" << 0 << "x*" << "r" << false << 2 << 4 << "";
        QTest::newRow("only empty matches") << "abc" << 0 << "^" << "r" << false << -1 << -1
                                            << QStringLiteral("Не найдено");
        // A surrogate without its partner is not valid UTF-16, yet the page may hold one. The
        // search must get past it and still report positions in QChar units: the surrogate is at 1
        // and "cat" at 4.
        QTest::newRow("a lone surrogate on the page") << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b cat")
                                                      << 0 << "CAT" << "" << false << 4 << 7 << "";
        QTest::newRow("on a wrapped line") << wrapped << 0 << QStringLiteral("цель") << "" << false << 314 << 318 << "";
        // A long line held as several blocks, written with ¦ where they
        // meet (a position counts it as the separator there): a match
        // runs across a join, \n and ^ $ meet the file's line ends only.
        QTest::newRow("plain, matching case") << "one tw¦o three" << 0 << "two" << "c" << false << 4 << 8 << "";
        QTest::newRow("plain, any case") << QStringLiteral("ОДИН ДВ¦А") << 0 << QStringLiteral("два") << "" << false
                                         << 5 << 9 << "";
        // Three letters are found but five positions selected: a at 1, a join at 2, b at 3, a join
        // at 4, c at 5. Code that takes the end as start plus the pattern's length would stop at 4
        // and not at 6.
        QTest::newRow("over two joins") << "xa¦b¦cx" << 0 << "abc" << "" << false << 1 << 6 << "";
        // The found text starts where the first block ends. That could be given as 2, before the
        // join, or as 3, after it; the selection must begin at 3 so that the join is not part of
        // it. The next row is the mirror case: a match that ends at a join stops before it, at 2.
        QTest::newRow("starting on a join: after it") << "ab¦cd" << 0 << "cd" << "" << false << 3 << 5 << "";
        QTest::newRow("ending on a join: before it") << "ab¦cd" << 0 << "ab" << "" << false << 0 << 2 << "";
        QTest::newRow("from either side of a join") << "ab¦ab" << 2 << "ab" << "" << false << 3 << 5 << "";
        QTest::newRow("whole word across a join") << QStringLiteral("подруга дру¦г.") << 0 << QStringLiteral("друг")
                                                  << "w" << false << 8 << 13 << "";
        // "дру¦г" at 0 spells the word over the join, but "ой" follows it, so the word is really
        // "другой". Treating blocks as separate texts would go wrong on both this row and the one
        // above.
        QTest::newRow("a join is no word boundary") << QStringLiteral("дру¦гой друг") << 0 << QStringLiteral("друг")
                                                    << "w" << false << 8 << 12 << "";
        QTest::newRow("expression across a join") << "a1¦2 b" << 0 << "\\d{2}" << "r" << false << 1 << 4 << "";
        QTest::newRow("\\n is no join") << "ab¦cd\nef" << 0 << "b\\nc" << "r" << false << -1 << -1
                                        << QStringLiteral("Не найдено");
        QTest::newRow("\\n is a line end") << "ab¦cd\nef" << 0 << "d\\ne" << "r" << false << 4 << 7 << "";
        QTest::newRow("^ is no join") << "xa¦ab" << 0 << "^a" << "r" << false << -1 << -1
                                      << QStringLiteral("Не найдено");
        // The "b" at 1 stands before a join and not before a line end, so $ does not hold there.
        // The match is the "b" at 4, at the end of the page.
        QTest::newRow("$ is no join") << "ab¦ab" << 0 << "b$" << "r" << false << 4 << 5 << "";
        QTest::newRow("\\s stays in its line, joins or not") << "a¦b\nc d" << 0 << "b\\s+c" << "r" << false << -1
                                                             << -1 << QStringLiteral("Не найдено");
        QTest::newRow("backward across a join") << "two tw¦o" << 8 << "two" << "" << true << 4 << 8 << "";
        QTest::newRow("backward by expression") << "t1 t¦2 x" << 8 << "t\\d" << "r" << true << 3 << 6 << "";
        // The caret at 3 is the start of the second block. The "ab" of the first block ends at 2,
        // before the join, and is still found as the previous match.
        QTest::newRow("backward from the start of a block") << "ab¦ab" << 3 << "ab" << "" << true << 0 << 2 << "";
    }
    void findCases()
    {
        QFETCH(QString, page);
        QFETCH(int, caret);
        QFETCH(QString, pattern);
        QFETCH(QString, options);
        QFETCH(bool, backward);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, message);

        // No event loop runs between typeToFind and the Return key, so the search that follows
        // typing has not moved the caret. Return therefore searches from the row's caret, and the
        // expected positions hold without waiting.
        setPage(page, caret);
        typeToFind(pattern, false, options);
        // Puts a stale text into the panel, so that a row with an empty message proves the find
        // cleared it and did not just leave an empty panel alone.
        w->setPanelText(0, QStringLiteral("old"));
        QTest::keyClick(findText(), Qt::Key_Return, backward ? Qt::ShiftModifier : Qt::NoModifier);
        if (start < 0)
            QCOMPARE(selection(), qMakePair(caret, caret));
        else
            QCOMPARE(selection(), qMakePair(start, end));
        // The column fetched into message hides the base class's method of that name, hence the
        // this->.
        const QString shown = this->message();
        QVERIFY2(message.isEmpty() ? shown.isEmpty() : shown.startsWith(message), qPrintable(shown));
        // The match is on show, whatever line it is on.
        QVERIFY(pane()->viewport()->rect().contains(pane()->cursorRect().center()));
        QCOMPARE(rawText(), page);
    }

    // The text searched is the page's as it stands after each edit, read
    // from the document's pieces: in place after Open, copied once edited.
    void searchedTextFollowsEdits_data()
    {
        // inPlace tells whether the text can be read straight from the document's own storage,
        // without a copy. The last row shows that this depends on how the pieces lie now and not
        // on whether the page was ever edited: after "ab" is typed and undone the text is read in
        // place again.
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("keys");   // typed; < is Backspace, | is Enter, ~ is Ctrl+Z
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("as opened") << 0 << "" << true;
        QTest::newRow("a letter typed") << 4 << "x" << false;
        QTest::newRow("lines joined, a letter where the break was") << 9 << "<x" << false;
        QTest::newRow("a line broken in two") << 2 << "|" << false;
        QTest::newRow("a break typed where one was taken") << 9 << "<|" << false;
        QTest::newRow("an empty line joined and typed over") << 14 << "<<y" << false;
        QTest::newRow("typed and taken back") << 4 << "ab~" << true;
    }
    void searchedTextFollowsEdits()
    {
        QFETCH(int, caret);
        QFETCH(QString, keys);
        QFETCH(bool, inPlace);
        setPage(QStringLiteral("один\u00A0\nдва\n\nтри\n"), caret);
        for (const QChar key : keys) {
            if (key == u'<')
                QTest::keyClick(pane(), Qt::Key_Backspace);
            else if (key == u'|')
                QTest::keyClick(pane(), Qt::Key_Return);
            else if (key == u'~')
                QTest::keyClick(pane(), Qt::Key_Z, Qt::ControlModifier);
            else
                type(pane(), QString(key));
        }
        // Built only after the last key, because text read in place belongs to the document as it
        // is at this moment. Comparing it with rawText also checks that the no-break space of the
        // first line comes through unchanged.
        const textsearch::DocumentText text(*pane()->document());
        QCOMPARE(text.text(), rawText());
        QCOMPARE(!text.isCopy(), inPlace);
        // And a search over it lands where the page has the word.
        const textsearch::Pattern three(QStringLiteral("три"), {});
        // A position in the searched text must be usable as a position on the page, so the hit is
        // compared with a plain indexOf over rawText.
        QCOMPARE(three.next(text.text(), 0).start, rawText().indexOf(QStringLiteral("три")));
    }

    void typingSearchesAfterAPause()
    {
        setPage(QStringLiteral("один два три два"), 0);
        pane()->setFocus();
        QTest::keyClick(pane(), Qt::Key_F, Qt::ControlModifier);
        type(findText(), QStringLiteral("дв"));
        // The keys themselves found nothing yet.
        QCOMPARE(selection(), qMakePair(0, 0));
        // The first QTRY_COMPARE runs the event loop, which lets the pause end and the search
        // deliver its result: "дв" at 5 to 7.
        QTRY_COMPARE(selection(), qMakePair(5, 7));
        // More letters: the same match, grown from its start.
        type(findText(), QStringLiteral("а"));
        // The longer text has to be searched from the start of the present match. A search from
        // its end at 7 would leave "два" at 5 behind and jump to the one at 13.
        QTRY_COMPARE(selection(), qMakePair(5, 8));
        QVERIFY(findText()->hasFocus());
        // F3 then goes on to the next one.
        QTest::keyClick(findText(), Qt::Key_F3);
        QCOMPARE(selection(), qMakePair(13, 16));
        QTest::keyClick(pane(), Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(selection(), qMakePair(5, 8));
    }

    // What happens while a search as you type is on its way (its thread
    // held until then) makes its match out of date: it is not selected,
    // and a search the change started selects its own.
    void typingSearchOutOfDate_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("start");   // the selection at the end
        QTest::addColumn<int>("end");
        // The count tells apart cases that the final selection cannot. In the row "F3 meanwhile"
        // the late result would select the same 5 to 7 again, and only a second caretMoved would
        // give it away.
        QTest::addColumn<int>("moves");   // how often a find moved the caret
        QTest::newRow("typed on") << "letter" << 5 << 8 << 1;
        QTest::newRow("caret moved") << "end" << 16 << 16 << 0;
        QTest::newRow("page edited, caret kept") << "delete" << 0 << 0 << 0;
        QTest::newRow("bar closed") << "escape" << 0 << 0 << 0;
        QTest::newRow("F3 meanwhile") << "f3" << 5 << 7 << 1;
    }
    void typingSearchOutOfDate()
    {
        QFETCH(QString, change);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(int, moves);
        setPage(QStringLiteral("один два три два"), 0);
        QSignalSpy moved(bar(), &FindBar::caretMoved);
        {
            // The block sets how long the search thread is held. The change under test is made
            // inside it, while the result is still outstanding, and the closing brace lets the
            // thread go on with a search that is out of date by then.
            HeldThread held;
            typeToFind(QStringLiteral("дв"));
            // Waits until the pause after typing is over and the search has really begun. Without
            // this the change could come before any search existed, and the test would pass
            // without checking anything.
            QTRY_VERIFY(bar()->isSearching());
            if (change == QLatin1String("letter")) {
                type(findText(), QStringLiteral("а"));
            } else if (change == QLatin1String("end")) {
                QTest::keyClick(pane(), Qt::Key_End);
            } else if (change == QLatin1String("delete")) {
                pane()->setFocus();
                QTest::keyClick(pane(), Qt::Key_Delete);
                // With one letter gone "дв" is at 4 to 6, while the held search knows it at 5 to
                // 7. The caret is still at 0, so comparing caret positions would not reveal that
                // the result is stale.
                QCOMPARE(pane()->toPlainText(), QStringLiteral("дин два три два"));
            } else if (change == QLatin1String("escape")) {
                QTest::keyClick(findText(), Qt::Key_Escape);
            } else {
                QTest::keyClick(findText(), Qt::Key_F3);
                // Checked while the thread is still held: F3 finds its match without waiting for
                // the search under way.
                QCOMPARE(selection(), qMakePair(5, 7));
            }
        }
        // The rows that expect 0 to 0 would pass at once if only the selection were looked at,
        // before a late result had a chance to arrive. So the end of the search is awaited first,
        // and the moves are counted last.
        QTRY_VERIFY(!bar()->isSearching());
        QTRY_COMPARE(selection(), qMakePair(start, end));
        QCOMPARE(moved.size(), moves);
    }

    void replaceOneAndUndo()
    {
        setPage(QStringLiteral("кот кот пёс кот"), 1);
        typeToFind(QStringLiteral("кот"), true);
        QVERIFY(replaceText()->isVisible());
        // Waiting here also uses up the search that typing started, so it cannot select something
        // after the page is laid out anew below.
        QTRY_COMPARE(selection(), qMakePair(4, 7));   // found as typed
        QTest::mouseClick(replaceText(), Qt::LeftButton);
        type(replaceText(), QStringLiteral("пёс"));
        // Nothing selected: Заменить only finds the next.
        setPage(pane()->toPlainText(), 0);
        // Return in the replacement field does what Заменить does. The caret is at 0 with nothing
        // selected, so the first press only selects 0 to 3; the second replaces that match and
        // moves on to 4 to 7.
        QTest::keyClick(replaceText(), Qt::Key_Return);
        QCOMPARE(selection(), qMakePair(0, 3));
        QCOMPARE(pane()->toPlainText(), QStringLiteral("кот кот пёс кот"));
        QTest::keyClick(replaceText(), Qt::Key_Return);
        QCOMPARE(pane()->toPlainText(), QStringLiteral("пёс кот пёс кот"));
        QCOMPARE(selection(), qMakePair(4, 7));
        QCOMPARE(w->panelText(1), QStringLiteral("Изменен"));
        inBar<QPushButton>("ReplaceOne")->click();
        QCOMPARE(pane()->toPlainText(), QStringLiteral("пёс пёс пёс кот"));
        QCOMPARE(selection(), qMakePair(12, 15));
        // A selection that is no match is left alone.
        QTextCursor c = pane()->textCursor();
        c.setPosition(8);
        c.setPosition(11, QTextCursor::KeepAnchor);
        pane()->setTextCursor(c);
        inBar<QPushButton>("ReplaceOne")->click();
        QCOMPARE(pane()->toPlainText(), QStringLiteral("пёс пёс пёс кот"));
        // The selected "пёс" at 8 to 11 is not a match for "кот", so the button replaces nothing
        // and goes on to the next match at 12. That is why two undo steps are enough below.
        QCOMPARE(selection(), qMakePair(12, 15));
        // Each replacement is one step of the pane's undo.
        QTest::keyClick(pane(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(pane()->toPlainText(), QStringLiteral("пёс кот пёс кот"));
        QTest::keyClick(pane(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(pane()->toPlainText(), QStringLiteral("кот кот пёс кот"));
        QVERIFY(!pane()->document()->isUndoAvailable());
        // Ctrl+Y brings it back.
        QTest::keyClick(pane(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(pane()->toPlainText(), QStringLiteral("пёс кот пёс кот"));
    }

    void replaceOneWithCaptures()
    {
        setPage(QStringLiteral("x a1 b22"), 0);
        typeToFind("([a-z])(\\d+)", true, QStringLiteral("r"));
        QTRY_COMPARE(selection(), qMakePair(2, 4));
        QTest::mouseClick(replaceText(), Qt::LeftButton);
        type(replaceText(), "\\2-\\1");
        QTest::keyClick(replaceText(), Qt::Key_Return);
        // The match "a1" has the captures "a" and "1", so \2-\1 becomes "1-a". The page grows by
        // one character, and the next match "b22" is therefore selected at 6 to 9 and not at 5 to
        // 8.
        QCOMPARE(pane()->toPlainText(), QStringLiteral("x 1-a b22"));
        QCOMPARE(selection(), qMakePair(6, 9));
    }

    void replaceAll_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("count");
        QTest::newRow("no-break spaces kept") << QStringLiteral("a\u00A0кот\u00A0b\nкот\u00A0c\u00A0\n")
                                              << QStringLiteral("кот") << "" << QStringLiteral("пёс")
                                              << QStringLiteral("a\u00A0пёс\u00A0b\nпёс\u00A0c\u00A0\n") << 2;
        // The replacement as typed is \2\1\\, where the doubled backslash stands for one: "a1"
        // becomes "1a\". Backslashes mean this only in an expression; the row "plain replacement
        // as typed" keeps \0 as two characters.
        QTest::newRow("captures and backslash") << "a1 b22 c333" << "([a-z])(\\d+)" << "r" << "\\2\\1\\\\"
                                                << "1a\\ 22b\\ 333c\\" << 3;
        QTest::newRow("whole words") << QStringLiteral("друг подруга Друг") << QStringLiteral("друг") << "w"
                                     << QStringLiteral("враг") << QStringLiteral("враг подруга враг") << 2;
        QTest::newRow("lines joined") << "a,\nb,\nc" << ",\\n" << "r" << "; " << "a; b; c" << 2;
        QTest::newRow("plain replacement as typed") << "a.b" << "." << "" << "\\0" << "a\\0b" << 1;
        // Over joins: what the match covers goes, its joins with it; the
        // lines the replacement starts are lines, the joins after stay.
        QTest::newRow("inside a continued block") << "aaa¦bxbx" << "x" << "" << "yy" << "aaa¦byybyy" << 2;
        QTest::newRow("over a join, which goes") << "ab¦cd" << "bc" << "" << "X" << "aXd" << 1;
        // Only the join inside the match, between b and c, is lost. The one between d and e lies
        // outside it and must still be a join afterwards, not turn into a line end.
        QTest::newRow("the joins after stay") << "ab¦cd¦ef" << "bc" << "" << "X" << "aXd¦ef" << 1;
        QTest::newRow("from a line's start over its join") << "ab¦cd\nab¦cd" << "abc" << "" << "" << "d\nd" << 2;
        QTest::newRow("from a continued block over the next join") << "ab¦cd¦ef" << "de" << "" << "Z" << "ab¦cZf"
                                                                    << 1;
        // The match takes the line end and the first letter of the next line, so "Q" and "b" end
        // up in one line. The join after "b" belonged to the second line and has to survive the
        // merge.
        QTest::newRow("a line end taken into a line") << "x\nab¦cd" << "x\\na" << "r" << "Q" << "Qb¦cd" << 1;
        QTest::newRow("a line end put into a continued block") << "p¦qx\nz" << "(\\n)z" << "r" << "\\1\\1z"
                                                                << "p¦qx\n\nz" << 1;
        QTest::newRow("from a block's start over a line end, joins on both sides") << "ab¦cd\nef¦gh" << "cd\\ne" << "r"
                                                                          << "X" << "ab¦Xf¦gh" << 1;
        QTest::newRow("on both sides of a join") << "ax¦bx¦c" << "x" << "" << "y" << "ay¦by¦c" << 2;
        // \1 is "x" with its line end, so writing it twice makes two real lines. What is left of
        // the old line, "b¦cd", follows as a line of its own with its join in place.
        QTest::newRow("a line end put before a join") << "x\nab¦cd" << "(x\\n)a" << "r" << "\\1\\1" << "x\nx\nb¦cd"
                                                      << 1;
        QTest::newRow("whole words over joins") << QStringLiteral("кот ко¦т ко¦тик") << QStringLiteral("кот") << "w"
                                                << QStringLiteral("пёс") << QStringLiteral("пёс пёс ко¦тик") << 2;
    }
    void replaceAll()
    {
        QFETCH(QString, page);
        QFETCH(QString, pattern);
        QFETCH(QString, options);
        QFETCH(QString, replacement);
        QFETCH(QString, expected);
        QFETCH(int, count);

        setPage(page, 0);
        typeToFind(pattern, true, options);
        QTest::mouseClick(replaceText(), Qt::LeftButton);
        type(replaceText(), replacement);
        inBar<QPushButton>("ReplaceAll")->click();
        // Compared through rawText, since a join that turned into a line end, or a no-break space
        // that became a space, would not show in toPlainText.
        QCOMPARE(rawText(), expected);
        QCOMPARE(message(), QStringLiteral("Заменено: %1").arg(count));
        QCOMPARE(w->panelText(1), QStringLiteral("Изменен"));
        // One undo step takes all of it back, no-break spaces included.
        pane()->setFocus();
        // The pane was given the focus first because this action works on whichever field has it;
        // from the replacement field it would undo typing there. That no further undo is available
        // afterwards proves the replacements made a single step.
        w->control<QAction>(QStringLiteral("EditUndo1"))->trigger();
        QCOMPARE(rawText(), page);
        QVERIFY(!pane()->document()->isUndoAvailable());
    }

    void replaceAllWithoutMatchesChangesNothing()
    {
        setPage(QStringLiteral("один два"), 0);
        typeToFind(QStringLiteral("три"), true);
        inBar<QPushButton>("ReplaceAll")->click();
        QCOMPARE(message(), QStringLiteral("Заменено: 0"));
        QCOMPARE(w->panelText(1), QString());
        QVERIFY(!pane()->document()->isUndoAvailable());
        QVERIFY(!pane()->document()->isModified());
        // An invalid expression says so and changes nothing either.
        setOptions(QStringLiteral("r"));
        // Added to the "три" already in the field, the bracket opens a group that is not closed,
        // which is an error only now that the expression box is checked.
        type(findText(), QStringLiteral("("));
        inBar<QPushButton>("ReplaceAll")->click();
        QVERIFY2(message().startsWith(QStringLiteral("Ошибка в выражении: ")), qPrintable(message()));
        QVERIFY(!pane()->document()->isUndoAvailable());
    }

    void barShowsAndHides()
    {
        QVERIFY(!bar()->isVisible());
        const QSize window = w->size();
        const int paneHeight = pane()->height();
        setPage(QStringLiteral("первая строка\nвторая"), 0);
        QTextCursor c = pane()->textCursor();
        c.setPosition(7);
        c.setPosition(13, QTextCursor::KeepAnchor);
        pane()->setTextCursor(c);

        // Ctrl+F: the find row, filled with a one-line selection.
        QTest::keyClick(pane(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(bar()->isVisible());
        QVERIFY(findText()->hasFocus());
        QCOMPARE(findText()->text(), QStringLiteral("строка"));
        QCOMPARE(findText()->selectedText(), QStringLiteral("строка"));
        QVERIFY(!replaceText()->isVisible());
        // The layout is redone from the event loop, so the pane's new height has to be waited for.
        // The window keeps its size: the bar takes its room from the pane.
        QTRY_VERIFY(pane()->height() < paneHeight);
        QCOMPARE(w->size(), window);
        // QRect::bottom() is the last row inside the rectangle, top + height - 1, hence the + 1.
        QCOMPARE(bar()->geometry().bottom() + 1, w->centralWidget()->height());   // right above the status bar
        QVERIFY(inBar<QCheckBox>("MatchCase")->isVisible() && !inBar<QCheckBox>("MatchCase")->isChecked());

        // Escape: hidden, the pane has the focus and its height back.
        QTest::keyClick(findText(), Qt::Key_Escape);
        QVERIFY(!bar()->isVisible());
        QVERIFY(pane()->hasFocus());
        QTRY_COMPARE(pane()->height(), paneHeight);

        // A selection over two lines is not taken; Ctrl+H adds the replace row.
        pane()->selectAll();
        QTest::keyClick(pane(), Qt::Key_H, Qt::ControlModifier);
        // The selection covers two lines and is passed over, so the field still holds the word
        // from the first opening.
        QCOMPARE(findText()->text(), QStringLiteral("строка"));
        QVERIFY(replaceText()->isVisible());
        QVERIFY(findText()->hasFocus());
        QTest::mouseClick(inBar<QToolButton>("CloseFindBar"), Qt::LeftButton);
        QVERIFY(!bar()->isVisible());
        QVERIFY(pane()->hasFocus());
        QCOMPARE(w->size(), window);
    }

    void f3WithNothingToFindOpensTheBar()
    {
        setPage(QStringLiteral("abc"), 1);
        QTest::keyClick(pane(), Qt::Key_F3);
        QVERIFY(bar()->isVisible());
        QVERIFY(findText()->hasFocus());
        // With an empty field F3 only opens the bar; the caret stays at 1.
        QCOMPARE(selection(), qMakePair(1, 1));
        QTest::keyClick(findText(), Qt::Key_Escape);
        // Hidden with something to find, F3 finds it without the bar.
        findText()->setText(QStringLiteral("b"));
        QTest::keyClick(pane(), Qt::Key_F3);
        QVERIFY(!bar()->isVisible());
        QCOMPARE(selection(), qMakePair(1, 2));
        QCOMPARE(message(), QString());
        QTest::keyClick(pane(), Qt::Key_F3);
        // "b" occurs once. The second F3 starts after it at 2, finds nothing up to the end and
        // comes back to the same match from the top, which the message reports.
        QCOMPARE(message(), QStringLiteral("Поиск продолжен с начала"));
    }

    void controlsSayWhatTheyAre()
    {
        // Ctrl+H and not Ctrl+F, because the replacement field and its buttons must be visible as
        // well for the loop below.
        QTest::keyClick(pane(), Qt::Key_H, Qt::ControlModifier);
        const std::pair<const char *, const char *> named[] = {
            {"FindText", "Найти"}, {"ReplaceText", "Заменить на"}, {"MatchCase", "Учитывать регистр"},
            {"WholeWords", "Слова целиком"}, {"RegularExpression", "Регулярное выражение"},
            {"FindNext", "Далее"}, {"FindPrevious", "Назад"}, {"ReplaceOne", "Заменить"},
            {"ReplaceAll", "Заменить все"}, {"CloseFindBar", "Закрыть"}};
        for (const auto &[name, text] : named) {
            QWidget *control = inBar(name);
            QVERIFY2(control && control->isVisible(), name);
            QCOMPARE(control->accessibleName(), QString::fromUtf8(text));
            // Check boxes are QAbstractButtons too, so their visible texts are compared along with
            // the push buttons'. The close button is left out: only its accessible name is
            // checked. The & that marks a mnemonic is removed before comparing.
            if (auto *button = qobject_cast<QAbstractButton *>(control); button && qstrcmp(name, "CloseFindBar"))
                QCOMPARE(button->text().remove(u'&'), QString::fromUtf8(text));
        }
        // The fields' visible texts are their labels.
        for (QLineEdit *field : {findText(), replaceText()}) {
            const auto labels = bar()->findChildren<QLabel *>();
            // The buddy link is what ties a label to its field, for the mnemonic key and for
            // assistive tools, so a label with the right text but no buddy does not count.
            QVERIFY(std::any_of(labels.begin(), labels.end(), [&](QLabel *l) {
                return l->buddy() == field && l->text().remove(u'&') == field->accessibleName();
            }));
        }
    }

    void editCommandsActOnTheFocusedField()
    {
        setPage(QStringLiteral("страница"), 0);
        QTest::keyClick(pane(), Qt::Key_F, Qt::ControlModifier);
        type(findText(), QStringLiteral("слово"));
        QAction *cut = w->control<QAction>(QStringLiteral("EditCut1"));
        QAction *undo = w->control<QAction>(QStringLiteral("EditUndo1"));
        QAction *all = w->control<QAction>(QStringLiteral("EditSelectAll1"));
        // The pane has nothing to undo or cut; the field has.
        QVERIFY(undo->isEnabled());
        // Undo is enabled by the typing in the find field, while cut stays disabled until
        // something there is selected. Both show that the actions follow the focused field and not
        // the pane.
        QVERIFY(!cut->isEnabled());
        w->control<QAction>(QStringLiteral("N13"))->trigger();   // Правка > Выделить Все
        QCOMPARE(findText()->selectedText(), QStringLiteral("слово"));
        QVERIFY(!pane()->textCursor().hasSelection());
        QVERIFY(cut->isEnabled());
        w->control<QAction>(QStringLiteral("N11"))->trigger();   // Копировать
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("слово"));
        w->control<QToolButton>(QStringLiteral("ToolButton31"))->click();   // Вырезать
        QCOMPARE(findText()->text(), QString());
        // Cutting left the field empty, so there is nothing to select. The word is now on the
        // clipboard, and the two pastes below put it in twice.
        QVERIFY(!all->isEnabled());
        w->control<QToolButton>(QStringLiteral("ToolButton33"))->click();   // Вставить
        w->control<QToolButton>(QStringLiteral("ToolButton33"))->click();
        QCOMPARE(findText()->text(), QStringLiteral("словослово"));
        w->control<QToolButton>(QStringLiteral("ToolButton35"))->click();   // Отменить
        QCOMPARE(findText()->text(), QStringLiteral("слово"));
        QTest::keyClick(findText(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(findText()->text(), QStringLiteral("словослово"));
        QCOMPARE(pane()->toPlainText(), QStringLiteral("страница"));
        QVERIFY(!pane()->document()->isModified());

        // Back in the pane, the commands are the pane's again.
        QTest::keyClick(findText(), Qt::Key_Escape);
        QVERIFY(!undo->isEnabled());
        w->control<QAction>(QStringLiteral("N13"))->trigger();
        QCOMPARE(pane()->textCursor().selectedText(), QStringLiteral("страница"));
        // The whole page is selected at this point, so pasting replaces it with the word cut from
        // the find field earlier.
        w->control<QToolButton>(QStringLiteral("ToolButton33"))->click();
        QCOMPARE(pane()->toPlainText(), QStringLiteral("слово"));
    }

    void redoInThePane()
    {
        setPage(QString(), 0);
        QTest::keyClicks(pane(), QStringLiteral("ab"));
        QTest::keyClick(pane(), Qt::Key_Z, Qt::ControlModifier);
        // The two letters were typed one after the other and form one undo step, so a single
        // Ctrl+Z empties the page and a single redo brings both back.
        QCOMPARE(pane()->toPlainText(), QString());
        QTest::keyClick(pane(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(pane()->toPlainText(), QStringLiteral("ab"));
        // Qt's own redo key still works, once.
        QTest::keyClick(pane(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(pane(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(pane()->toPlainText(), QStringLiteral("ab"));
    }

    void goToLineOnAWrappedPage()
    {
        QStringList lines;
        for (int i = 1; i <= 60; ++i)
            lines << QStringLiteral("строка %1 ").arg(i) + QString(250, u'ж');
        setPage(lines.join(u'\n'), 0);
        // Guards the test's own premise: if the first line did not wrap, display rows and lines
        // would be the same and mixing them up would go unnoticed.
        QVERIFY(pane()->document()->firstBlock().layout()->lineCount() > 1);
        // The dialog runs for real; keys go to it once it is up.
        bool driven = false;
        // Queued before Ctrl+G is pressed, because that key press does not return until the dialog
        // is closed; the lambda runs in the dialog's own event loop. A failed check in here leaves
        // only the lambda, so driven is set last and tested outside.
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(qobject_cast<QDialog *>(QApplication::activeModalWidget()));
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            // Whatever fails below, the dialog does not stay up.
            const auto closeAfter = qScopeGuard([dialog] {
                // A dialog left open would keep the key press below from returning and hang the
                // test. After a normal Return it is already hidden and needs no reject.
                if (dialog->isVisible())
                    dialog->reject();
            });
            QCOMPARE(dialog->objectName(), QStringLiteral("GoToLine"));
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Перейти к строке"));
            QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("LineLabel"))->text(), QStringLiteral("Строка (1–60):"));
            auto *number = dialog->findChild<QSpinBox *>(QStringLiteral("LineNumber"));
            QCOMPARE(number->value(), 1);
            QTRY_VERIFY(number->hasFocus());
            QTest::keyClick(number, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(number, QStringLiteral("30"));
            QTest::keyClick(number, Qt::Key_Return);
            driven = true;
        });
        QTest::keyClick(pane(), Qt::Key_G, Qt::ControlModifier);
        QVERIFY(driven);
        const QTextCursor caret = pane()->textCursor();
        QCOMPARE(caret.blockNumber(), 29);
        QCOMPARE(caret.positionInBlock(), 0);
        QVERIFY(!caret.hasSelection());
        QCOMPARE(w->focusWidget(), static_cast<QWidget *>(pane()));   // the window's focus when active again
        // In the middle of the pane, give or take a line.
        const int middle = pane()->viewport()->height() / 2;
        // The tolerance is one line height, since the pane may only be able to scroll by whole
        // rows.
        QVERIFY2(qAbs(pane()->cursorRect().center().y() - middle) <= pane()->fontMetrics().height(),
                 qPrintable(QString::number(pane()->cursorRect().center().y())));
        // The caret panel shows where the caret now is (its display line,
        // wrapped rows counted), as a key pressed there would.
        const QString shown = w->panelText(2);
        QVERIFY(shown != QStringLiteral("0 : 0"));
        // Shift alone moves no caret but is still a key press in the pane, so the panel's text
        // must be the same before and after it.
        QTest::keyClick(pane(), Qt::Key_Shift);
        QCOMPARE(w->panelText(2), shown);

        // Отмена leaves the caret where it is.
        w->activateWindow();
        // The first dialog took the activation away. The window must be active again before
        // Ctrl+G, or the shortcut may not be handled.
        QVERIFY(QTest::qWaitForWindowActive(w));
        ModalScript script;
        // The answer is set up before the key press for the same reason as above: the press
        // returns only once the dialog has been closed.
        script.then(pressButton(QStringLiteral("Отмена")));
        QTest::keyClick(pane(), Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(script.shown(), QStringList{QStringLiteral("Перейти к строке")});
        QCOMPARE(pane()->textCursor().blockNumber(), 29);
    }
};

// The moc include has to stay below the class: the class has Q_OBJECT and is defined in this .cpp,
// so its generated code must be compiled here.
QTEST_MAIN(TestFindBar)
#include "tst_findbar.moc"
