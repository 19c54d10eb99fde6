#pragma once
// Whole writes and copies on open descriptors, for the file writers.

#include <QByteArrayView>
#include <QList>

namespace fdio {

// Writes the pieces one after the other at the descriptor's offset, going
// on after short writes. halfOnly: as a full disk does, half of the first
// piece goes in and then nothing. Returns 0 or the errno of the failure.
int writeAll(int fd, const QList<QByteArrayView> &pieces, bool halfOnly = false);

// The whole content of `from` (from its start) as the whole content of
// `to`, which is cut to that length. Returns 0 or an errno.
int copyContents(int from, int to);

} // namespace fdio
