#pragma once
// "Файл › Последние файлы": the pages opened or saved last, newest first,
// each with its folder. The list is read afresh each time the File menu
// opens, so that what another instance of the program added shows too.

#include <QObject>
#include <QString>

class QMenu;

class RecentFilesMenu : public QObject {
    Q_OBJECT
public:
    // menu: the submenu to fill; fileMenu: the menu it is an item of.
    RecentFilesMenu(QMenu *menu, QMenu *fileMenu);

    // The text of the item for a path: the file's name and, apart, its
    // folder.
    static QString itemText(const QString &path);

Q_SIGNALS:
    void chosen(const QString &path);

private:
    void fill();
    QMenu *m_menu;
};
