#pragma once
// Opening a file with the handler the desktop associates with its type (for
// a page, the user's web browser). Fire and forget: the caller does not wait
// for the handler and learns nothing of how it fared.

#include <QString>

#include <functional>

namespace shellopen {

// Hands path to the desktop's handler. The path goes to the handler as one
// argument, never through a shell, so no character in it can run a command.
// Throws tarm::Error only when no handler can be started at all.
void open(const QString &path);

// Tests answer in place of the desktop: while set, open() only calls it.
void setHandlerForTests(std::function<void(const QString &)> handler);

} // namespace shellopen
