// The five toolbar groups of the View menu and their keys in _opt.conf.

#include "app/mainwindow.h"
#include "support/testsupport.h"

#include <QToolButton>
#include <QtTest>

using namespace testsupport;

namespace {

// Checks that a group's menu check mark, its controls on the bar and its key in _opt.conf agree.
// The three arrays run in parallel: index i means the same group in each, and hiddenGroups() walks
// them together to sum up the window's state as one string. Tests create the DataDir before the
// Program, because start-up takes the groups' state from the file there. Toggles stay in memory
// until the window closes, so a test that checks what was saved must close it first.
const char *const kItems[5] = {"N30", "N31", "N32", "N33", "N34"};
// One control of each group, and its first (separator) control.
const char *const kButtonOf[5] = {"ToolButton1", "ToolButton7", "ToolButton15", "ToolButton23", "ToolButton29"};
// The numbers cannot be worked out from the buttons above: the first group's separator is one
// higher than its button, the others are one lower.
const char *const kSeparatorOf[5] = {"ToolButton2", "ToolButton6", "ToolButton14", "ToolButton22", "ToolButton28"};

// Lists the hidden groups by item name with a space between, for example "N30 N33", or gives an
// empty string when all are shown. A disagreement yields a text that matches no expected list, so
// the caller's comparison fails and names the group.
QString hiddenGroups(MainWindow *w)
{
    QString out;
    for (int i = 0; i < 5; ++i) {
        const bool checked = w->control<QAction>(kItems[i])->isChecked();
        // isHidden() tells whether the control itself was hidden, so the answer also holds for a
        // window that has not been shown, as in nextStartShowsWhatWasLeft().
        const bool shown = !w->control<QWidget>(kButtonOf[i])->isHidden();
        const bool separatorShown = !w->control<QWidget>(kSeparatorOf[i])->isHidden();
        if (checked != shown || shown != separatorShown)
            return QStringLiteral("mismatch at ") + QLatin1String(kItems[i]);
        if (!shown)
            out += QLatin1String(kItems[i]) + u' ';
    }
    return out.trimmed();
}

} // namespace

