#pragma once
// Writing a whole file so that a failure never damages the file that was
// there: the bytes go to a new file in the same folder, which then takes the
// old one's place in one rename. The old file's permission bits are kept.

#include <QByteArrayView>
#include <QString>

namespace atomicfile {

// Writes data as the whole content of path, creating the file when it is
// missing (never its folder). Throws tarm::Error with the input/output text
// of the failure ("Invalid filename" for a missing folder, "File access
// denied", "Disk full", ...).
void write(const QString &path, QByteArrayView data);

// Lets a write fail the way a full disk makes it fail, for tests of the
// failure paths: the next write throws as if it ran out of space after
// writing half of its bytes. Cleared by that write.
void failNextWriteForTests();

} // namespace atomicfile
