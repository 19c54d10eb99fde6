#pragma once
// The user's own switches (line numbers, closing tags, ...): kept in
// tarm.conf in the desktop's configuration folder ($XDG_CONFIG_HOME/tarm,
// usually ~/.config/tarm), not in the data directory's _opt.conf, whose
// keys and format are fixed and which the directory's other users share.

#include <QString>

namespace usersettings {

// The switch `key`, or `byDefault` while the user never set it (or the
// file cannot be read).
bool flag(const QString &key, bool byDefault);
// Sets the switch; a file that cannot be written keeps the old value for
// the next start and changes nothing now.
void setFlag(const QString &key, bool on);

} // namespace usersettings
