// Find, replace and go to line on a page whose long lines are held as
// several blocks: a join is no line end and no character to any of them.
// Pages are written with ¦ where a line's blocks meet; a position in such
// a string is the document's position (¦ stands for the block separator).

#include "findbartest.h"
#include "editor/pagetext/pagetext.h"
#include "find/documenttext.h"
#include "support/joinedpage.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QtTest>

using namespace testsupport;

class TestFindJoins : public FindBarTest {
    Q_OBJECT

    void setPage(const QString &joined, int caret = 0)
    {
        setJoinedText(*pane()->document(), joined);
        QCOMPARE(joinedText(*pane()->document()), joined);
        pane()->document()->setModified(false);
        QTextCursor c(pane()->document());
        c.setPosition(caret);
        pane()->setTextCursor(c);
    }
    // Ctrl+H, the options set (c: match case, w: whole words, r:
    // expression), what to find and what to replace it with typed.
    void fillBar(const QString &pattern, const QString &options, const QString &replacement = QString())
    {
        typeToFind(pattern, true, options);
        QTest::keyClick(replaceText(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(replaceText(), Qt::Key_Delete);
        type(replaceText(), replacement);
    }

private Q_SLOTS:
    void theTextSearchedHasNoJoins()
    {
        setPage(QStringLiteral("ab¦cd\nef¦¦g¦h"));
        const textsearch::DocumentText text(*pane()->document());
        QCOMPARE(text.text(), QStringLiteral("abcd\nefgh"));
        // Both sides of a join are one offset; back, a start goes after
        // the joins there and an end before them.
        const struct {
            int position, offset, start, end;
        } cases[] = {{0, 0, 0, 0}, {2, 2, 3, 2}, {3, 2, 3, 2}, {5, 4, 5, 5}, {8, 7, 10, 8},
                     {9, 7, 10, 8}, {10, 7, 10, 8}, {12, 8, 12, 11}, {13, 9, 13, 13}};
        for (const auto &c : cases) {
            QCOMPARE(text.toText(c.position), c.offset);
            QCOMPARE(text.startPosition(c.offset), c.start);
            QCOMPARE(text.endPosition(c.offset), c.end);
        }
        // A page opened with a long line: its pieces' separators lie in the
        // buffer in place, and are read as nothing.
        const QString line = QStringLiteral("<p>слово</p>").repeated(3000) + QStringLiteral("\nконец");
        pagetext::fill(*pane()->document(), line);
        QVERIFY(pane()->document()->blockCount() > 3);
        const textsearch::DocumentText opened(*pane()->document());
        QCOMPARE(opened.text(), line);
        const int last = pane()->document()->lastBlock().position();
        QCOMPARE(opened.toText(last), line.indexOf(u'\n') + 1);
        QCOMPARE(opened.startPosition(line.indexOf(u'\n') + 1), last);
        // A page without joins is still read in place.
        setPage(QStringLiteral("ab\ncd"));
        const textsearch::DocumentText plain(*pane()->document());
        QVERIFY(!plain.isCopy());
        QCOMPARE(plain.toText(4), 4);
    }

    // F3 after F3 reads the text kept from the first search, joins and
    // all, until the page changes.
    void findAgainAcrossJoins()
    {
        setPage(QStringLiteral("ab¦c abc a¦bc"));
        typeToFind(QStringLiteral("abc"));
        QTest::keyClick(findText(), Qt::Key_Return);
        QCOMPARE(selection(), qMakePair(0, 4));
        const QPair<int, int> next[] = {{5, 8}, {9, 13}, {0, 4}};
        for (const auto &expected : next) {
            QTest::keyClick(pane(), Qt::Key_F3);
            QCOMPARE(selection(), expected);
        }
        QCOMPARE(message(), QStringLiteral("Поиск продолжен с начала"));
        // A join made afterwards is read at the next search.
        QTextCursor c(pane()->document());
        c.setPosition(6);
        pagetext::standingAside(pane()->document(), [&] {
            c.beginEditBlock();
            c.insertBlock();
            pagetext::setMark(c.block(), true);
            c.endEditBlock();
        });
        QCOMPARE(joinedText(*pane()->document()), QStringLiteral("ab¦c a¦bc a¦bc"));
        QTest::keyClick(pane(), Qt::Key_F3);
        QCOMPARE(selection(), qMakePair(5, 9));
    }

    void aSelectionAcrossAJoinIsWhatToFind()
    {
        setPage(QStringLiteral("первая стр¦ока\nвторая"));
        QTextCursor c = pane()->textCursor();
        c.setPosition(7);
        c.setPosition(14, QTextCursor::KeepAnchor);
        pane()->setTextCursor(c);
        QTest::keyClick(pane(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(findText()->text(), QStringLiteral("строка"));
        QTest::keyClick(findText(), Qt::Key_Escape);
        // Across the line end it is not.
        c.setPosition(16, QTextCursor::KeepAnchor);
        pane()->setTextCursor(c);
        QTest::keyClick(pane(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(findText()->text(), QStringLiteral("строка"));
    }

    void replaceOneAcrossAJoin()
    {
        setPage(QStringLiteral("кот ко¦т кот¦ кот"));
        fillBar(QStringLiteral("кот"), QString(), QStringLiteral("пёс"));
        QTest::keyClick(replaceText(), Qt::Key_Return);   // finds the first
        QCOMPARE(selection(), qMakePair(0, 3));
        QTest::keyClick(replaceText(), Qt::Key_Return);
        QCOMPARE(joinedText(*pane()->document()), QStringLiteral("пёс ко¦т кот¦ кот"));
        QCOMPARE(selection(), qMakePair(4, 8));
        QTest::keyClick(replaceText(), Qt::Key_Return);
        QCOMPARE(joinedText(*pane()->document()), QStringLiteral("пёс пёс кот¦ кот"));
        QCOMPARE(selection(), qMakePair(8, 11));
        QTest::keyClick(replaceText(), Qt::Key_Return);
        QCOMPARE(joinedText(*pane()->document()), QStringLiteral("пёс пёс пёс¦ кот"));
        // Each replacement one undo step, the join back with its text.
        QTest::keyClick(pane(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(pane(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(joinedText(*pane()->document()), QStringLiteral("пёс ко¦т кот¦ кот"));
    }

    // A page opened with a line long enough to be held in pieces: a word
    // the first cut falls in is found whole, Ctrl+G counts the file's
    // lines, and a screen reader reads the file's text. Nothing a piece
    // would rather end after (a blank, a bracket) comes before the word,
    // so the cut falls inside it.
    void anOpenedLongLine()
    {
        const QByteArray line = QByteArray(4092, 'x') + "=CROSSING=" + QByteArray(40000, 'y');
        m_dir->write(QStringLiteral("long.html"), line + "\r\nend\r\n");
        ModalScript answers;
        answers.then(chooseFile(m_dir->file(QStringLiteral("long.html"))));
        w->control<QAction>(QStringLiteral("Action1"))->trigger();
        QTRY_VERIFY(!w->isOpening());
        QTextDocument *doc = pane()->document();
        QVERIFY(pagetext::continuesLine(doc->findBlock(4100)));
        QCOMPARE(doc->findBlock(4093).position(), 0);

        typeToFind(QStringLiteral("crossing"), false, QStringLiteral("w"));
        QTest::keyClick(findText(), Qt::Key_Return);
        const QTextCursor found = pane()->textCursor();
        QCOMPARE(pagetext::textBetween(*doc, found.selectionStart(), found.selectionEnd()), QStringLiteral("CROSSING"));
        QCOMPARE(found.selectionEnd() - found.selectionStart(), 9);   // the join inside

        QAccessibleTextInterface *reader = QAccessible::queryAccessibleInterface(pane())->textInterface();
        QCOMPARE(reader->characterCount(), int(line.size()) + 4);
        int start = -1, end = -1;
        QCOMPARE(reader->textAtOffset(4095, QAccessible::WordBoundary, &start, &end), QStringLiteral("CROSSING"));
        QCOMPARE(qMakePair(start, end), qMakePair(4093, 4101));
        // The file's last line break ends its last line: no empty line after.
        QCOMPARE(reader->text(0, reader->characterCount()), QString::fromLatin1(line) + QStringLiteral("\nend"));

        ModalScript lines;
        lines.then([](QDialog &dialog) {
            return dialog.findChild<QLabel *>(QStringLiteral("LineLabel"))->text() == QStringLiteral("Строка (1–2):")
                ? int(QDialog::Rejected) : int(QDialog::Accepted);
        });
        pane()->setFocus();
        QTest::keyClick(pane(), Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(lines.pending(), 0);
        QCOMPARE(selection(), qMakePair(found.selectionStart(), found.selectionEnd()));   // rejected: left as it was
    }

    void goToLineCountsFileLines()
    {
        // Five blocks, three lines of the file.
        setPage(QStringLiteral("a\nb¦c¦d\ne"), 4);
        QCOMPARE(pane()->textCursor().blockNumber(), 2);
        ModalScript script;
        script.then([](QDialog &dialog) {
            if (dialog.findChild<QLabel *>(QStringLiteral("LineLabel"))->text() != QStringLiteral("Строка (1–3):"))
                return int(QDialog::Rejected);
            auto *number = dialog.findChild<QSpinBox *>(QStringLiteral("LineNumber"));
            if (number->value() != 2 || number->maximum() != 3)
                return int(QDialog::Rejected);
            number->setValue(3);
            return int(QDialog::Accepted);
        });
        QTest::keyClick(pane(), Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(script.pending(), 0);
        QCOMPARE(pane()->textCursor().position(), 8);
        QCOMPARE(pane()->textCursor().block().text(), QStringLiteral("e"));
        // Line 2 is its first block, not the second one.
        script.then([](QDialog &dialog) {
            dialog.findChild<QSpinBox *>(QStringLiteral("LineNumber"))->setValue(2);
            return int(QDialog::Accepted);
        });
        QTest::keyClick(pane(), Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(pane()->textCursor().position(), 2);
    }
};

QTEST_MAIN(TestFindJoins)
#include "tst_findjoins.moc"
