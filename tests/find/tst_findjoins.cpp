// Find, replace and go to line on a page whose long lines are held as
// several blocks: a join is no line end and no character to any of them.
// Pages are written with ¦ where a line's blocks meet; a position in such
// a string is the document's position (¦ stands for the block separator).

#include "app/mainwindow.h"
#include "editor/editorpane.h"
#include "editor/linejoins.h"
#include "find/documenttext.h"
#include "find/findbar.h"
#include "support/joinedpage.h"
#include "support/testsupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QtTest>

using namespace testsupport;

class TestFindJoins : public ProgramTest {
    Q_OBJECT

    EditorPane *pane() const { return w->RichEdit1; }
    FindBar *bar() const { return w->findChild<FindBar *>(); }
    template <class T = QWidget> T *inBar(const char *name) const
    {
        return bar()->findChild<T *>(QLatin1String(name));
    }
    QLineEdit *findText() const { return inBar<QLineEdit>("FindText"); }
    QLineEdit *replaceText() const { return inBar<QLineEdit>("ReplaceText"); }

    void setPage(const QString &joined, int caret = 0)
    {
        setJoinedText(*pane()->document(), joined);
        QCOMPARE(joinedText(*pane()->document()), joined);
        pane()->document()->setModified(false);
        QTextCursor c(pane()->document());
        c.setPosition(caret);
        pane()->setTextCursor(c);
    }
    QPair<int, int> selection() const
    {
        const QTextCursor c = pane()->textCursor();
        return {c.selectionStart(), c.selectionEnd()};
    }
    void check(const char *name, bool on)
    {
        auto *box = inBar<QCheckBox>(name);
        if (box->isChecked() != on)
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        QCOMPARE(box->isChecked(), on);
    }
    // Ctrl+H in the pane, the options set (c: match case, w: whole words,
    // r: expression), the fields emptied and typed in.
    void fillBar(const QString &pattern, const QString &options, const QString &replacement = QString())
    {
        pane()->setFocus();
        QTest::keyClick(pane(), Qt::Key_H, Qt::ControlModifier);
        check("MatchCase", options.contains(u'c'));
        check("WholeWords", options.contains(u'w'));
        check("RegularExpression", options.contains(u'r'));
        for (QLineEdit *field : {findText(), replaceText()}) {
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_Delete);
        }
        type(findText(), pattern);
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
        // A page without joins is still read in place.
        setPage(QStringLiteral("ab\ncd"));
        const textsearch::DocumentText plain(*pane()->document());
        QVERIFY(!plain.isCopy());
        QCOMPARE(plain.toText(4), 4);
    }

    void findAcrossJoins_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("options");
        QTest::addColumn<bool>("backward");
        QTest::addColumn<int>("start");   // -1: not found
        QTest::addColumn<int>("end");

        QTest::newRow("plain, matching case") << "one tw¦o three" << 0 << "two" << "c" << false << 4 << 8;
        QTest::newRow("plain, any case") << QStringLiteral("ОДИН ДВ¦А") << 0 << QStringLiteral("два") << "" << false
                                         << 5 << 9;
        QTest::newRow("over two joins") << "xa¦b¦cx" << 0 << "abc" << "" << false << 1 << 6;
        QTest::newRow("starting on a join: after it") << "ab¦cd" << 0 << "cd" << "" << false << 3 << 5;
        QTest::newRow("ending on a join: before it") << "ab¦cd" << 0 << "ab" << "" << false << 0 << 2;
        QTest::newRow("from either side of a join") << "ab¦ab" << 2 << "ab" << "" << false << 3 << 5;
        QTest::newRow("whole word across a join") << QStringLiteral("подруга дру¦г.") << 0 << QStringLiteral("друг")
                                                  << "w" << false << 8 << 13;
        QTest::newRow("a join is no word boundary") << QStringLiteral("дру¦гой друг") << 0 << QStringLiteral("друг")
                                                    << "w" << false << 8 << 12;
        QTest::newRow("expression across a join") << "a1¦2 b" << 0 << "\\d{2}" << "r" << false << 1 << 4;
        QTest::newRow("\\n is no join") << "ab¦cd\nef" << 0 << "b\\nc" << "r" << false << -1 << -1;
        QTest::newRow("\\n is a line end") << "ab¦cd\nef" << 0 << "d\\ne" << "r" << false << 4 << 7;
        QTest::newRow("^ is no join") << "xa¦ab" << 0 << "^a" << "r" << false << -1 << -1;
        QTest::newRow("$ is no join") << "ab¦ab" << 0 << "b$" << "r" << false << 4 << 5;
        QTest::newRow("\\s stays in its line, joins or not") << "a¦b\nc d" << 0 << "b\\s+c" << "r" << false << -1
                                                             << -1;
        QTest::newRow("backward across a join") << "two tw¦o" << 8 << "two" << "" << true << 4 << 8;
        QTest::newRow("backward by expression") << "t1 t¦2 x" << 8 << "t\\d" << "r" << true << 3 << 6;
        QTest::newRow("backward from the start of a block") << "ab¦ab" << 3 << "ab" << "" << true << 0 << 2;
    }
    void findAcrossJoins()
    {
        QFETCH(QString, page);
        QFETCH(int, caret);
        QFETCH(QString, pattern);
        QFETCH(QString, options);
        QFETCH(bool, backward);
        QFETCH(int, start);
        QFETCH(int, end);

        setPage(page, caret);
        fillBar(pattern, options);
        QTest::keyClick(findText(), Qt::Key_Return, backward ? Qt::ShiftModifier : Qt::NoModifier);
        if (start < 0) {
            QCOMPARE(selection(), qMakePair(caret, caret));
            QCOMPARE(w->panelText(0), QStringLiteral("Не найдено"));
        } else {
            QCOMPARE(selection(), qMakePair(start, end));
            QCOMPARE(w->panelText(0), QString());
        }
        QCOMPARE(joinedText(*pane()->document()), page);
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

    void replaceAllAcrossJoins_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("count");
        QTest::newRow("inside a continued block") << "aaa¦bxbx" << "x" << "" << "yy" << "aaa¦byybyy" << 2;
        QTest::newRow("over a join, which goes") << "ab¦cd" << "bc" << "" << "X" << "aXd" << 1;
        QTest::newRow("the joins after stay") << "ab¦cd¦ef" << "bc" << "" << "X" << "aXd¦ef" << 1;
        QTest::newRow("from a line's start over its join") << "ab¦cd\nab¦cd" << "abc" << "" << "" << "d\nd" << 2;
        QTest::newRow("from a continued block over the next join") << "ab¦cd¦ef" << "de" << "" << "Z" << "ab¦cZf"
                                                                    << 1;
        QTest::newRow("a line end taken into a line") << "x\nab¦cd" << "x\\na" << "r" << "Q" << "Qb¦cd" << 1;
        QTest::newRow("a line end put into a continued block") << "p¦qx\nz" << "(\\n)z" << "r" << "\\1\\1z"
                                                                << "p¦qx\n\nz" << 1;
        QTest::newRow("a line end put before a join") << "x\nab¦cd" << "(x\\n)a" << "r" << "\\1\\1" << "x\nx\nb¦cd"
                                                      << 1;
        QTest::newRow("whole words over joins") << QStringLiteral("кот ко¦т ко¦тик") << QStringLiteral("кот") << "w"
                                                << QStringLiteral("пёс") << QStringLiteral("пёс пёс ко¦тик") << 2;
    }
    void replaceAllAcrossJoins()
    {
        QFETCH(QString, page);
        QFETCH(QString, pattern);
        QFETCH(QString, options);
        QFETCH(QString, replacement);
        QFETCH(QString, expected);
        QFETCH(int, count);

        setPage(page);
        fillBar(pattern, options, replacement);
        inBar<QPushButton>("ReplaceAll")->click();
        QCOMPARE(joinedText(*pane()->document()), expected);
        QCOMPARE(w->panelText(0), QStringLiteral("Заменено: %1").arg(count));
        // One undo step brings the page back, joins and all.
        pane()->setFocus();
        w->control<QAction>(QStringLiteral("EditUndo1"))->trigger();
        QCOMPARE(joinedText(*pane()->document()), page);
        QVERIFY(!pane()->document()->isUndoAvailable());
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
