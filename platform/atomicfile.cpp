#include "platform/atomicfile.h"

#include "platform/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#ifdef Q_OS_WIN
#include <QSaveFile>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
bool g_failNext = false;
}

namespace atomicfile {

void failNextWriteForTests()
{
    g_failNext = true;
}

#ifdef Q_OS_WIN

void write(const QString &path, QByteArrayView data)
{
    const bool fail = std::exchange(g_failNext, false);
    QFileInfo info(path);
    if (info.isDir())
        throw tarm::ioError(tarm::AccessDenied);
    if (!info.absoluteDir().exists())
        throw tarm::ioError(tarm::PathNotFound);
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        throw tarm::ioError(tarm::AccessDenied);
    const qsizetype n = fail ? data.size() / 2 : data.size();
    if (file.write(data.data(), n) != n || fail) {
        file.cancelWriting();
        throw tarm::ioError(tarm::DiskFull);
    }
    if (!file.commit())
        throw tarm::ioError(tarm::AccessDenied);
}

#else

namespace {

[[noreturn]] void fail(int err)
{
    throw tarm::ioErrorFromErrno(err);
}

bool writeAll(int fd, const char *p, qsizetype n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, size_t(n));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= w;
    }
    return true;
}

// The file a write lands in: a symbolic link is followed, as an editor
// saving through a link is expected to change the linked file.
QByteArray targetOf(const QString &path)
{
    QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::lstat(native.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char buf[PATH_MAX];
        if (::realpath(native.constData(), buf))
            return QByteArray(buf);
    }
    return native;
}

QByteArray folderOf(const QByteArray &target)
{
    const qsizetype slash = target.lastIndexOf('/');
    if (slash < 0)
        return QByteArray(".");
    if (slash == 0)
        return QByteArray("/");
    return target.left(slash);
}

// Writes into the existing file itself, for a folder that admits no new
// file while the file itself may be written.
void writeInPlace(const QByteArray &target, QByteArrayView data, bool failHalfway)
{
    const int fd = ::open(target.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        fail(errno);
    const qsizetype n = failHalfway ? data.size() / 2 : data.size();
    if (!writeAll(fd, data.data(), n) || failHalfway) {
        const int err = failHalfway ? ENOSPC : errno;
        ::close(fd);
        fail(err);
    }
    if (::close(fd) != 0)
        fail(errno);
}

} // namespace

void write(const QString &path, QByteArrayView data)
{
    const bool failHalfway = std::exchange(g_failNext, false);
    const QByteArray target = targetOf(path);
    struct stat st;
    const bool exists = ::stat(target.constData(), &st) == 0;
    if (exists) {
        if (S_ISDIR(st.st_mode))
            fail(EISDIR);
        // A file the user may not write stays as it is, even though the
        // folder would let a new copy take its place.
        if (::access(target.constData(), W_OK) != 0)
            fail(errno);
    }

    const QByteArray folder = folderOf(target);
    const QByteArray base = target.mid(target.lastIndexOf('/') + 1);
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + "/." + base + ".tarm-"
               + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int err = errno;
        if (exists && (err == EACCES || err == EPERM))
            return writeInPlace(target, data, failHalfway);
        fail(err);
    }

    auto abandon = [&](int err) {
        ::close(fd);
        ::unlink(temp.constData());
        fail(err);
    };
    if (exists) {
        if (::fchmod(fd, st.st_mode & 07777) != 0)
            abandon(errno);
        // Keeping the owner works only for the owner or root; either way
        // the content is what matters.
        [[maybe_unused]] const int ignored = ::fchown(fd, st.st_uid, st.st_gid);
    }
    const qsizetype n = failHalfway ? data.size() / 2 : data.size();
    if (!writeAll(fd, data.data(), n))
        abandon(errno);
    if (failHalfway)
        abandon(ENOSPC);
    if (::fdatasync(fd) != 0)
        abandon(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        fail(err);
    }
    if (::rename(temp.constData(), target.constData()) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        fail(err);
    }
}

#endif

} // namespace atomicfile
