/*
 * Keeps small files that stay locked while a process works on them, so that a free lock marks work
 * left behind. create and replace write a locked file under an unfinished name and rename it, so
 * the .rec name is given only to a finished copy. The descriptor in m_fd carries the lock as well
 * as reads and overwrites, and closing it frees the record. takeAbandoned tries the lock of each
 * file it can open, turns the ones it gets into Records and deletes unfinished ones.
 */
#include "platform/heldrecord.h"

#include "platform/errors.h"
#include "platform/fdio.h"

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

// Thirteen base 36 digits hold any 64-bit number (36^12 is below 2^64, 36^13 above it), so the
// zero padding gives names of one length.
QByteArray randomName()
{
    QByteArray name = QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    return name.rightJustified(13, '0');
}

bool writeWhole(int fd, QByteArrayView bytes, qint64 offset)
{
    // pwrite may take fewer bytes than asked: of 10 bytes at offset 100, a write of 4 leaves 6 to
    // go at 104. On false, what was written before the failure stays in the file.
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
bool stillNamed(int fd, int dir, const QByteArray &name)
{
    struct stat mine, named;
    // Device and inode together identify a file. A descriptor stays usable after its name is
    // removed or given to another file, so a lock on it alone proves nothing about the name.
    return ::fstat(fd, &mine) == 0 && ::fstatat(dir, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
           && mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
}

// A new file in dir under a hidden unfinished name holding pieces, made
// readable by the user alone and held under its lock (in fd) before its
// first byte. durable: on the disk before this returns. Throws tarm::Error.
QByteArray heldCopy(int dir, const QList<QByteArrayView> &pieces, bool durable, int &fd)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray unfinished = kUnfinished + randomName();
        const int made =
            ::openat(dir, unfinished.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (made < 0 && errno == EEXIST)
            continue;
        if (made < 0)
            throw tarm::ioErrorFromErrno(errno);
        // Another process that looked for abandoned records may have taken
        // this one for a half made one and removed it before the lock.
        if (::flock(made, LOCK_EX) != 0 || !stillNamed(made, dir, unfinished)) {
            ::close(made);
            continue;
        }
        int err = fdio::writeAll(made, pieces);
        // Synced before the caller renames it, so that the final name does not reach the disk
        // ahead of the content.
        if (!err && durable && ::fdatasync(made) != 0)
            err = errno ? errno : EIO;
        if (err) {
            ::unlinkat(dir, unfinished.constData(), 0);
            ::close(made);
            throw tarm::ioErrorFromErrno(err);
        }
        if (fd >= 0)
            ::close(fd);
        // Set only on success: when this throws, the caller's descriptor is unchanged.
        fd = made;
        return unfinished;
    }
    throw tarm::ioErrorFromErrno(EEXIST);
}

// Gives unfinished the name; on failure it goes and this throws.
void rename(int dir, const QByteArray &unfinished, const QByteArray &name)
{
    if (::renameat(dir, unfinished.constData(), dir, name.constData()) != 0) {
        const int err = errno;
        ::unlinkat(dir, unfinished.constData(), 0);
        throw tarm::ioErrorFromErrno(err);
    }
}

} // namespace

// The source is left with -1, so its destructor does not close the descriptor and with it drop the
// lock.
Record::Record(Record &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_folder(std::move(other.m_folder)), m_name(std::move(other.m_name))
{
}

Record &Record::operator=(Record &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_folder = std::move(other.m_folder);
        m_name = std::move(other.m_name);
    }
    return *this;
}

Record::~Record()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

Record Record::create(statepaths::Folder folder, QByteArrayView text, bool durable)
{
    return create(folder, randomName(), {text}, durable);
}

