// The program's windows under a real window manager (openbox on Xvfb): a
// minimised dialog comes back when its command is given again, and after a
// file dialog the main window is active with the keyboard in its pane.

#include "actions/scriptactionsdialog.h"
#include "app/aboutbox.h"
#include "app/mainwindow.h"
#include "editor/editorpane.h"
#include "metadata/metadatadialog.h"
#include "stylesheet/stylesheetdialog.h"
#include "support/testsupport.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

using namespace testsupport;

namespace {

// Alt and a letter as the Russian layout gives it: the key is the capital
// letter's code, the text the small letter (QTest's own clicks take Latin
// keys only).
void altLetter(QWidget *target, Qt::Key capital)
{
    const QString text = QString(QChar(char16_t(capital))).toLower();
    QTest::sendKeyEvent(QTest::Press, target, capital, text, Qt::AltModifier);
    QTest::sendKeyEvent(QTest::Release, target, capital, text, Qt::AltModifier);
}

} // namespace

class TestWindowsX11 : public ProgramTest {
    Q_OBJECT
private Q_SLOTS:
    void minimisedDialogComesBack_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("key");
        QTest::newRow("metadata, F7") << "Form2" << int(Qt::Key_F7);
        QTest::newRow("style sheet, F8") << "Form4" << int(Qt::Key_F8);
        QTest::newRow("actions, F9") << "Form5" << int(Qt::Key_F9);
        QTest::newRow("about, its menu item") << "Form6" << 0;
    }
    void minimisedDialogComesBack()
    {
        QFETCH(QString, window);
        QFETCH(int, key);
        QWidget *dialog = nullptr;
        for (QWidget *top : {static_cast<QWidget *>(w->metadataDialog()), static_cast<QWidget *>(w->styleSheetDialog()),
                             static_cast<QWidget *>(w->scriptActionsDialog()), static_cast<QWidget *>(w->aboutBox())})
            if (top->objectName() == window)
                dialog = top;
        QVERIFY(dialog);
        auto give = [&] {
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w));
            if (key)
                QTest::keyClick(w, Qt::Key(key));
            else
                w->control<QAction>(QStringLiteral("N66"))->trigger();
        };
        give();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        dialog->showMinimized();
        QTRY_VERIFY(dialog->isMinimized());
        give();
        QTRY_VERIFY(!dialog->isMinimized());
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QVERIFY(dialog->isVisible());
    }

    // The name taken from the file dialog's completer with Enter on its
    // list, then the dialog accepted: the keys typed next all reach the pane.
    void keyboardBackInThePaneAfterOpen()
    {
        m_dir->write(QStringLiteral("page-one.html"), "one\r\n");
        w->openDialog()->setDirectory(m_dir->path());
        w->openDialog()->selectNameFilter(QStringLiteral("Any File (*.*)"));
        bool completed = false;
        whenModalAppears([&](QWidget *dialog) {
            // Whatever goes wrong, the dialog goes: the test must not wait
            // for it for ever.
            auto close = qScopeGuard([&] {
                if (dialog->isVisible())
                    static_cast<QDialog *>(dialog)->reject();
            });
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(edit);
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            // The completer offers what the dialog's model has read of the
            // folder, which it reads on a thread of its own.
            auto *list = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView"));
            QVERIFY(list);
            QTRY_VERIFY(list->model()->rowCount(list->rootIndex()) > 0);
            edit->setFocus();
            edit->clear();
            QTest::keyClicks(edit, QStringLiteral("page-o"));
            QAbstractItemView *popup = edit->completer() ? edit->completer()->popup() : nullptr;
            QVERIFY(popup);
            QTRY_VERIFY(popup->isVisible());
            QTest::keyClick(popup, Qt::Key_Down);
            QTest::keyClick(popup, Qt::Key_Return);
            completed = edit->text() == QStringLiteral("page-one.html");
            // Enter again, to whatever has the keyboard now (the list may
            // show again for the completed name), until the dialog accepts.
            for (int i = 0; i < 3 && dialog->isVisible(); ++i) {
                QWidget *target = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : edit;
                QTest::keyClick(target, Qt::Key_Return);
            }
        });
        w->control<QAction>(QStringLiteral("Action1"))->trigger();
        QVERIFY(completed);
        QCOMPARE(w->currentFileName(), m_dir->file(QStringLiteral("page-one.html")));
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(w));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->RichEdit1));
        w->RichEdit1->moveCursor(QTextCursor::End);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("QWE"));
        QCOMPARE(w->RichEdit1->toPlainText(), QStringLiteral("oneQWE"));
    }

    // A click on a menu's title and Escape leave the menu bar with the
    // focus, its title lit: the window's keys still work there, Ctrl+S as
    // well as Ctrl+N, and after the Save dialog the keyboard is back in
    // the pane. The same after a Save dialog started from the About box.
    void saveKeyFromTheMenuBar_data()
    {
        QTest::addColumn<bool>("fromAboutBox");
        QTest::newRow("main window") << false;
        QTest::newRow("about box on top") << true;
    }
    void saveKeyFromTheMenuBar()
    {
        QFETCH(bool, fromAboutBox);
        QVERIFY(QTest::qWaitForWindowActive(w));
        QMenuBar *bar = w->menuBar();
        auto *file = w->control<QMenu>(QStringLiteral("N1"));
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
        QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget *>(file));
        QTest::keyClick(file, Qt::Key_Escape);
        QTRY_COMPARE(QApplication::activePopupWidget(), nullptr);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(bar));
        QWidget *target = bar;
        if (fromAboutBox) {
            w->control<QAction>(QStringLiteral("N66"))->trigger();
            QVERIFY(QTest::qWaitForWindowActive(w->aboutBox()));
            target = QApplication::focusWidget() ? QApplication::focusWidget() : w->aboutBox();
        }
        QString shown;
        whenModalAppears([&](QWidget *dialog) {
            auto close = qScopeGuard([&] {
                if (dialog->isVisible())
                    static_cast<QDialog *>(dialog)->reject();
            });
            shown = dialog->objectName();
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(shown, QStringLiteral("SaveDialog"));
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(w));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->RichEdit1));
        w->RichEdit1->moveCursor(QTextCursor::End);
        const QString before = w->RichEdit1->toPlainText();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("QWE"));
        QCOMPARE(w->RichEdit1->toPlainText(), before + QStringLiteral("QWE"));
    }

    // F10 opens the first menu; Alt and a menu's letter, typed in the
    // Russian layout, open that menu. The letters of the menu bar and the
    // find bar differ from each other.
    void menusFromTheKeyboard()
    {
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w->RichEdit1, Qt::Key_F10);
        QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget *>(w->control<QMenu>(QStringLiteral("N1"))));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->RichEdit1));

        w->control<QAction>(QStringLiteral("ReplaceKey"))->trigger();
        QStringList letters;
        for (QAction *title : w->menuBar()->actions())
            letters << QKeySequence::mnemonic(title->text()).toString();
        for (QWidget *control : w->findChild<QWidget *>(QStringLiteral("FindBar"))->findChildren<QWidget *>()) {
            const QString text = control->property("text").toString();
            if (text.contains(u'&'))
                letters << QKeySequence::mnemonic(text).toString();
        }
        QCOMPARE(letters.size(), 9 + 9);
        QCOMPARE(QSet<QString>(letters.begin(), letters.end()).size(), letters.size());
        QVERIFY(!letters.contains(QString()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

        for (QAction *title : w->menuBar()->actions()) {
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->RichEdit1));
            altLetter(w->RichEdit1, QKeySequence::mnemonic(title->text())[0].key());
            QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget *>(title->menu()));
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
    }

    // The search commands and Redo from their menus, by the keyboard alone.
    void searchAndRedoFromTheMenus()
    {
        QVERIFY(QTest::qWaitForWindowActive(w));
        EditorPane *pane = w->RichEdit1;
        pane->selectAll();
        QTest::keyClicks(pane, QStringLiteral("one two one"));
        auto *redo = w->control<QAction>(QStringLiteral("EditRedo"));
        QVERIFY(!redo->isEnabled());
        QTest::keyClick(pane, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(redo->isEnabled());
        const QString undone = pane->toPlainText();
        // Правка, then Enter.
        altLetter(pane, Qt::Key(0x041F));
        QTRY_VERIFY(QApplication::activePopupWidget());
        // Undo has nothing left and nothing is selected or on the
        // clipboard: the first item the menu lights is Redo.
        QCOMPARE(static_cast<QMenu *>(QApplication::activePopupWidget())->activeAction(), redo);
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
        QTRY_VERIFY(pane->toPlainText() != undone);
        QCOMPARE(pane->toPlainText(), QStringLiteral("one two one"));
        QVERIFY(!redo->isEnabled());

        // Поиск: "Найти..." first, then Alt+Л ("Далее") in the bar, twice.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(pane));
        pane->moveCursor(QTextCursor::Start);
        altLetter(pane, Qt::Key(0x041A));
        QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget *>(w->control<QMenu>(QStringLiteral("SearchMenu"))));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
        auto *field = w->findChild<QLineEdit *>(QStringLiteral("FindText"));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(field));
        QTest::keyClicks(field, QStringLiteral("one"));
        // The search as you type finds the first after a pause; a letter
        // pressed before it would race it (the button's letter presses it
        // the way a click does, a moment later), so it waits.
        QTRY_COMPARE(pane->textCursor().selectionEnd(), 3);
        altLetter(field, Qt::Key(0x041B));
        QTRY_COMPARE(pane->textCursor().selectionStart(), 8);
        // And again: past the last, from the top.
        altLetter(field, Qt::Key(0x041B));
        QTRY_COMPARE(pane->textCursor().selectionStart(), 0);
        QCOMPARE(pane->textCursor().selectionEnd(), 3);

        // The last item goes to a line, its dialog answered by the keys.
        bool asked = false;
        whenModalAppears([&](QWidget *dialog) {
            // Whatever goes wrong, the dialog goes: the test must not wait
            // for it for ever.
            auto close = qScopeGuard([&] {
                if (dialog->isVisible())
                    static_cast<QDialog *>(dialog)->reject();
            });
            // Opened from a menu by its keys, the dialog is not always
            // made the active window by the time the check would look (the
            // menu's grab goes a moment after): the key goes to it as shown.
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            QTest::keyClick(dialog, Qt::Key_Escape);
            asked = !dialog->isVisible();
        });
        altLetter(QApplication::focusWidget(), Qt::Key(0x041A));
        QTRY_VERIFY(QApplication::activePopupWidget());
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Up);
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
        QTRY_VERIFY(asked);
    }
};

QTEST_MAIN(TestWindowsX11)
#include "tst_windows_x11.moc"
