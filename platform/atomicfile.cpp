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
#include <cstdio>
#include <climits>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>
#include <vector>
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

// Swaps the names of two files of one folder in one step, where the
// system can; false where it cannot (then neither name has changed).
bool swapNames(const QByteArray &a, const QByteArray &b)
{
#ifdef RENAME_EXCHANGE
    return ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE) == 0;
#else
    Q_UNUSED(a);
    Q_UNUSED(b);
    return false;
#endif
}

// Finishes replaced files one after the other on a thread of its own:
// makes the new copy durable, then lets the old file go.
//
// The new copy is complete and closed before it takes the old file's place
// (close reports what a network file system could not store), so the sync
// is not needed for the replacement to be safe from a failed or
// interrupted write; it only narrows the time a power cut could still lose
// the new bytes. Waiting for the sync in the command itself made saving a
// big page five times slower than writing it.
//
// Where the system can, the new copy and the old file swap names, so the
// old file stays whole under the new copy's name until the new bytes are
// on the disk, and is removed only then. A plain rename over the old file
// made ext4 start writing the whole new file in the rename, which tripled
// the time of saving a big page. Elsewhere the old file is held open across
// the rename, so that freeing its pages (which waits for any of them still
// on their way to the disk) happens here when it is closed.
class DiskSyncer {
public:
    static DiskSyncer &instance()
    {
        static DiskSyncer syncer;
        return syncer;
    }

    struct Task {
        enum Kind { Finish, Drop } kind;
        int file;            // a descriptor of the new copy, this thread's own
        int folder = -1;     // Finish: its folder
        int replaced = -1;   // Finish: the old file
        QByteArray oldCopy;  // Finish: the old file's name after a swap, removed last
    };

    // Takes the descriptors over.
    void add(const Task &task)
    {
        std::unique_lock lock(mutex_);
        if (!thread_.joinable())
            thread_ = std::thread([this] { serve(); });
        // Saves faster than the disk takes them wait, rather than holding
        // ever more open files.
        changed_.wait(lock, [&] { return queue_.size() < kMostWaiting; });
        queue_.push_back(task);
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

    static void run(const Task &task)
    {
        switch (task.kind) {
        case Task::Finish:
            ::fdatasync(task.file);
            ::close(task.file);
            if (task.folder >= 0) {
                ::fsync(task.folder);
                ::close(task.folder);
            }
            if (task.replaced >= 0)
                ::close(task.replaced);
            if (!task.oldCopy.isEmpty())
                ::unlink(task.oldCopy.constData());
            return;
        case Task::Drop:
            ::close(task.file);
            return;
        }
    }

    void serve()
    {
#ifdef __linux__
        pthread_setname_np(pthread_self(), "tarm-disk");
#endif
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty())
                return;
            const Task task = queue_.front();
            queue_.pop_front();
            busy_ = true;
            lock.unlock();
            run(task);
            lock.lock();
            busy_ = false;
            changed_.notify_all();
        }
    }

    static constexpr size_t kMostWaiting = 16;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Task> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace

struct Replacement::State {
    QByteArray target;
    QByteArray temp;        // empty when writing the file itself
    int fd = -1;
    // A second descriptor of the same file for the finishing thread, which
    // closes it; closing the first is what reports the errors of a network
    // file system.
    int theirs = -1;
    bool failHalfway = false;

    void opened()
    {
        theirs = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    }

    void dropTheirs()
    {
        if (theirs >= 0)
            DiskSyncer::instance().add({DiskSyncer::Task::Drop, theirs, -1, -1, {}});
        theirs = -1;
    }

    // Ends the attempt: the new copy goes, the old file stays.
    [[noreturn]] void abandon(int err)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        dropTheirs();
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
        d->opened();
        return;
    }
    d->opened();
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
    d->dropTheirs();
    if (!d->temp.isEmpty())
        ::unlink(d->temp.constData());
}

void Replacement::write(QByteArrayView piece)
{
    write(QList<QByteArrayView>{piece});
}

void Replacement::write(const QList<QByteArrayView> &pieces)
{
    if (d->fd < 0)
        fail(EBADF);
    std::vector<iovec> parts;
    parts.reserve(size_t(pieces.size()));
    for (const QByteArrayView piece : pieces)
        parts.push_back({const_cast<char *>(piece.data()), size_t(piece.size())});
    if (d->failHalfway && !parts.empty()) {
        // As a full disk does: half of the first piece goes in, then none.
        parts.resize(1);
        parts[0].iov_len /= 2;
    }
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
    if (d->failHalfway)
        d->abandon(ENOSPC);
}

void Replacement::commit()
{
    if (d->fd < 0)
        fail(EBADF);
    const int fd = std::exchange(d->fd, -1);
    if (::close(fd) != 0)
        d->abandon(errno);
    int replaced = -1;
    QByteArray oldCopy;
    if (!d->temp.isEmpty()) {
        if (swapNames(d->temp, d->target)) {
            oldCopy = d->temp;
        } else {
            // The old file held open across the rename: see DiskSyncer.
            replaced = ::open(d->target.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
            if (::rename(d->temp.constData(), d->target.constData()) != 0) {
                const int err = errno;
                if (replaced >= 0)
                    ::close(replaced);
                d->abandon(err);
            }
        }
    }
    d->temp.clear();
    if (d->theirs >= 0) {
        const int folder = ::open(folderOf(d->target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DiskSyncer::instance().add(
            {DiskSyncer::Task::Finish, std::exchange(d->theirs, -1), folder, replaced, oldCopy});
    } else {
        if (replaced >= 0)
            ::close(replaced);
        if (!oldCopy.isEmpty())
            ::unlink(oldCopy.constData());
    }
}

void waitUntilOnDisk()
{
    DiskSyncer::instance().waitUntilEmpty();
}

#endif

} // namespace atomicfile
