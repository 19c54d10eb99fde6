#include "platform/atomicfile.h"

#include "platform/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <utility>

#ifdef Q_OS_WIN
#include <QSaveFile>
#else
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <climits>
#include <sys/stat.h>
#include <sys/uio.h>
#include <vector>
#include <thread>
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

void write(const QString &path, QByteArrayView data)
{
    Replacement file(path);
    file.write(data);
    file.commit();
}

#ifdef Q_OS_WIN

struct Replacement::State {
    QSaveFile file;
    bool failHalfway = false;
    explicit State(const QString &path) : file(path) {}
};

Replacement::Replacement(const QString &path) : d(std::make_unique<State>(path))
{
    d->failHalfway = std::exchange(g_failNext, false);
    QFileInfo info(path);
    if (info.isDir())
        throw tarm::ioError(tarm::AccessDenied);
    if (!info.absoluteDir().exists())
        throw tarm::ioError(tarm::PathNotFound);
    d->file.setDirectWriteFallback(true);
    if (!d->file.open(QIODevice::WriteOnly))
        throw tarm::ioError(tarm::AccessDenied);
}

Replacement::~Replacement() = default;   // QSaveFile drops an uncommitted copy

void Replacement::write(QByteArrayView piece)
{
    const qsizetype n = d->failHalfway ? piece.size() / 2 : piece.size();
    if (d->file.write(piece.data(), n) != n || d->failHalfway) {
        d->file.cancelWriting();
        throw tarm::ioError(tarm::DiskFull);
    }
}

void Replacement::write(const QList<QByteArrayView> &pieces)
{
    for (const QByteArrayView piece : pieces)
        write(piece);
}

void Replacement::commit()
{
    if (!d->file.commit())
        throw tarm::ioError(tarm::AccessDenied);
}

void waitUntilOnDisk() {}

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

// Finishes replaced files one after the other on a thread of its own:
// makes the new copy durable, then lets the old file go.
//
// The new copy is complete and closed before it takes the old file's place
// (close reports what a network file system could not store), so the sync
// is not needed for the rename to be safe from a failed or interrupted
// write; it only narrows the time a power cut could still lose the new
// bytes. Ext4, the usual file system here, writes a file renamed over
// another before it commits the rename anyway. Waiting for the sync in the
// command itself made saving a big page five times slower than writing it.
//
// The old file is held open across the rename, so that freeing its pages
// (which waits for any of them still on their way to the disk) happens
// here when it is closed, not in the rename.
class DiskSyncer {
public:
    static DiskSyncer &instance()
    {
        static DiskSyncer syncer;
        return syncer;
    }

    struct Finish {
        int file;       // the new copy
        int folder;     // its folder, or -1
        int replaced;   // the old file, or -1
    };

    // Takes the descriptors over.
    void add(Finish finish)
    {
        std::unique_lock lock(mutex_);
        if (!thread_.joinable())
            thread_ = std::thread([this] { serve(); });
        // Saves faster than the disk takes them wait, rather than holding
        // ever more open files.
        changed_.wait(lock, [&] { return queue_.size() < kMostWaiting; });
        queue_.push_back(finish);
        changed_.notify_all();
    }

    void waitUntilEmpty()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return queue_.empty() && !busy_; });
    }

private:
    ~DiskSyncer()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            changed_.notify_all();
        }
        if (thread_.joinable())
            thread_.join();
    }

    void serve()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty())
                return;
            const Finish finish = queue_.front();
            queue_.pop_front();
            busy_ = true;
            lock.unlock();
            ::fdatasync(finish.file);
            ::close(finish.file);
            if (finish.folder >= 0) {
                ::fsync(finish.folder);
                ::close(finish.folder);
            }
            if (finish.replaced >= 0)
                ::close(finish.replaced);
            lock.lock();
            busy_ = false;
            changed_.notify_all();
        }
    }

    static constexpr size_t kMostWaiting = 8;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Finish> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace

struct Replacement::State {
    QByteArray target;
    QByteArray temp;        // empty when writing the file itself
    int fd = -1;
    bool failHalfway = false;

    // Ends the attempt: the new copy goes, the old file stays.
    [[noreturn]] void abandon(int err)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        if (!temp.isEmpty())
            ::unlink(temp.constData());
        temp.clear();
        fail(err);
    }
};

