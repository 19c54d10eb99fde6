// "Проверить страницу" in the window: Shift+F5 lists the page's messages
// under the pane without touching the page, Enter takes the caret there,
// and Escape closes the list.

#include "app/mainwindow.h"
#include "editor/editorpane.h"
#include "pagecheck/checklist.h"
#include "support/testsupport.h"

#include <QListWidget>
#include <QtTest>

using namespace testsupport;

class TestCheckWindow : public ProgramTest {
    Q_OBJECT

private Q_SLOTS:
    void shiftF5()
    {
        const QByteArray bytes = "<!DOCTYPE html>\r\n<title>\xD1\xF2\xF0</title>\r\n<body>\r\n<p>\xB8 <img src=a.png></p>\r\n</body>\r\n";
        m_dir->write(QStringLiteral("page.html"), bytes);
        ModalScript answers;
        answers.then(chooseFile(m_dir->file(QStringLiteral("page.html"))));
        w->control<QAction>(QStringLiteral("Action1"))->trigger();
        QVERIFY(waitForOpen());
        const QString before = w->RichEdit1->toPlainText();

        CheckList *list = w->checkList();
        QVERIFY(!list->isVisible());
        QSignalSpy finished(list, &CheckList::finished);
        QTest::keyClick(w->RichEdit1, Qt::Key_F5, Qt::ShiftModifier);
        QVERIFY(list->isVisible());
        QVERIFY(finished.wait(60000));
        QCOMPARE(list->lines(), QStringList{QStringLiteral("Строка 4, столбец 6: у <img> нет атрибута «alt»")});
        // F4 from the pane: the caret at the picture.
        QTest::keyClick(w->RichEdit1, Qt::Key_F4);
        QCOMPARE(w->RichEdit1->textCursor().blockNumber(), 3);
        QCOMPARE(w->RichEdit1->textCursor().positionInBlock(), 5);
        QVERIFY(w->RichEdit1->hasFocus());
        // The page, its file and its state as they were.
        QCOMPARE(w->RichEdit1->toPlainText(), before);
        QVERIFY(!w->RichEdit1->document()->isModified());
        QCOMPARE(m_dir->read(QStringLiteral("page.html")), bytes);

        list->list()->setFocus();
        QTest::keyClick(list->list(), Qt::Key_Escape);
        QVERIFY(!list->isVisible());
        QVERIFY(w->RichEdit1->hasFocus());
    }
};

QTEST_MAIN(TestCheckWindow)
#include "tst_checkwindow.moc"
