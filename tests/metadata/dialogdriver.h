#pragma once
// Driving the metadata dialog as the user does: keys into its boxes, its
// tabs, clicks on its check boxes and buttons; and the bytes of its file.

#include "app/mainwindow.h"
#include "metadata/metadatadialog.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

namespace dialogdriver {

using testsupport::mainWindow;

// The dialog makes its controls when it is first shown; a test that looks
// at one before that has them made first.
template <class T>
T *control(const char *name)
{
    return testsupport::dialogControl<T>(mainWindow()->metadataDialog(), name);
}

// Types the text key by key; "\n" is the Enter key. QTest::keyClicks can
// only type Latin-1, so other characters go as key events with their text.
inline void typeInto(QWidget *target, const QString &text)
{
    for (const QChar c : text) {
        if (c == u'\n')
            QTest::keyClick(target, Qt::Key_Return);
        else if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            QTest::keyClick(target, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Pastes the text through the clipboard with Ctrl+V.
inline void paste(QWidget *target, const QString &text)
{
    QApplication::clipboard()->setText(text);
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
}

// Empties a box as the user does: select all, delete.
inline void clear(QWidget *target)
{
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_Delete);
}

// Goes to the page with the arrow keys on the tab row (the tabs do not all
// fit in one row, so a click would not always find the tab).
inline void showPage(const char *name)
{
    auto *pages = control<QTabWidget>("PageControl1");
    const int target = pages->indexOf(control<QWidget>(name));
    for (int step = 0; step < 10 && pages->currentIndex() != target; ++step)
        QTest::keyClick(pages->tabBar(), target > pages->currentIndex() ? Qt::Key_Right : Qt::Key_Left);
}

inline void click(QWidget *target)
{
    QTest::mouseClick(target, Qt::LeftButton);
}

// What the dialog shows, in the order of the file's keys: the four memos,
// the four signature boxes, the five check boxes as "1" or "0", the path.
inline QStringList shownValues()
{
    QStringList out;
    // The memos' raw text: toPlainText() would show a no-break space as a
    // blank.
    for (const char *memo : {"Memo1", "Memo2", "Memo3", "Memo4"})
        out << control<QPlainTextEdit>(memo)->document()->toRawText().replace(QChar::ParagraphSeparator, u'\n');
    for (const char *edit : {"Edit3", "Edit4", "Edit5", "Edit6"})
        out << control<QLineEdit>(edit)->text();
    for (const char *box : {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4", "CheckBox5"})
        out << (control<QCheckBox>(box)->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    out << control<QLineEdit>("Edit1")->text();
    return out;
}

// The Windows-1251 bytes of a fixture or an expected file, written in the
// test's source as ordinary text (Russian letters, no-break space, ASCII).
inline QByteArray cp(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            out += char(u);
        else if (u >= 0x410 && u <= 0x44F)
            out += char(u - 0x410 + 0xC0);
        else if (u == 0x401)
            out += char(0xA8);
        else if (u == 0x451)
            out += char(0xB8);
        else if (u == 0xA0)
            out += char(0xA0);
        else
            qFatal("fixture character outside the test's table");
    }
    return out;
}

} // namespace dialogdriver
