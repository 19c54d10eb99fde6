#pragma once
// The toolbar and menu pictures, numbered 0 to 36 after their sources
// app/icons/00.svg to 36.svg. They come from two strips drawn at build time
// (16 px squares, and 32 px ones for screens of twice the density): one
// bitmap to decode at start-up rather than one per picture.

#include <QIcon>

class QObject;

namespace pictures {

inline constexpr int count = 37;

// The picture, at the densities the screen needs.
QIcon icon(int index);

// Gives each action, menu and button below root whose design names a
// picture, by its number in the property "picture", that picture.
void apply(QObject *root);

} // namespace pictures