Record Record::create(statepaths::Folder folder, const QByteArray &name, const QList<QByteArrayView> &pieces,
                      bool durable)
{
    Record record;
    record.m_folder = statefiles::open(folder);
    const int dir = record.m_folder.descriptor();
    const QByteArray unfinished = heldCopy(dir, pieces, durable, record.m_fd);
    record.m_name = name + kSuffix;
    try {
        rename(dir, unfinished, record.m_name);
    } catch (const tarm::Error &) {
        ::close(std::exchange(record.m_fd, -1));
        throw;
    }
    // The new name is an entry of the folder, which syncing the file does not cover.
    if (durable)
        ::fsync(dir);
    return record;
}

void Record::replace(const QList<QByteArrayView> &pieces, bool durable)
{
    const int dir = m_folder.descriptor();
    int fd = -1;
    const QByteArray unfinished = heldCopy(dir, pieces, durable, fd);
    try {
        rename(dir, unfinished, m_name);
    } catch (const tarm::Error &) {
        ::close(fd);
        throw;
    }
    // The old copy, now nameless, is let go only after the new one holds
    // the name: a look for abandoned records that opened the old one
    // finds it no longer named and leaves it.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    if (durable)
        ::fsync(dir);
}

QByteArray Record::read(qint64 offset, qint64 length) const
{
    QByteArray out;
    if (m_fd < 0)
        return out;
    struct stat st;
    if (::fstat(m_fd, &st) != 0 || offset >= st.st_size)
        return out;
    // A 10 byte record read from offset 8 for 5 bytes gives 2.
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

void Record::moveInto(statepaths::Folder folder)
{
    if (m_fd < 0)
        return;
    statefiles::Folder target = statefiles::open(folder);
    if (::renameat(m_folder.descriptor(), m_name.constData(), target.descriptor(), m_name.constData()) != 0)
        throw tarm::ioErrorFromErrno(errno);
    // Changed only after the rename worked, so that a throw leaves the record at its old place.
    // The lock is on the open file, not its name, and so lasts through the move.
    m_folder = std::move(target);
}

void Record::release()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
}

void Record::overwrite(qint64 offset, QByteArrayView bytes, bool durable)
{
    // In place through the held descriptor: name and lock stay as they are, unlike in replace,
    // which puts another file under the name.
    if (m_fd >= 0 && writeWhole(m_fd, bytes, offset) && durable)
        ::fdatasync(m_fd);
}

// The name goes while the lock is still held. Closed first, the record could be taken as abandoned
// by another process in between.
void Record::remove()
{
    if (m_fd < 0)
        return;
    ::unlinkat(m_folder.descriptor(), m_name.constData(), 0);
    ::close(std::exchange(m_fd, -1));
}

std::vector<Record> takeAbandoned(statepaths::Folder which, statefiles::SizeCheck sized)
{
    std::vector<Record> taken;
    const statefiles::Folder folder = statefiles::openExisting(which);
    if (!folder.isOpen())
        return taken;
    for (const QByteArray &name : statefiles::names(folder)) {
        const bool record = name.endsWith(kSuffix);
        if (!record && !name.startsWith(kUnfinished))
            continue;
        const int fd = statefiles::openTrusted(folder, name, O_RDWR, sized);
        if (fd < 0)
            continue;
        // LOCK_NB passes over a record in use instead of waiting for it. The name is checked after
        // the lock because the holder may have removed or replaced the record since our open.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !stillNamed(fd, folder.descriptor(), name)) {
            ::close(fd);
            continue;
        }
        if (!record) {
            ::unlinkat(folder.descriptor(), name.constData(), 0);
            ::close(fd);
            continue;
        }
        Record held;
        held.m_fd = fd;
        held.m_folder = folder.duplicate();
        held.m_name = name;
        taken.push_back(std::move(held));
    }
    return taken;
}

// All the records are taken before the first call of handle, and those it returns false for stay
// locked until the loop is over and the vector goes. The view passed to handle points into a
// temporary, valid during the call alone.
void forEachAbandoned(statepaths::Folder folder, const std::function<bool(QByteArrayView text)> &handle)
{
    for (Record &record : takeAbandoned(folder)) {
        if (handle(record.read(0, statefiles::kRecordLimit)))
            record.remove();
    }
}

} // namespace heldrecord