Replacement::Replacement(const QString &path) : d(std::make_unique<State>())
{
    d->failHalfway = std::exchange(g_failNext, false);
    d->target = targetOf(path);
    struct stat st;
    const bool exists = ::stat(d->target.constData(), &st) == 0;
    if (exists) {
        if (S_ISDIR(st.st_mode))
            fail(EISDIR);
        // A file the user may not write stays as it is, even though the
        // folder would let a new copy take its place.
        if (::access(d->target.constData(), W_OK) != 0)
            fail(errno);
    }

    const QByteArray folder = folderOf(d->target);
    const QByteArray base = d->target.mid(d->target.lastIndexOf('/') + 1);
    for (int attempt = 0; attempt < 100 && d->fd < 0; ++attempt) {
        d->temp = folder + "/." + base + ".tarm-" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        d->fd = ::open(d->temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (d->fd < 0 && errno != EEXIST)
            break;
    }
    if (d->fd < 0) {
        const int err = errno;
        d->temp.clear();
        if (!(exists && (err == EACCES || err == EPERM)))
            fail(err);
        // A folder that admits no new file while the file itself may be
        // written: the file is written in place.
        d->fd = ::open(d->target.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (d->fd < 0)
            fail(errno);
        return;
    }
    if (exists) {
        if (::fchmod(d->fd, st.st_mode & 07777) != 0)
            d->abandon(errno);
        // Keeping the owner works only for the owner or root; either way
        // the content is what matters.
        [[maybe_unused]] const int ignored = ::fchown(d->fd, st.st_uid, st.st_gid);
    }
}

Replacement::~Replacement()
{
    if (d->fd >= 0)
        ::close(d->fd);
    if (!d->temp.isEmpty())
        ::unlink(d->temp.constData());
}

void Replacement::write(QByteArrayView piece)
{
    if (d->fd < 0)
        fail(EBADF);
    const qsizetype n = d->failHalfway ? piece.size() / 2 : piece.size();
    if (!writeAll(d->fd, piece.data(), n))
        d->abandon(errno);
    if (d->failHalfway)
        d->abandon(ENOSPC);
}

void Replacement::write(const QList<QByteArrayView> &pieces)
{
    if (d->failHalfway || pieces.size() < 2) {
        for (const QByteArrayView piece : pieces)
            write(piece);
        return;
    }
    if (d->fd < 0)
        fail(EBADF);
    std::vector<iovec> parts;
    for (const QByteArrayView piece : pieces)
        parts.push_back({const_cast<char *>(piece.data()), size_t(piece.size())});
    size_t first = 0;
    while (first < parts.size()) {
        const ssize_t w = ::writev(d->fd, parts.data() + first, int(std::min<size_t>(parts.size() - first, IOV_MAX)));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            d->abandon(errno);
        }
        // Past what was written; a piece written in part goes on from there.
        size_t left = size_t(w);
        while (first < parts.size() && left >= parts[first].iov_len) {
            left -= parts[first].iov_len;
            ++first;
        }
        if (left > 0) {
            parts[first].iov_base = static_cast<char *>(parts[first].iov_base) + left;
            parts[first].iov_len -= left;
        }
    }
}

void Replacement::commit()
{
    if (d->fd < 0)
        fail(EBADF);
    // The descriptor kept for the sync is a second one: closing the first
    // is what reports the errors of a network file system.
    const int keep = ::fcntl(d->fd, F_DUPFD_CLOEXEC, 0);
    const int fd = std::exchange(d->fd, -1);
    if (::close(fd) != 0) {
        const int err = errno;
        if (keep >= 0)
            ::close(keep);
        d->abandon(err);
    }
    int replaced = -1;
    if (!d->temp.isEmpty()) {
        replaced = ::open(d->target.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (::rename(d->temp.constData(), d->target.constData()) != 0) {
            const int err = errno;
            for (const int f : {keep, replaced}) {
                if (f >= 0)
                    ::close(f);
            }
            d->abandon(err);
        }
    }
    d->temp.clear();
    const int folder = keep >= 0 ? ::open(folderOf(d->target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    if (keep >= 0)
        DiskSyncer::instance().add({keep, folder, replaced});
    else if (replaced >= 0)
        ::close(replaced);
}

void waitUntilOnDisk()
{
    DiskSyncer::instance().waitUntilEmpty();
}

#endif

} // namespace atomicfile
