#pragma once
// Fonts chosen by family: the first family of a list that is installed.

#include <QFont>
#include <QStringList>

namespace fonts {

// The first of the families that is installed, alone; all of them when
// none is. A font that names a missing family first makes the toolkit ask
// the system for substitutes, a slow query made again for every style and
// every script the text meets (Cyrillic, Latin); naming the installed one
// finds it at once.
QStringList installedFirst(const QStringList &families);

// The dialogs' designed font, MS Sans Serif of 8 points, where it is
// installed, else a sans-serif one of much the same width.
QFont dialogFont();

} // namespace fonts
