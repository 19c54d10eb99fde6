#include "platform/heldrecord.h"

#include "platform/errors.h"
#include "platform/fdio.h"
#include "platform/statepaths.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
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

// A new file in dir under a hidden unfinished name holding pieces, made
// readable by the user alone and held under its lock (in fd) before its
// first byte. durable: on the disk before this returns. Throws tarm::Error.
QByteArray heldCopy(const QByteArray &dir, const QList<QByteArrayView> &pieces, bool durable, int &fd)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray unfinished = dir + '/' + kUnfinished + randomName();
        const int made = ::open(unfinished.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (made < 0 && errno == EEXIST)
            continue;
        if (made < 0)
            throw tarm::ioErrorFromErrno(errno);
        // Another process that looked for abandoned records may have taken
        // this one for a half made one and removed it before the lock.
        if (::flock(made, LOCK_EX) != 0 || !stillNamed(made, unfinished)) {
            ::close(made);
            continue;
        }
        int err = fdio::writeAll(made, pieces);
        if (!err && durable && ::fdatasync(made) != 0)
            err = errno ? errno : EIO;
        if (err) {
            ::unlink(unfinished.constData());
            ::close(made);
            throw tarm::ioErrorFromErrno(err);
        }
        if (fd >= 0)
            ::close(fd);
        fd = made;
        return unfinished;
    }
    throw tarm::ioErrorFromErrno(EEXIST);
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
    return create(folder, randomName(), {text}, durable);
}

Record Record::create(const QString &folder, const QByteArray &name, const QList<QByteArrayView> &pieces,
                      bool durable)
{
    statepaths::make(folder);
    const QByteArray dir = QFile::encodeName(folder);
    Record record;
    const QByteArray unfinished = heldCopy(dir, pieces, durable, record.m_fd);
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

void Record::replace(const QList<QByteArrayView> &pieces, bool durable)
{
    const qsizetype slash = m_path.lastIndexOf('/');
    const QByteArray dir = m_path.left(slash);
    int fd = -1;
    const QByteArray unfinished = heldCopy(dir, pieces, durable, fd);
    if (::rename(unfinished.constData(), m_path.constData()) != 0) {
        const int err = errno;
        ::unlink(unfinished.constData());
        ::close(fd);
        throw tarm::ioErrorFromErrno(err);
    }
    // The old copy, now nameless, is let go only after the new one holds
    // the name: a look for abandoned records that opened the old one
    // finds it no longer named and leaves it.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    if (durable)
        fdio::syncFolder(dir.constData());
}

QByteArray Record::read(qint64 offset, qint64 length) const
{
    QByteArray out;
    if (m_fd < 0)
        return out;
    struct stat st;
    if (::fstat(m_fd, &st) != 0 || offset >= st.st_size)
        return out;
    out.resize(qsizetype(std::min<qint64>(length, st.st_size - offset)));
    qsizetype done = 0;
    while (done < out.size()) {
        const ssize_t n = ::pread(m_fd, out.data() + done, size_t(out.size() - done), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    out.truncate(done);
    return out;
}

qint64 Record::size() const
{
    struct stat st;
    return m_fd >= 0 && ::fstat(m_fd, &st) == 0 ? qint64(st.st_size) : -1;
}

void Record::moveInto(const QString &folder)
{
    if (m_fd < 0)
        return;
    statepaths::make(folder);
    const QByteArray target = QFile::encodeName(folder) + m_path.mid(m_path.lastIndexOf('/'));
    if (::rename(m_path.constData(), target.constData()) != 0)
        throw tarm::ioErrorFromErrno(errno);
    m_path = target;
}

void Record::release()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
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

std::vector<Record> takeAbandoned(const QString &folder)
{
    std::vector<Record> taken;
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
        if (!record) {
            ::unlink(native.constData());
            ::close(fd);
            continue;
        }
        Record held;
        held.m_fd = fd;
        held.m_path = native;
        taken.push_back(std::move(held));
    }
    return taken;
}

void forEachAbandoned(const QString &folder, const std::function<bool(QByteArrayView text)> &handle)
{
    for (Record &record : takeAbandoned(folder)) {
        if (handle(record.read(0, 1 << 16)))
            record.remove();
    }
}

} // namespace heldrecord
