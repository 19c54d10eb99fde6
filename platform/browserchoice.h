#pragma once
// The web browser the user has chosen explicitly, looked up where desktop
// programs look: the BROWSER environment variable, then the
// "x-scheme-handler/https" (else "http") entry under [Default
// Applications] in the mimeapps.list files. The handler of the page's own
// type, text/html, is often an editor once one is installed, so a page is
// shown there only when no browser was chosen (see shellopen.h).

#include <QList>
#include <QString>
#include <QStringList>

namespace browserchoice {

// The commands BROWSER holds (a list separated by ":"), each as program
// and arguments, with url where an argument says "%s", else after the
// arguments; none when BROWSER is unset or empty.
QList<QStringList> browserCommands(const QString &url);

// The mimeapps.list files in the order they are consulted, the first one
// winning: the user's configuration folder, the system's configuration
// folders, the user's data folder, the system's data folders, each first
// with the files named for the current desktops ("gnome-mimeapps.list").
QStringList mimeappsFiles();

// The desktop entries the files name for type under [Default
// Applications], in the order of the files and of each file's list.
QStringList defaultApplications(const QString &type);

} // namespace browserchoice
