#pragma once
// The hidden files a save makes beside the file it replaces (the new copy
// while it is written, then the old file under that name until the new
// bytes are on the disk) are recorded in the state folder before they
// exist, and the record is held while they may. A program killed in
// between leaves the file and an abandoned record, which the next start, or
// the next save into that folder, uses to remove exactly that file.

#include "platform/heldrecord.h"

#include <QByteArray>

namespace leftovers {

// Records folder/name, a hidden file about to be made. Without a state
// folder the program can write to, nothing is recorded (the save goes on;
// a crash then leaves the file).
heldrecord::Record record(const QByteArray &folder, const QByteArray &name);

// Removes the files of abandoned records, in folder only when it is given:
// only the very file recorded, only a name of the hidden files' shape
// (".tarm-" and eight letters or digits), and only a regular file of this
// user's. Records that may not be believed are left alone.
void removeAbandoned(const QByteArray &folder = QByteArray());

} // namespace leftovers
