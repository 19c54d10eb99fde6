#include "platform/textfile.h"

#include "platform/cp1251.h"
#include "platform/errors.h"

#include <QFile>

#include <algorithm>

#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace textfile {

namespace {

// The memory a file of this many bytes takes at its peak while it is
// opened by a reader that does not check for itself: its text in UTF-16
// twice and a control's blocks and layout.
constexpr double kPeakPerByte = 7;

// Read a piece at a time, so that a reader that is stopped stops soon.
constexpr qint64 kReadPiece = 64 << 20;

} // namespace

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

tarm::Error refusal(const QString &path, Reason reason, const QString &why)
{
    if (reason == Reason::Omitted)
        return tarm::cannotOpenFile(path);
    return tarm::Error(tarm::cannotOpenFile(path).text() + u'\n' + why);
}

QString noMemoryReason()
{
    return QStringLiteral("Недостаточно памяти, чтобы открыть файл.");
}

namespace {

struct Refusals {
    const QString &path;
    Reason reason;
    const Reading &reading;

    tarm::Error operator()(const QString &why) const { return refusal(path, reason, why); }

    void checkFits(qint64 size) const
    {
        const qint64 available = availableMemory();
        if (available >= 0 && double(size) * reading.peakPerByte > double(available))
            throw (*this)(noMemoryReason());
    }

    // The whole file, a piece at a time; what was read when stopped.
    QByteArray readAll(QFile &file, qint64 size) const
    {
        if (!reading.stopped)
            return file.readAll();
        QByteArray bytes;
        bytes.reserve(size);
        while (!reading.stopped()) {
            const qsizetype at = bytes.size();
            // Up to the size told, then on while the file still gives.
            const qint64 piece = at < size ? std::min(kReadPiece, size - at) : kReadPiece;
            bytes.resize(at + piece);
            const qint64 got = file.read(bytes.data() + at, piece);
            bytes.truncate(at + std::max<qint64>(got, 0));
            if (got <= 0)
                break;
        }
        return bytes;
    }
};

QByteArray bytesOf(const QString &path, const Refusals &refused)
{
#ifdef Q_OS_WIN
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw tarm::cannotOpenFile(path);
    refused.checkFits(file.size());
    QByteArray bytes = refused.readAll(file, file.size());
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
        throw refused(tarm::notRegularFile().text());
    refused.checkFits(qint64(st.st_size));
    QByteArray bytes = refused.readAll(file, qint64(st.st_size));
    if (file.error() != QFileDevice::NoError)
        throw tarm::cannotOpenFile(path);
    return bytes;
#endif
}

} // namespace

bool fitsInMemory(qint64 size)
{
    const qint64 available = availableMemory();
    return available < 0 || double(size) * kPeakPerByte <= double(available);
}

QByteArray readBytes(const QString &path, Reason reason)
{
    return readBytes(path, reason, Reading{});
}

QByteArray readBytes(const QString &path, Reason reason, const Reading &reading)
{
    return bytesOf(path, Refusals{path, reason, reading});
}

QString read(const QString &path, Reason reason)
{
    return cp1251::decodeLines(readBytes(path, reason));
}

} // namespace textfile
