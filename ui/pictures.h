#pragma once
// The toolbar and menu pictures, numbered 0 to 36 after their sources
// ui/icons/00.svg to 36.svg. They come from two strips drawn at build time
// (16 px squares, and 32 px ones for screens of twice the density), kept as
// bare pixels in the program: nothing to decode at start-up.

#include <QIcon>

class QObject;

namespace pictures {

inline constexpr int count = 37;

// The strip of all pictures side by side in squares of the given side (16
// or 32); a null image for any other side or when the strip is damaged.
QImage strip(int side);

// The picture, at the densities the screen needs.
QIcon icon(int index);

// The program's own icon (the installed one's picture), 16 and 32 px, for
// its windows.
QIcon programIcon();

// Gives each action, menu and button below root whose design names a
// picture, by its number in the property "picture", that picture.
void apply(QObject *root);

} // namespace pictures
