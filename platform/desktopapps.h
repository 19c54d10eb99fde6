#pragma once
// Starting a program by its desktop entry, as the desktop does: GIO finds
// the entry in the XDG data folders and parses its Exec line, so the
// address goes to the program as one argument, never through a shell.

#include <QString>

namespace desktopapps {

enum class Launch {
    NotInstalled,  // no such entry, or its program is not there
    Started,
    Failed,        // the entry is there and its program would not start
};

// id as mimeapps.list names it ("firefox-esr.desktop"); uri fully encoded.
Launch launch(const QString &id, const QString &uri);

} // namespace desktopapps
