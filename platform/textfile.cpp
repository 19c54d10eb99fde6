#include "platform/textfile.h"

#include "platform/cp1251.h"
#include "platform/errors.h"

#include <QFile>

#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace textfile {

namespace {

// The memory a page of this many bytes takes at its peak while it is
// opened: its text in UTF-16 twice (the decoded text and the pane's copy of
// it) and the pane's blocks and layout. Measured: a 20 MB page took the
// program's resident size to 135 MB.
constexpr qint64 kPeakPerByte = 7;

// MemAvailable from /proc/meminfo in bytes; -1 where it cannot be read.
qint64 availableMemory()
{
    QFile info(QStringLiteral("/proc/meminfo"));
    if (!info.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : info.readAll().split('\n')) {
        if (line.startsWith("MemAvailable:")) {
            bool ok = false;
            const qint64 kb = line.mid(13).trimmed().split(' ').value(0).toLongLong(&ok);
            return ok ? kb * 1024 : -1;
        }
    }
    return -1;
}

struct Refusals {
    const QString &path;
    Reason reason;

    tarm::Error operator()(const QString &why) const
    {
        if (reason == Reason::Omitted)
            return tarm::cannotOpenFile(path);
        return tarm::Error(tarm::cannotOpenFile(path).text() + u'\n' + why);
    }

    void checkFits(qint64 size) const
    {
        if (!fitsInMemory(size))
            throw (*this)(QStringLiteral("Недостаточно памяти, чтобы открыть файл."));
    }
};

QByteArray bytesOf(const QString &path, const Refusals &refused)
{
#ifdef Q_OS_WIN
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw tarm::cannotOpenFile(path);
    refused.checkFits(file.size());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw tarm::cannotOpenFile(path);
    return bytes;
#else
    // Opened without waiting (a FIFO would wait for a writer), and taken
    // only when it is a regular file: a device such as /dev/zero reads
    // forever.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        throw tarm::cannotOpenFile(path);
    QFile file;
    file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    struct stat st;
    if (::fstat(fd, &st) != 0)
        throw tarm::cannotOpenFile(path);
    if (!S_ISREG(st.st_mode))
        throw refused(QStringLiteral("Это не обычный файл."));
    refused.checkFits(qint64(st.st_size));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw tarm::cannotOpenFile(path);
    return bytes;
#endif
}

} // namespace

bool fitsInMemory(qint64 size)
{
    const qint64 available = availableMemory();
    return available < 0 || size <= available / kPeakPerByte;
}

QByteArray readBytes(const QString &path, Reason reason)
{
    return bytesOf(path, Refusals{path, reason});
}

QString read(const QString &path, Reason reason)
{
    return cp1251::decodeLines(readBytes(path, reason));
}

} // namespace textfile
