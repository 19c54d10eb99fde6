#pragma once
// Which file a path names and whether it has changed: its device, inode,
// size, modification time and change time, as the system reports them. The
// change time is the one another program cannot set back: a file rewritten
// to the same size with its old modification time put back differs in it.

#include <QByteArray>
#include <QString>

#include <optional>

namespace fileidentity {

struct Identity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;   // since the epoch
    qint64 changedNs = 0;    // since the epoch; 0 where unknown

    bool operator==(const Identity &) const = default;
    // Device and inode alike: the same file, whatever it holds now.
    bool sameFile(const Identity &other) const { return device == other.device && inode == other.inode; }

    // One line of decimal numbers, and back (nothing from a damaged line;
    // a line of an earlier version, without the change time, reads with
    // none).
    QByteArray toText() const;
    static std::optional<Identity> fromText(QByteArrayView text);
};

// The file the path names, its symbolic links followed; nothing when there
// is none.
std::optional<Identity> of(const QString &path);
// The file behind an open descriptor.
std::optional<Identity> ofDescriptor(int fd);

} // namespace fileidentity
