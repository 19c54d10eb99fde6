#include "platform/recentfiles.h"

#include "platform/errors.h"
#include "platform/statefiles.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace recentfiles {

namespace {

const QByteArray kName = QByteArrayLiteral("recent");

// The state folder, held locked (shared to read, exclusive to change)
// until it goes out of scope; closing the descriptor ends the lock.
statefiles::Folder lockedFolder(int how)
{
    statefiles::Folder folder = statefiles::open(statepaths::Folder::State);
    while (::flock(folder.descriptor(), how) != 0) {
        if (errno != EINTR)
            throw tarm::ioErrorFromErrno(errno);
    }
    return folder;
}

QStringList readFrom(const statefiles::Folder &folder)
{
    const int fd = statefiles::openTrusted(folder, kName, O_RDONLY, statefiles::recordSized);
    if (fd < 0)
        return {};
    QFile file;
    QByteArray bytes;
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        bytes = file.read(statefiles::kRecordLimit + 1);
    else
        ::close(fd);
    QStringList paths;
    for (const QByteArray &line : bytes.split('\n')) {
        const QString path = QString::fromUtf8(line);
        if (!path.isEmpty() && !path.contains(u'\r') && !paths.contains(path) && paths.size() < kLength)
            paths << path;
    }
    return paths;
}

// Reads the list, changes it and writes it back, all under the lock.
template <class Change> void update(Change change)
{
    try {
        const statefiles::Folder folder = lockedFolder(LOCK_EX);
        QStringList paths = readFrom(folder);
        change(paths);
        while (paths.size() > kLength)
            paths.removeLast();
        const QByteArray bytes = paths.isEmpty() ? QByteArray() : paths.join(u'\n').toUtf8() + '\n';
        statefiles::writeFile(statepaths::Folder::State, kName, bytes);
    } catch (const tarm::Error &) {
        // The list is a convenience: a state folder that cannot be used
        // stops no Open or Save, and says so through its own notice.
    }
}

bool listable(const QString &path)
{
    return !path.isEmpty() && !path.contains(u'\n') && !path.contains(u'\r');
}

} // namespace

QStringList read()
{
    try {
        return readFrom(lockedFolder(LOCK_SH));
    } catch (const tarm::Error &) {
        return {};
    }
}

void add(const QString &path)
{
    if (!listable(path))
        return;
    update([&](QStringList &paths) {
        paths.removeAll(path);
        paths.prepend(path);
    });
}

void remove(const QString &path)
{
    update([&](QStringList &paths) { paths.removeAll(path); });
}

} // namespace recentfiles
