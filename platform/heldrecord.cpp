#include "platform/heldrecord.h"

#include "platform/errors.h"
#include "platform/fdio.h"
#include "platform/statepaths.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace heldrecord {

namespace {

const QByteArray kSuffix = ".rec";
const QByteArray kUnfinished = ".new-";

QByteArray randomName()
{
    QByteArray name = QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    return name.rightJustified(13, '0');
}

bool writeWhole(int fd, QByteArrayView bytes, qint64 offset)
{
    while (!bytes.isEmpty()) {
        const ssize_t w = ::pwrite(fd, bytes.data(), size_t(bytes.size()), offset);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        bytes = bytes.sliced(w);
        offset += w;
    }
    return true;
}

// Still the file under its name: not removed by another process between
// our open and our lock.
bool stillNamed(int fd, const QByteArray &path)
{
    struct stat mine, named;
    return ::fstat(fd, &mine) == 0 && ::lstat(path.constData(), &named) == 0 && mine.st_dev == named.st_dev
           && mine.st_ino == named.st_ino;
}

} // namespace

Record::Record(Record &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path))
{
}

Record &Record::operator=(Record &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
    }
    return *this;
}

Record::~Record()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

Record Record::create(const QString &folder, QByteArrayView text, bool durable)
{
    statepaths::make(folder);
    const QByteArray dir = QFile::encodeName(folder);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = randomName();
        const QByteArray unfinished = dir + '/' + kUnfinished + name;
        const int fd = ::open(unfinished.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            throw tarm::ioErrorFromErrno(errno);
        Record record;
        record.m_fd = fd;
        // Another process that looked for abandoned records may have taken
        // this one for a half made one and removed it before the lock.
        if (::flock(fd, LOCK_EX) != 0 || !stillNamed(fd, unfinished))
            continue;
        if (!writeWhole(fd, text, 0) || (durable && ::fdatasync(fd) != 0)) {
            const int err = errno ? errno : EIO;
            ::unlink(unfinished.constData());
            throw tarm::ioErrorFromErrno(err);
        }
        record.m_path = dir + '/' + name + kSuffix;
        if (::rename(unfinished.constData(), record.m_path.constData()) != 0) {
            const int err = errno;
            ::unlink(unfinished.constData());
            throw tarm::ioErrorFromErrno(err);
        }
        if (durable)
            fdio::syncFolder(dir.constData());
        return record;
    }
    throw tarm::ioErrorFromErrno(EEXIST);
}

void Record::overwrite(qint64 offset, QByteArrayView bytes, bool durable)
{
    if (m_fd >= 0 && writeWhole(m_fd, bytes, offset) && durable)
        ::fdatasync(m_fd);
}

void Record::remove()
{
    if (m_fd < 0)
        return;
    ::unlink(m_path.constData());
    ::close(std::exchange(m_fd, -1));
}

void forEachAbandoned(const QString &folder, const std::function<bool(QByteArrayView text)> &handle)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QByteArray native = QFile::encodeName(dir.filePath(name));
        const QByteArray bare = QFile::encodeName(name);
        const bool record = bare.endsWith(kSuffix);
        if (!record && !bare.startsWith(kUnfinished))
            continue;
        const int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !stillNamed(fd, native)) {
            ::close(fd);
            continue;
        }
        bool done = !record;
        if (record) {
            QByteArray text;
            char buf[4096];
            ssize_t n;
            while ((n = ::read(fd, buf, sizeof buf)) > 0 && text.size() < (1 << 16))
                text.append(buf, n);
            done = handle(text);
        }
        if (done)
            ::unlink(native.constData());
        ::close(fd);
    }
}

} // namespace heldrecord
