#pragma once
// Opening a page in the user's web browser, and a folder (or a page when
// no browser was chosen) with the handler the desktop associates with its
// type. Fire and forget: the caller does not wait for the program.

#include "platform/errors.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace shellopen {

// A page goes to a web browser as its file's address: the one BROWSER
// names (see browserchoice.h), else the desktop's default for https (else
// http) addresses, else x-www-browser; without any, and for a folder, the
// path goes to the desktop's handler of its type (xdg-open).
// Either way as one argument, never through a shell, so no character in it
// can run a command. Throws tarm::Error "Не удалось открыть %s: не найдена
// программа для просмотра страниц." when nothing can be started; when the
// default handler later ends with an error, the same error goes to the
// handler of late failures.
void open(const QString &path);

// The fully encoded file address of path, as browsers take it.
QByteArray fileUrl(const QString &path);

// Where the errors go that arise after open() has returned. Without one
// they are only logged.
void setLateFailureHandler(std::function<void(const tarm::Error &)> handler);

// What hands a path to the desktop: open() in the program. The windows
// that show pages are given one, so that a test stands in for the desktop
// without a switch in here.
using Opener = std::function<void(const QString &path)>;

} // namespace shellopen
