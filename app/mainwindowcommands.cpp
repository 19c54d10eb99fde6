// Which control runs which command of the main window, in one table, and
// the toolbar groups that the View menu shows and hides.

#include "app/mainwindow.h"

#include "platform/inifile.h"
#include "snippets/snippetstore.h"
#include "ui/errorbox.h"

#include <QAction>
#include <QToolButton>

namespace {

// A command: the action that runs it (or, for a command without one, the
// toolbar button or menu item that does), what it does (a command of the
// window, or the template of a snippet slot to insert), and the other
// controls that reach it. A toolbar button shows the action as its own; a
// menu item keeps its own caption and shortcut, runs the action and follows
// its availability; main menu items show the action's picture, context menu
// items none. A key has one holder: the main menu item that shows it, the
// action none (two holders of one key both answer where the menu bar has
// the focus, and Qt then runs neither). A window-wide command answers its
// key anywhere in the window; the keys of the document, Preview, the
// dialogs and Help answer in every window of the program that no modal
// dialog blocks.
struct Command {
    const char *source;
    void (MainWindow::*run)() = nullptr;
    const char *snippet = nullptr;
    const char *button = nullptr;
    const char *menuItem = nullptr;
    const char *popupItem = nullptr;
    bool windowWide = false;
    bool everyWindow = false;
};

const Command kCommands[] = {
    // File
    {.source = "Action2", .run = &MainWindow::newPage, .button = "ToolButton1", .menuItem = "N2", .windowWide = true, .everyWindow = true},
    {.source = "Action1", .run = &MainWindow::openPage, .button = "ToolButton3", .menuItem = "N3", .windowWide = true, .everyWindow = true},
    {.source = "save", .run = &MainWindow::save, .button = "ToolButton4", .menuItem = "N57", .windowWide = true, .everyWindow = true},
    {.source = "savepage", .run = &MainWindow::saveAs, .button = "ToolButton38", .menuItem = "N17", .windowWide = true},
    {.source = "N5", .run = &MainWindow::quit},
    // Edit
    {.source = "EditUndo1", .run = &MainWindow::undo, .button = "ToolButton35", .menuItem = "N9", .popupItem = "N23", .windowWide = true},
    {.source = "EditCut1", .run = &MainWindow::cut, .button = "ToolButton31", .menuItem = "N10", .popupItem = "N24", .windowWide = true},
    {.source = "EditCopy1", .run = &MainWindow::copy, .button = "ToolButton32", .menuItem = "N11", .popupItem = "N21", .windowWide = true},
    {.source = "EditPaste1", .run = &MainWindow::paste, .button = "ToolButton33", .menuItem = "N12", .popupItem = "N22", .windowWide = true},
    {.source = "EditSelectAll1", .run = &MainWindow::selectAll, .menuItem = "N13", .popupItem = "N25", .windowWide = true},
    {.source = "EditRedo", .run = &MainWindow::redo, .windowWide = true},
    // Search (the find bar's own actions run its commands)
    {.source = "GoToLine", .run = &MainWindow::goToLine, .windowWide = true},
    // View and Help
    {.source = "Action4", .run = &MainWindow::preview, .button = "ToolButton5", .menuItem = "N8", .popupItem = "N26", .windowWide = true, .everyWindow = true},
    {.source = "LivePreview", .run = &MainWindow::showLivePreview, .windowWide = true, .everyWindow = true},
    {.source = "CheckPage", .run = &MainWindow::checkPage, .windowWide = true},
    {.source = "N64", .run = &MainWindow::showHelp, .everyWindow = true},
    {.source = "N66", .run = &MainWindow::showAboutBox},
    // The other windows
    {.source = "N19", .run = &MainWindow::showMetadataDialog, .everyWindow = true},
    {.source = "CSS1", .run = &MainWindow::showStyleSheetDialog, .everyWindow = true},
    {.source = "N56", .run = &MainWindow::showScriptActionsDialog, .everyWindow = true},
    // Basic snippets
    {.source = "but1", .snippet = "Edit1", .button = "ToolButton15", .menuItem = "N36"},
    {.source = "but2", .snippet = "Edit2", .button = "ToolButton16", .menuItem = "N37"},
    {.source = "but3", .snippet = "Edit3", .button = "ToolButton17", .menuItem = "N38"},
    {.source = "but4", .snippet = "Edit4", .button = "ToolButton18", .menuItem = "N39"},
    {.source = "but5", .snippet = "Edit5", .button = "ToolButton19", .menuItem = "N40"},
    {.source = "but6", .snippet = "Edit6", .button = "ToolButton20", .menuItem = "N41"},
    {.source = "but7", .snippet = "Edit7", .button = "ToolButton21", .menuItem = "N42"},
    // Forms
    {.source = "but8", .snippet = "Edit8", .button = "ToolButton23", .menuItem = "N47"},
    {.source = "but9", .snippet = "Edit9", .button = "ToolButton24", .menuItem = "N48"},
    {.source = "but10", .snippet = "Edit10", .button = "ToolButton36", .menuItem = "N49"},
    {.source = "but11", .snippet = "Edit11", .button = "ToolButton25", .menuItem = "N50"},
    {.source = "but12", .snippet = "Edit12", .button = "ToolButton26", .menuItem = "N51"},
    {.source = "but16", .snippet = "Edit16", .button = "ToolButton37", .menuItem = "multiline1"},
    {.source = "but13", .snippet = "Edit13", .button = "ToolButton27", .menuItem = "N52"},
    // Notes and scripts
    {.source = "but14", .snippet = "Edit14", .button = "ToolButton29", .menuItem = "Java1"},
    {.source = "but15", .snippet = "Edit15", .button = "ToolButton30", .menuItem = "N53"},
    // The formatting group: the two list buttons use the slots in crossed order.
    {.source = "ToolButton7", .snippet = "dop1"},
    {.source = "ToolButton8", .snippet = "dop2"},
    {.source = "ToolButton9", .snippet = "dop3"},
    {.source = "ToolButton10", .snippet = "dop4"},
    {.source = "ToolButton11", .snippet = "dop5"},
    {.source = "ToolButton12", .snippet = "dop7"},
    {.source = "ToolButton13", .snippet = "dop6"},
    // The Actions menu: ICQ links, favourites and start page.
    {.source = "ICQ2", .snippet = "Edit17"},
    {.source = "N62", .snippet = "Edit18"},
    {.source = "N63", .snippet = "Edit19"},
    {.source = "ICQ3", .snippet = "Edit20"},
    {.source = "N59", .snippet = "Edit22"},
    {.source = "N60", .snippet = "Edit21"},
};

} // namespace

