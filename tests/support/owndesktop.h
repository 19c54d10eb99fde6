#pragma once
// Every test process sees a desktop of its own from its first instruction:
// before main runs, XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_CONFIG_DIRS name
// empty folders of the process's own, and XDG_DATA_DIRS folders that hold
// nothing but links to the system's MIME database (xdg-mime, mimetype(1)
// and QMimeDatabase read it). GIO reads these variables once a process, at
// its first use, and the desktop's handlers come from them: no desktop
// entry, mimeapps.list or defaults.list of the machine is in sight, so no
// test can start the machine's own browser or editor whatever is
// installed. The folders go when the process ends.

#include <QString>

namespace testsupport {

// The data folders the process started with: those holding only the
// system's MIME database, separated by ":". A test that names data folders
// of its own adds these to keep the types known.
QString mimeDataFolders();

// The programs on PATH, as links in folder (made if need be), less every
// web browser and the fallbacks xdg-open tries when it finds no handler
// (x-www-browser, the well-known browsers, run-mailcap): a PATH for tests
// that run the real Preview or xdg-open. Returns folder.
QString programsWithoutBrowsers(const QString &folder);

} // namespace testsupport
