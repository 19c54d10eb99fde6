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

#include <functional>
#include <memory>
#include <optional>

namespace atomicfile {

// A file being replaced piece by piece: the pieces go to the new copy, and
// commit() puts it in the old file's place. Dropped before commit(), or
// after a piece failed, it removes the new copy and the old file stays as
// it was. Each step throws tarm::Error as write() does.
class Replacement {
public:
    explicit Replacement(const QString &path);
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
void write(const QString &path, QByteArrayView data);

// Lets a write fail the way a full disk makes it fail, for tests of the
// failure paths: the next write throws as if it ran out of space after
// writing half of its bytes. Cleared by that write.
void failNextWriteForTests();

// Called with the new copy's descriptor and path right after it is made,
// before anything else is done to it; empty to stop.
void setCreatedHookForTests(std::function<void(int fd, const QByteArray &path)> hook);

// The new copy reaches the disk on a thread of its own once it has taken
// the old file's place (see atomicfile.cpp). Waits until every such copy
// has; also done when the program ends.
void waitUntilOnDisk();

} // namespace atomicfile
