#include "app/recentfilesmenu.h"

#include "platform/recentfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>

RecentFilesMenu::RecentFilesMenu(QMenu *menu, QMenu *fileMenu)
    : QObject(menu), m_menu(menu)
{
    connect(fileMenu, &QMenu::aboutToShow, this, &RecentFilesMenu::fill);
    fill();
}

QString RecentFilesMenu::itemText(const QString &path)
{
    const QFileInfo file(path);
    // An ampersand of the name is shown, not taken for a mnemonic.
    QString text = file.fileName() + QStringLiteral("  (") + QDir::toNativeSeparators(file.path()) + u')';
    return text.replace(u'&', QStringLiteral("&&"));
}

void RecentFilesMenu::fill()
{
    m_menu->clear();
    const QStringList paths = recentfiles::read();
    for (const QString &path : paths) {
        QAction *item = m_menu->addAction(itemText(path));
        item->setData(path);
        connect(item, &QAction::triggered, this, [this, path] { emit chosen(path); });
    }
    m_menu->setEnabled(!paths.isEmpty());
}
