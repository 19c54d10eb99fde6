#pragma once
// What every window of the program does the same way: its name, caption and
// fixed size, its place in the middle of the desktop, and coming to the
// front when its command is given.

#include <QSize>
#include <QString>

class QWidget;

namespace windows {

// The window's object name (automation finds it by it), caption and size,
// which the user cannot change.
void setUpFixed(QWidget *window, const char *objectName, const QString &caption, QSize size);

// Moves the window so that its middle is the middle of the desktop's free
// area (the screen less its panels).
void centreOnDesktop(QWidget *window);

// Shows the window (out of its icon, when it was minimised), raises it
// above the others and gives it the keyboard.
void bringToFront(QWidget *window);

} // namespace windows
