// The main menu and the context menu, item by item, and the keys that
// reach the menus from the keyboard.
//
// Each menu lists its items by object name, in order: an action, a
// submenu, or "-Name" for a separator line of that name. A command of a
// feature joins a menu with one line at its place here, naming the action
// the feature made (a child of the window, under any of its widgets): the
// same action then runs from the menu and from its key.

#include "app/mainwindow.h"
#include "ui_mainwindow.h"

#include "app/encodingmenu.h"
#include "app/recentfilesmenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

struct MenuItems {
    const char *menu;
    std::initializer_list<const char *> items;
};

// In the order of the menu bar.
const MenuItems kMainMenu[] = {
    {"N1", {
        "N2",
        "N3",
        "N3Encodings",
        "recentFiles",
        "N57",
        "N17",
        "-N4",
        "N5",
    }},
    {"N6", {
        "N9",
        "EditRedo",
        "-N14",
        "N10",
        "N11",
        "N12",
        "-N15",
        "N13",
        "-closeTagsSeparator",
        "closeTags",
    }},
    {"SearchMenu", {
        "FindKey",
        "ReplaceKey",
        "FindNextKey",
        "FindPreviousKey",
        "-SearchSeparator",
        "GoToLine",
    }},
    {"N18", {
        "N28",
        "-N29",
        "showLineNumbers",
    }},
    {"N35", {
        "N36", "N37", "N38", "N39", "N40", "N41", "N42",
        "-N43",
        "N44",
        "-N45",
        "N46",
    }},
    {"N54", {"N19", "CSS1"}},
    {"N20", {
        "N56",
        "-N58",
        "ICQ1",
        "-N61",
        "N59",
        "N60",
    }},
    {"N7", {
        "N8",
        "LivePreview",
        "CheckPage",
    }},
    {"N55", {"N64", "-N65", "N66"}},
};

const MenuItems kSubmenus[] = {
    {"N28", {"N30", "N31", "N32", "N33", "N34"}},
    {"N44", {"N47", "N48", "N49", "N50", "N51", "multiline1", "N52"}},
    {"N46", {"Java1", "N53"}},
    {"ICQ1", {"ICQ2", "N62", "N63", "ICQ3"}},
};

const MenuItems kContextMenu = {"PopupMenu1", {"N23", "N24", "N21", "N22", "N25", "-N27", "N26"}};

} // namespace

void MainWindow::fillMenu(QMenu *menu, std::initializer_list<const char *> items)
{
    for (const char *item : items) {
        if (item[0] == '-') {
            menu->addSeparator()->setObjectName(QLatin1String(item + 1));
        } else if (auto *submenu = control<QMenu>(QLatin1String(item))) {
            menu->addMenu(submenu);
        } else {
            QAction *action = control<QAction>(QLatin1String(item));
            Q_ASSERT_X(action, "fillMenu", item);
            menu->addAction(action);
        }
    }
}

void MainWindow::setUpMenus()
{
    m_encodingMenu = encodingmenu::make(this, [this](textcodec::Encoding encoding) { openInEncoding(encoding); });
    // "Последние файлы" fills itself each time "Файл" opens.
    auto *recent = new RecentFilesMenu(ui->recentFiles, ui->N1);
    connect(recent, &RecentFilesMenu::chosen, this, &MainWindow::openRecent);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QLatin1String(kContextMenu.menu));
    fillMenu(PopupMenu1, kContextMenu.items);
    for (const MenuItems &submenu : kSubmenus)
        fillMenu(control<QMenu>(QLatin1String(submenu.menu)), submenu.items);
    for (const MenuItems &menu : kMainMenu) {
        QMenu *shown = control<QMenu>(QLatin1String(menu.menu));
        fillMenu(shown, menu.items);
        menuBar()->addMenu(shown);
    }

    // F10 opens the first menu, as in every desktop program (Alt alone
    // lights the bar, and each menu's title has its letter).
    auto *firstMenu = new QAction(this);
    firstMenu->setObjectName(QStringLiteral("OpenFirstMenu"));
    firstMenu->setShortcut(QKeySequence(Qt::Key_F10));
    connect(firstMenu, &QAction::triggered, this,
            [this] { menuBar()->setActiveAction(menuBar()->actions().value(0)); });
    addAction(firstMenu);
}
