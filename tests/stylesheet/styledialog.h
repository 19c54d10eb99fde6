#pragma once
// Driving the style sheet dialog as a user does: F8 in the main window,
// the tab bar's arrow keys, the arrow keys on the fixed lists, typing into
// the fields, mouse clicks on the buttons.

#include "app/mainwindow.h"
#include "stylesheet/stylesheetdialog.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

namespace styledialog {

using testsupport::mainWindow;

// The dialog makes its controls when it is first shown; a test that looks
// at one before that has them made first.
template <class T> T *find(const char *name)
{
    return testsupport::dialogControl<T>(mainWindow()->styleSheetDialog(), name);
}

inline QComboBox *combo(int number)
{
    return find<QComboBox>(("ComboBox" + std::to_string(number)).c_str());
}

inline QLineEdit *edit(int number)
{
    return find<QLineEdit>(("Edit" + std::to_string(number)).c_str());
}

// F8 in the main window, which must be the active window for its shortcut.
inline bool showWithF8()
{
    mainWindow()->show();
    // After a modal dialog the activation arrives late, and under load it
    // can be lost; the shortcut needs it to have arrived, so ask again
    // until it has.
    if (!QTest::qWaitFor([] {
            if (QApplication::activeWindow() == mainWindow())
                return true;
            mainWindow()->activateWindow();
            return false;
        }, 20000))
        return false;
    QTest::keyClick(mainWindow(), Qt::Key_F8);
    return mainWindow()->styleSheetDialog()->isVisible();
}

// Moves to a tab with the tab bar's arrow keys (0 is "Основной").
inline void openTab(int index)
{
    auto *bar = find<QTabWidget>("PageControl1")->tabBar();
    for (int i = 0; i < 8 && bar->currentIndex() != index; ++i)
        QTest::keyClick(bar, bar->currentIndex() < index ? Qt::Key_Right : Qt::Key_Left);
}

// Picks an item of a list with the keyboard: Home, then Down until it shows.
inline bool pick(QComboBox *list, const QString &item)
{
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < list->count() && list->currentText() != item; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    return list->currentText() == item;
}

// Replaces a field's text by typing: select all, erase, type.
inline void type(QLineEdit *field, const QString &text)
{
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80)
            QTest::keyClick(field, char(ch.unicode()));
        else // a Cyrillic letter: a key press that carries the letter
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

inline void type(QComboBox *lineHeight, const QString &text)
{
    type(lineHeight->lineEdit(), text);
}

inline void click(const char *button)
{
    QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton);
}

inline QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The fifteen lines of the dialog as first shown.
inline QByteArray untouched()
{
    QByteArray out;
    for (const char *selector : {"BODY", "A", "A:visited", "A:active", "A:hover"})
        out += QByteArray(selector) + " { font-family:; font-size:;\r\n"
               "font-style:; line-height:normal;color:#;\r\n"
               "text-decoration:}\r\n";
    return out;
}

} // namespace styledialog
