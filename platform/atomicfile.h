#pragma once
// Writing a whole file so that a failure never damages the file that was
// there: the bytes go to a new file in the same folder, which then takes the
// old one's place in one rename. The new file is made readable by this user
// alone and given the old one's owner, group, mode, extended attributes and
// ACLs before its first byte. A file that cannot be replaced that way (its
// folder takes no new file, it has other names, or it is another user's) is
// written in place, with a whole copy of its old bytes kept meanwhile (see
// inplacewrite.h).

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include "platform/fileidentity.h"
#include "platform/writefaults.h"

#include <memory>
#include <optional>

namespace atomicfile {

// A file being replaced piece by piece: the pieces go to the new copy, and
// commit() puts it in the old file's place. Dropped before commit(), or
// after a piece failed, it removes the new copy and the old file stays as
// it was. Each step throws tarm::Error as write() does. Faults, where a
// test passes them, are met by this replacement (see writefaults.h).
class Replacement {
public:
    explicit Replacement(const QString &path, WriteFaults *faults = nullptr);
    ~Replacement();
    Replacement(const Replacement &) = delete;
    Replacement &operator=(const Replacement &) = delete;

    void write(QByteArrayView piece);
    // Several pieces one after the other, in one go where it can.
    void write(const QList<QByteArrayView> &pieces);

    void commit();
    // After commit(): the saved file's identity.
    std::optional<fileidentity::Identity> identity() const;

private:
    struct State;
    std::unique_ptr<State> d;
};

// Writes data as the whole content of path, creating the file when it is
// missing (never its folder). Throws tarm::Error with the input/output text
// of the failure ("Invalid filename" for a missing folder, "File access
// denied", "Disk full", ...).
void write(const QString &path, QByteArrayView data, WriteFaults *faults = nullptr);

// The new copy reaches the disk on a thread of its own once it has taken
// the old file's place (see atomicfile.cpp). Waits until every such copy
// has; also done when the program ends.
void waitUntilOnDisk();

} // namespace atomicfile