class TestToolbarGroups : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startAndClose_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QStringList>("toggled");
        QTest::addColumn<QString>("hiddenAtStart");
        QTest::addColumn<QByteArray>("after");
        // With no file to start from, the keys are written in this order, num last.
        const QByteArray allShown = "[main]\r\n30=1\r\n31=1\r\n32=1\r\n33=1\r\n34=1\r\nnum=0\r\n";
        QTest::newRow("first run, no file") << QByteArray() << QStringList() << "" << allShown;
        QTest::newRow("33 = 0") << QByteArray("[main]\r\n30=1\r\n31=1\r\n32=1\r\n33=0\r\n34=1\r\n")
                                << QStringList() << "N33"
                                << QByteArray("[main]\r\n30=1\r\n31=1\r\n32=1\r\n33=0\r\n34=1\r\nnum=0\r\n");
        // A value that is not a number counts as shown and is written back as 1.
        QTest::newRow("30 = abc") << QByteArray("[main]\r\n30=abc\r\n") << QStringList() << ""
                                  << QByteArray("[main]\r\n30=1\r\n31=1\r\n32=1\r\n33=1\r\n34=1\r\nnum=0\r\n");
        // Any state is normalised on writing: 2 reads as shown, and one toggle turns it into 0.
        QTest::newRow("30 = 2, hidden meanwhile") << QByteArray("[main]\r\n30=2\r\n") << QStringList{"N30"} << ""
                                  << QByteArray("[main]\r\n30=0\r\n31=1\r\n32=1\r\n33=1\r\n34=1\r\nnum=0\r\n");
        QTest::newRow("30 empty") << QByteArray("[main]\r\n30=\r\n") << QStringList() << ""
                                  << QByteArray("[main]\r\n30=1\r\n31=1\r\n32=1\r\n33=1\r\n34=1\r\nnum=0\r\n");
        // 0x0 reads as zero, so the group is hidden and saved as a plain 0. Key 31 keeps its place
        // at the top and the absent keys follow it.
        QTest::newRow("31 = 0x0") << QByteArray("[main]\r\n31=0x0\r\n") << QStringList() << "N31"
                                  << QByteArray("[main]\r\n31=0\r\n30=1\r\n32=1\r\n33=1\r\n34=1\r\nnum=0\r\n");
        QTest::newRow("hide forms, keep standard") << QByteArray() << QStringList{"N33"} << ""
                                  << QByteArray("[main]\r\n30=1\r\n31=1\r\n32=1\r\n33=0\r\n34=1\r\nnum=0\r\n");
        QTest::newRow("hide and show again") << QByteArray() << QStringList{"N34", "N34"} << "" << allShown;
        // The unrelated key last survives untouched, num goes from 1 to 0 in place, and the group
        // keys are appended.
        QTest::newRow("num and last") << QByteArray("[main]\r\nlast=C:\\a.html\r\nnum=1\r\n") << QStringList() << ""
                                  << QByteArray("[main]\r\nlast=C:\\a.html\r\nnum=0\r\n30=1\r\n31=1\r\n32=1\r\n33=1\r\n34=1\r\n");
        QTest::newRow("all hidden") << QByteArray("[main]\r\n30=0\r\n31=0\r\n32=0\r\n33=0\r\n34=0\r\n") << QStringList()
                                  << "N30 N31 N32 N33 N34"
                                  << QByteArray("[main]\r\n30=0\r\n31=0\r\n32=0\r\n33=0\r\n34=0\r\nnum=0\r\n");
    }
    void startAndClose()
    {
        QFETCH(QByteArray, before);
        QFETCH(QStringList, toggled);
        QFETCH(QString, hiddenAtStart);
        QFETCH(QByteArray, after);
        DataDir dir;
        // An empty column means no file at all, which is why the reads below expect "<missing>"
        // instead of empty contents.
        if (!before.isEmpty())
            dir.write(QStringLiteral("_opt.conf"), before);
        Program forms;
        mainWindow()->show();
        QCOMPARE(hiddenGroups(mainWindow()), hiddenAtStart);
        // Starting and showing the window must leave the file as it was, even where its values
        // will be normalised at close.
        QCOMPARE(dir.read(QStringLiteral("_opt.conf")), before.isEmpty() ? QByteArray("<missing>") : before);
        for (const QString &item : toggled)
            mainWindow()->control<QAction>(item)->trigger();
        // Toggling writes nothing; closing writes everything.
        QCOMPARE(dir.read(QStringLiteral("_opt.conf")), before.isEmpty() ? QByteArray("<missing>") : before);
        mainWindow()->close();
        QCOMPARE(dir.read(QStringLiteral("_opt.conf")), after);
    }

    void nextStartShowsWhatWasLeft()
    {
        DataDir dir;
        {
            // The inner scope ends the first program before the second starts; the folder they
            // share carries the state across.
            Program forms;
            mainWindow()->control<QAction>("N33")->trigger();
            mainWindow()->close();
        }
        Program forms;
        QCOMPARE(hiddenGroups(mainWindow()), QStringLiteral("N33"));
    }

    void theRestClosesUp()
    {
        DataDir dir;
        Program forms;
        mainWindow()->show();
        QWidget *bar = mainWindow()->ToolBar1;
        // Two rows of 22 pixels.
        QCOMPARE(bar->height(), 44);
        // Without "Основные" the row break goes too: one row.
        mainWindow()->control<QAction>("N32")->trigger();
        // The bar is laid out again some time after the trigger, so the height is polled rather
        // than compared once.
        QTRY_COMPARE(bar->height(), 22);
        // This separator now follows the second group directly. That group starts at 16 + 9 * 24 =
        // 232 and takes 8 + 7 * 24 = 176, which gives x = 408 in the top row.
        QCOMPARE(mainWindow()->control<QWidget>("ToolButton22")->pos(), QPoint(16 + 9 * 24 + 8 + 7 * 24, 0));
        // Hiding the first group moves the rest to the left edge.
        mainWindow()->control<QAction>("N30")->trigger();
        // Moved here from x = 232, the width the first group took up.
        QTRY_COMPARE(mainWindow()->control<QWidget>("ToolButton6")->pos(), QPoint(0, 0));
        // All hidden: an empty strip.
        for (const char *item : {"N31", "N33", "N34"})
            mainWindow()->control<QAction>(item)->trigger();
        QTRY_VERIFY(bar->height() < 22);
        // The strip must keep some height even with nothing in it.
        QVERIFY(bar->height() > 0);
        // Showing puts every control back in its place.
        for (const char *item : kItems)
            mainWindow()->control<QAction>(item)->trigger();
        // Each of the five groups was hidden exactly once above, so one trigger apiece shows them
        // all and the second row returns.
        QTRY_COMPARE(bar->height(), 44);
        QCOMPARE(mainWindow()->control<QWidget>("ToolButton15")->pos(), QPoint(0, 22));
        QCOMPARE(mainWindow()->control<QWidget>("ToolButton6")->pos(), QPoint(16 + 9 * 24, 0));
        // Hidden groups keep their commands in the menus.
        mainWindow()->control<QAction>("N31")->trigger();
        QVERIFY(mainWindow()->control<QAction>("N36")->isEnabled());
    }

    void failedWriteAtCloseStillCloses()
    {
        DataDir dir;
        // Started before the folder is made, so it is the write at close that runs into it.
        Program forms;
        // A folder where the file should be: it cannot be written.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("_opt.conf")));
        mainWindow()->show();
        ModalScript answers;
        // Queued before close(), since the message comes up while the window is closing and needs
        // its OK for the close to go on.
        answers.then(pressButton(QStringLiteral("OK")));
        mainWindow()->close();
        QVERIFY(!mainWindow()->isVisible());
        QCOMPARE(answers.shown(),
                 QStringList{QStringLiteral("tarm | Unable to write to %1/_opt.conf.").arg(dir.path())});
    }
};

QTEST_MAIN(TestToolbarGroups)
#include "tst_toolbargroups.moc"
