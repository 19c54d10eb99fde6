#pragma once
// The page skeleton the New command puts into the pane: a head carrying the
// user's metadata from _mds.conf, and an empty body.

#include <QStringList>

#include "platform/inifile.h"

namespace newpage {

// The lines of the skeleton, each to be followed by a line break. Reads the
// keys of section "main" it needs, each at most once, with their defaults.
QStringList lines(const IniFile::Session &settings);

} // namespace newpage
