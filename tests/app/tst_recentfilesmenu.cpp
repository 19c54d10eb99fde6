// "Файл › Последние файлы": pages opened and saved are listed newest
// first, a choice opens the page as Open does (the unsaved-changes
// question first), and a page that is gone leaves the list with a message.
#include "app/mainwindow.h"
#include "editor/editorpane.h"
#include "platform/recentfiles.h"
#include "platform/statepaths.h"
#include "support/testsupport.h"

#include <QAction>
#include <QMenu>
#include <QtTest>

using namespace testsupport;

// Drives the recent-files submenu of a running main window and compares its items with pages that
// were opened, saved or put straight into the stored list. The helpers announce the File menu
// before touching the submenu, so tests see and trigger what a user would, with index 0 as the
// newest page. init() clears the stored list before each test. Where a dialog is expected, a
// ModalScript holding the answer is set up before the action that raises it.
class TestRecentFilesMenu : public ProgramTest {
    Q_OBJECT

    QMenu *fileMenu() { return w->control<QMenu>(QStringLiteral("N1")); }
    QMenu *recentMenu() { return w->control<QMenu>(QStringLiteral("recentFiles")); }

    // The items as the File menu shows them when it opens.
    QStringList items()
    {
        // No menu is really opened here, so the signal is emitted by hand; pages added through
        // recentfiles::add are expected in the items read after it.
        emit fileMenu()->aboutToShow();
        QStringList texts;
        for (QAction *item : recentMenu()->actions())
            texts << item->text();
        return texts;
    }

    void choose(int index)
    {
        // at() has no fallback for a bad index, so the list must already hold more than index
        // entries.
        emit fileMenu()->aboutToShow();
        recentMenu()->actions().at(index)->trigger();
    }

    void openThroughDialog(const QString &path)
    {
        // The answer is queued first because trigger() runs the command at once. A failed check in
        // here returns from this helper only, not from the calling test.
        ModalScript answers;
        answers.then(chooseFile(path));
        w->control<QAction>(QStringLiteral("Action1"))->trigger();
        QVERIFY(waitForOpen());
    }

private slots:
    void init()
    {
        // Removal comes before start() so that pages listed by one test cannot appear in the next;
        // a file that does not exist is no error.
        QFile::remove(statepaths::folder() + QStringLiteral("/recent"));
        start();
    }

    void openedAndSavedPagesNewestFirst()
    {
        QVERIFY(items().isEmpty());
        QVERIFY(!recentMenu()->isEnabled());
        m_dir->write(QStringLiteral("a.html"), "a\r\n");
        m_dir->write(QStringLiteral("b.html"), "b\r\n");
        openThroughDialog(m_dir->file(QStringLiteral("a.html")));
        openThroughDialog(m_dir->file(QStringLiteral("b.html")));
        {
            // The script is scoped to the save alone. The test never writes c.html itself: saving
            // under that name is what lists it.
            ModalScript answers;
            answers.then(chooseFile(m_dir->file(QStringLiteral("c.html"))));
            w->control<QAction>(QStringLiteral("savepage"))->trigger();
        }
        QCOMPARE(items(), (QStringList{QStringLiteral("c.html  (%1)").arg(m_dir->path()),
                                       QStringLiteral("b.html  (%1)").arg(m_dir->path()),
                                       QStringLiteral("a.html  (%1)").arg(m_dir->path())}));
        QVERIFY(recentMenu()->isEnabled());
    }

    void choiceOpensThePageAfterTheQuestion()
    {
        m_dir->write(QStringLiteral("page.html"), "<p>saved</p>\r\n");
        // Added without being opened, so the page is item 0 while the pane holds something else.
        recentfiles::add(m_dir->file(QStringLiteral("page.html")));
        w->RichEdit1->setPlainText(QStringLiteral("unsaved"));
        // Set after the text, so the question comes up whatever state setPlainText leaves the flag
        // in.
        w->RichEdit1->document()->setModified(true);
        {
            ModalScript answers;
            answers.then(pressButton(QStringLiteral("Не сохранять")));
            choose(0);
            QCOMPARE(answers.shown(), QStringList{QStringLiteral("Тарм | Документ изменен. Сохранить изменения?")});
        }
        // The page may arrive after trigger() has returned, so the pane is compared only after
        // this wait.
        QVERIFY(waitForOpen());
        QCOMPARE(w->RichEdit1->toPlainText(), QStringLiteral("<p>saved</p>"));
        QCOMPARE(w->currentFileName(), m_dir->file(QStringLiteral("page.html")));

        // Cancel at the question leaves the page as it was.
        recentfiles::add(m_dir->file(QStringLiteral("other.html")));
        m_dir->write(QStringLiteral("other.html"), "other\r\n");
        w->RichEdit1->setPlainText(QStringLiteral("kept"));
        w->RichEdit1->document()->setModified(true);
        ModalScript answers;
        answers.then(pressButton(QStringLiteral("Отмена")));
        choose(0);
        QCOMPARE(w->RichEdit1->toPlainText(), QStringLiteral("kept"));
        QCOMPARE(w->currentFileName(), m_dir->file(QStringLiteral("page.html")));
    }

    void vanishedPageLeavesTheList()
    {
        const QString gone = m_dir->file(QStringLiteral("gone.html"));
        // This test does not create stays.html either, which shows that only the chosen page is
        // dropped, not every page absent from the disk.
        recentfiles::add(m_dir->file(QStringLiteral("stays.html")));
        // Added last, which makes it item 0 for choose().
        recentfiles::add(gone);
        w->RichEdit1->setPlainText(QStringLiteral("untouched"));
        w->RichEdit1->document()->setModified(false);
        ModalScript answers;
        answers.then(pressButton(QStringLiteral("OK")));
        choose(0);
        QCOMPARE(answers.shown(),
                 QStringList{QStringLiteral("Тарм | Файл %1 не найден. Он убран из списка последних файлов.").arg(gone)});
        QCOMPARE(w->RichEdit1->toPlainText(), QStringLiteral("untouched"));
        QCOMPARE(recentfiles::read(), QStringList{m_dir->file(QStringLiteral("stays.html"))});
        QCOMPARE(items(), QStringList{QStringLiteral("stays.html  (%1)").arg(m_dir->path())});
    }
};

QTEST_MAIN(TestRecentFilesMenu)
#include "tst_recentfilesmenu.moc"
