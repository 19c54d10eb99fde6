#pragma once
// The program's per-user state folder, ${XDG_STATE_HOME:-~/.local/state}/tarm,
// and the folders in it: what the program keeps about its own unfinished
// work (copies of files being written in place, names of files it may leave
// behind, journals of unsaved text). Every path under it is composed here;
// the folders are opened, made and checked through statefiles.h.

#include <QString>
#include <QStringList>

namespace statepaths {

enum class Folder {
    State,             // the state folder itself
    Backup,            // whole copies of files while they are written in place
    Leftovers,         // records of the hidden files a save may leave behind
    Recovery,          // the journals of text typed and not yet saved
    DamagedRecovery,   // journals that could not be read, kept for the user
};

// The folder the state folder lives in: XDG_STATE_HOME, or ~/.local/state.
QString base();
// The names from base() down to the folder: {"tarm", "backup"}.
QStringList steps(Folder folder);
// The folder's path, without a trailing separator.
QString path(Folder folder);

QString folder();
QString backupFolder();
QString leftoversFolder();
QString recoveryFolder();
QString damagedRecoveryFolder();

} // namespace statepaths
