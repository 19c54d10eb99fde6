#include "platform/leftovers.h"

#include "platform/errors.h"
#include "platform/statefiles.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace leftovers {

namespace {

// The folder as the record names it: absolute, since the next start may
// run elsewhere.
QByteArray absolute(const QByteArray &folder)
{
    char *real = ::realpath(folder.constData(), nullptr);
    if (!real)
        return folder;
    QByteArray out(real);
    ::free(real);
    return out;
}

// Removes folder/name when it is a regular file of this user's, the folder
// reached once and the file looked at and removed relative to it.
void removeHiddenCopy(const QByteArray &folder, const QByteArray &name)
{
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return;
    struct stat st;
    if (::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
        && st.st_uid == ::geteuid())
        ::unlinkat(dir, name.constData(), 0);
    ::close(dir);
}

} // namespace

heldrecord::Record record(const QByteArray &folder, const QByteArray &name)
{
    try {
        return heldrecord::Record::create(statepaths::Folder::Leftovers, absolute(folder) + '\n' + name + '\n', false);
    } catch (const tarm::Error &) {
        return heldrecord::Record();
    }
}

void removeAbandoned(const QByteArray &folder)
{
    const QByteArray wanted = folder.isEmpty() ? QByteArray() : absolute(folder);
    heldrecord::forEachAbandoned(statepaths::Folder::Leftovers, [&](QByteArrayView text) {
        const QList<QByteArray> lines = text.toByteArray().split('\n');
        if (lines.size() < 2 || !lines[0].startsWith('/') || !statefiles::hasNameShape(lines[1], ".tarm-", 8, 8))
            return true;
        if (!wanted.isEmpty() && lines[0] != wanted)
            return false;
        removeHiddenCopy(lines[0], lines[1]);
        return true;
    });
}

} // namespace leftovers
