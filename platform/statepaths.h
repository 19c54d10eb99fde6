#pragma once
// The program's per-user state folder, ${XDG_STATE_HOME:-~/.local/state}/tarm,
// and the folders in it: what the program keeps about its own unfinished
// work (copies of files being written in place, names of files it may leave
// behind). Every path under it is composed here. Unlike the data directory,
// these folders are made when missing, each readable by the user alone.

#include <QString>

namespace statepaths {

// The state folder itself, without a trailing separator.
QString folder();

// backup/: whole copies of files while they are written in place.
QString backupFolder();
// leftovers/: records of the hidden files a save may leave behind.
QString leftoversFolder();
// recovery/: the journals of the text typed and not yet saved, one per
// running instance.
QString recoveryFolder();
// recovery/damaged/: journals that could not be read, kept for the user.
QString damagedRecoveryFolder();

// Makes the folder and any missing folder above it with mode 0700; throws
// tarm::Error with the input/output text of the failure.
void make(const QString &folder);

} // namespace statepaths
