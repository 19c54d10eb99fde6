#pragma once
// The pages the user opened or saved last, newest first: the file
// `recent` in the state folder (UTF-8, one path a line, at most ten),
// shared by every instance of the program and read through the state
// folder's checks (statefiles.h). Each change is made under a lock on the
// state folder and merged with what the file holds by then, so that two
// instances lose no entry.

#include <QString>
#include <QStringList>

namespace recentfiles {

inline constexpr int kLength = 10;

// The list as the file holds it now; empty when there is none or it may
// not be believed.
QStringList read();
// Puts the path first, taking it off where it stood. A path holding a line
// break is not listed. Where the state folder cannot be used, nothing is
// kept (the state folder's own notice says why).
void add(const QString &path);
// Takes the path off the list.
void remove(const QString &path);

} // namespace recentfiles
