// Every menu item and toolbar control as automation and screen readers meet
// it: object name, caption, shortcut, accessible name, hint, check mark,
// availability. The expected list was taken from the program as it was
// before its commands were rewired, so a link lost or crossed shows here.

#include "app/mainwindow.h"
#include "support/testsupport.h"

#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QtTest>

using namespace testsupport;

namespace {

// The seven values go through one arg() call, which fills all places in a single pass, so a
// caption that itself holds "%1" is not expanded again. The check state ends in a blank and
// vanishes for a plain action: the last field reads "checked enabled" or just "enabled".
QString describe(const QAction *a)
{
    return QStringLiteral("%1 | %2 | %3 | %4 | %5 | %6%7\n")
        .arg(a->objectName(), a->text(), a->shortcut().toString(), a->toolTip(), a->statusTip(),
             a->isCheckable() ? (a->isChecked() ? QStringLiteral("checked ") : QStringLiteral("unchecked "))
                              : QString(),
             a->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"));
}

// Walks the menus depth first, indenting each level by two more blanks. A submenu's line carries
// both the menu's object name and the action that opens it. Order and depth are part of the text,
// so moving an item counts as a change.
QString menuDump(const QList<QAction *> &actions, const QString &indent)
{
    QString out;
    for (QAction *a : actions) {
        if (QMenu *sub = a->menu()) {
            out += indent + sub->objectName() + QStringLiteral(" (menu) ") + describe(a);
            out += menuDump(sub->actions(), indent + QStringLiteral("  "));
        } else {
            out += indent + (a->isSeparator() ? QStringLiteral("%1 | -\n").arg(a->objectName()) : describe(a));
        }
    }
    return out;
}

QString toolbarDump(const QWidget *toolbar)
{
    QString out;
    // Direct children only: the inner parts of a compound control stay out of the list.
    for (const QWidget *child : toolbar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        out += QStringLiteral("%1 | %2 | %3 | %4 | %5 | %6\n")
                   .arg(child->objectName(), QString::fromLatin1(child->metaObject()->className()),
                        child->accessibleName(), child->toolTip(), child->statusTip(),
                        child->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"));
        // The extra line ties a button to its command, so a button linked to the wrong action
        // shows even when its own name and hint are right.
        if (const auto *button = qobject_cast<const QToolButton *>(child)) {
            if (const QAction *action = button->defaultAction())
                out += QStringLiteral("  action ") + describe(action);
        }
    }
    return out;
}

} // namespace

class TestControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyControlAsBefore()
    {
        // Declared before the program, so the folder is destroyed after it.
        DataDir dir(true);
        Program forms;
        QVERIFY(showMainWindow());
        MainWindow *w = mainWindow();
        QString dump = QStringLiteral("[menu]\n") + menuDump(w->menuBar()->actions(), QString());
        dump += QStringLiteral("[context menu]\n") + menuDump(w->PopupMenu1->actions(), QString());
        dump += QStringLiteral("[toolbar]\n") + toolbarDump(w->ToolBar1);

        QFile expected(sourceDir() + QStringLiteral("/tests/app/fixtures/controls.txt"));
        // With this variable set the run rewrites the expected list from the present state and
        // returns without comparing anything.
        if (qEnvironmentVariableIsSet("TARM_WRITE_CONTROLS")) {
            QVERIFY(expected.open(QIODevice::WriteOnly));
            expected.write(dump.toUtf8());
            return;
        }
        QVERIFY(expected.open(QIODevice::ReadOnly));
        const QStringList want = QString::fromUtf8(expected.readAll()).split(u'\n');
        const QStringList got = dump.split(u'\n');
        // The common lines are compared first, so a failure names the first line that differs; the
        // sizes then catch items missing or added at the end.
        for (int i = 0; i < std::min(want.size(), got.size()); ++i)
            QCOMPARE(got[i], want[i]);
        QCOMPARE(got.size(), want.size());
    }
};

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