// A toolbar group: the View item that shows or hides it, the key of
// _opt.conf that keeps its check mark, and its controls in toolbar order.
struct ToolbarGroup {
    const char *item;
    const char *key;
    std::initializer_list<const char *> controls;
};

namespace {

const ToolbarGroup kToolbarGroups[] = {
    {"N30", "30", {"ToolButton2", "ToolButton1", "ToolButton3", "ToolButton4", "ToolButton38", "ToolButton5",
                   "ToolButton34", "ToolButton35", "ToolButton31", "ToolButton32", "ToolButton33"}},
    {"N31", "31", {"ToolButton6", "ToolButton7", "ToolButton8", "ToolButton9", "ToolButton10", "ToolButton11",
                   "ToolButton12", "ToolButton13"}},
    {"N32", "32", {"ToolButton14", "ToolButton15", "ToolButton16", "ToolButton17", "ToolButton18",
                   "ToolButton19", "ToolButton20", "ToolButton21"}},
    {"N33", "33", {"ToolButton22", "ToolButton23", "ToolButton24", "ToolButton36", "ToolButton25",
                   "ToolButton26", "ToolButton37", "ToolButton27"}},
    {"N34", "34", {"ToolButton28", "ToolButton29", "ToolButton30"}},
};

const QString kMain = QStringLiteral("main");

void linkMenuItem(QAction *item, QAction *action, bool picture)
{
    QObject::connect(item, &QAction::triggered, action, &QAction::trigger);
    QObject::connect(action, &QAction::enabledChanged, item, &QAction::setEnabled);
    item->setEnabled(action->isEnabled());
    if (picture)
        item->setIcon(action->icon());
}

} // namespace

void MainWindow::connectCommands()
{
    for (const Command &command : kCommands) {
        const QString source = QLatin1String(command.source);
        auto run = [this, &command] {
            if (command.run)
                (this->*command.run)();
            else
                m_snippetStore->insert(QLatin1String(command.snippet));
        };
        QAction *action = control<QAction>(source);
        if (!action) {
            connect(control<QToolButton>(source), &QToolButton::clicked, this, run);
            continue;
        }
        connect(action, &QAction::triggered, this, run);
        if (command.button)
            control<QToolButton>(QLatin1String(command.button))->setDefaultAction(action);
        if (command.menuItem)
            linkMenuItem(control<QAction>(QLatin1String(command.menuItem)), action, true);
        if (command.popupItem)
            linkMenuItem(control<QAction>(QLatin1String(command.popupItem)), action, false);
        if (command.windowWide)
            addAction(action);
        // The control that holds the key answers it everywhere: the action
        // where it is its own menu item, else its menu item.
        if (command.everyWindow) {
            QAction *keyed = action->shortcut().isEmpty() && command.menuItem
                ? control<QAction>(QLatin1String(command.menuItem)) : action;
            keyed->setShortcutContext(Qt::ApplicationShortcut);
        }
    }
    for (const ToolbarGroup &group : kToolbarGroups)
        connect(control<QAction>(QLatin1String(group.item)), &QAction::triggered, this,
                [this, &group] { toggleToolbarGroup(group); });
}

void MainWindow::toggleToolbarGroup(const ToolbarGroup &group)
{
    // The item's check mark has already flipped: it now says whether the
    // group is shown.
    const bool shown = control<QAction>(QLatin1String(group.item))->isChecked();
    for (const char *name : group.controls)
        control<QWidget>(QLatin1String(name))->setVisible(shown);
}

void MainWindow::restoreToolbarGroups()
{
    const IniFile::Session options(*m_options);
    for (const ToolbarGroup &group : kToolbarGroups) {
        if (options.readInteger(kMain, QLatin1String(group.key), 1) == 0)
            control<QAction>(QLatin1String(group.item))->trigger();
    }
}

void MainWindow::saveToolbarGroups()
{
    // A failed write is reported, and the window closes all the same: the
    // user asked to leave, and the toolbar layout is not worth keeping them.
    guarded([&] {
        IniFile::Session options(*m_options);
        for (const ToolbarGroup &group : kToolbarGroups)
            options.writeInteger(kMain, QLatin1String(group.key),
                                 control<QAction>(QLatin1String(group.item))->isChecked() ? 1 : 0);
        options.writeInteger(kMain, QStringLiteral("num"), 0);
    });
}
