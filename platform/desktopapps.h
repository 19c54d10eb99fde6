#pragma once
// Starting the desktop's own program for an address, as the desktop does:
// GIO finds its entry in the XDG data folders and parses its Exec line, so
// the address goes to the program as one argument, never through a shell.

#include <QString>

namespace desktopapps {

enum class Launch {
    NotInstalled,  // no such entry, or its program is not there
    Started,
    Failed,        // the entry is there and its program would not start
};

// The program the desktop opens addresses of the scheme ("https") with,
// started on uri (fully encoded): GIO reads the mimeapps.list and defaults.list files in
// the XDG order and the entries' own lists of what they open, as the
// desktop's file manager does, and skips an entry whose program is not
// installed.
Launch launchDefaultFor(const QString &scheme, const QString &uri);

} // namespace desktopapps
