#include "platform/fileattributes.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace fileattributes {

namespace {

bool mayBeSkipped(const char *name, int err)
{
    return (err == EPERM || err == ENOTSUP)
           && (std::strncmp(name, "security.", 9) == 0 || std::strncmp(name, "trusted.", 8) == 0);
}

int copyExtendedAttributes(int from, int to)
{
    ssize_t size = ::flistxattr(from, nullptr, 0);
    if (size <= 0)
        return 0;   // none, or a file system without them
    QByteArray names(size, '\0');
    size = ::flistxattr(from, names.data(), size_t(names.size()));
    if (size < 0)
        return errno == ERANGE ? copyExtendedAttributes(from, to) : 0;
    QByteArray value;
    for (const char *name = names.constData(); name < names.constData() + size; name += std::strlen(name) + 1) {
        ssize_t length = ::fgetxattr(from, name, nullptr, 0);
        if (length < 0)
            continue;
        value.resize(length);
        length = ::fgetxattr(from, name, value.data(), size_t(value.size()));
        if (length < 0)
            continue;
        if (::fsetxattr(to, name, value.constData(), size_t(length), 0) != 0 && !mayBeSkipped(name, errno))
            return errno;
    }
    return 0;
}

} // namespace

int copy(int from, const struct stat &old, int to)
{
    // Owner and group before the mode: a change of owner clears the
    // set-user-id and set-group-id bits. The caller has made sure this
    // user may give both (ownerAndGroupKept); a file system without owners
    // refuses, and the content is what matters there.
    [[maybe_unused]] const int ignored = ::fchown(to, old.st_uid, old.st_gid);
    if (::fchmod(to, old.st_mode & 07777) != 0)
        return errno;
    // The access ACL last: setting it sets the group bits of the mode to
    // its mask, which are the old file's, taken from the same ACL.
    return from >= 0 ? copyExtendedAttributes(from, to) : 0;
}

bool ownerAndGroupKept(const struct stat &old)
{
    if (::geteuid() == 0)
        return true;
    if (old.st_uid != ::geteuid())
        return false;
    if (old.st_gid == ::getegid())
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int got = ::getgroups(count, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, old.st_gid) != groups.begin() + got;
}

mode_t newFileMode()
{
    // The umask read without setting it (setting it, even back, races with
    // other threads making files): Linux shows it in the process status.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(0666 & ~mask);
            }
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mode_t(0666 & ~mask);
}

} // namespace fileattributes
