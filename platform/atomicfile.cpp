#include "platform/atomicfile.h"

#include "platform/errors.h"
#include "platform/fdio.h"
#include "platform/fileattributes.h"
#include "platform/heldrecord.h"
#include "platform/inplacewrite.h"
#include "platform/leftovers.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <utility>

#ifdef Q_OS_WIN
#include <QSaveFile>
#else
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <climits>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>
#endif

namespace atomicfile {

void write(const QString &path, QByteArrayView data, WriteFaults *faults)
{
    Replacement file(path, faults);
    file.write(data);
    file.commit();
}

#ifdef Q_OS_WIN

struct Replacement::State {
    QSaveFile file;
    bool failHalfway = false;
    explicit State(const QString &path) : file(path) {}
};

Replacement::Replacement(const QString &path, WriteFaults *faults) : d(std::make_unique<State>(path))
{
    d->failHalfway = faults && faults->takeFullDisk();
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

std::optional<fileidentity::Identity> Replacement::identity() const
{
    return fileidentity::of(d->file.fileName());
}

#else

namespace {

[[noreturn]] void fail(int err)
{
    throw tarm::ioErrorFromErrno(err);
}

// The file a write lands in: a symbolic link is followed, as an editor
// saving through a link is expected to change the linked file. A link to
// nothing is replaced by the file: following it could make the file
// wherever the link's owner chose, in any folder the saving user may write.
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

// The new copy's name: short, so that any name the folder takes can be
// saved (a name of 255 bytes with a prefix and suffix of its own would not
// fit), and of this program's own shape.
QByteArray newCopyName()
{
    QByteArray tail = QByteArray::number(QRandomGenerator::global()->generate64() % 2821109907456ULL, 36);
    return ".tarm-" + tail.rightJustified(8, '0');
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
// big page several times slower than writing it (save_20mb).
//
// Where the system can, the new copy and the old file swap names, so the
// old file stays whole under the new copy's name until the new bytes are
// on the disk, and is removed only then. A plain rename over the old file
// made ext4 start writing the whole new file in the rename, which took
// save_20mb far over its limit. Elsewhere the old file is held open across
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
        QByteArray target;   // Finish: the file saved
        heldrecord::Record leftover;   // Finish: the record of oldCopy
    };

    // Takes the descriptors over.
    void add(Task &&task)
    {
        std::unique_lock lock(mutex_);
        if (!thread_.joinable())
            thread_ = std::thread([this] { serve(); });
        // Saves faster than the disk takes them wait, rather than holding
        // ever more open files.
        changed_.wait(lock, [&] { return queue_.size() < kMostWaiting; });
        queue_.push_back(std::move(task));
        changed_.notify_all();
    }

    void waitUntilEmpty()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return queue_.empty() && !busy_; });
    }

    // Waits until the file's earlier saves are on the disk, so that its
    // folder holds at most one old copy of it at any time.
    void waitFor(const QByteArray &target)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] {
            return running_ != target
                   && std::none_of(queue_.begin(), queue_.end(), [&](const Task &t) { return t.target == target; });
        });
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

    static void run(Task &task)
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
            task.leftover.remove();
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
            Task task = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
            running_ = task.target;
            lock.unlock();
            run(task);
            lock.lock();
            busy_ = false;
            running_.clear();
            changed_.notify_all();
        }
    }

    static constexpr size_t kMostWaiting = 16;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Task> queue_;
    bool busy_ = false;
    QByteArray running_;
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
    heldrecord::Record leftover;                   // of temp
    std::unique_ptr<inplacewrite::Writer> inPlace;  // writing the file itself
    std::optional<fileidentity::Identity> identity;
    mode_t setIdBits = 0;   // the old file's set-user-id and set-group-id bits

    // A write by anyone but root clears these two bits of an executable
    // file: they are set again once the bytes are in.
    void setIdBitsAgain(int file) const
    {
        struct stat st;
        if (setIdBits && ::fstat(file, &st) == 0 && (st.st_mode & setIdBits) != setIdBits)
            ::fchmod(file, (st.st_mode & 07777) | setIdBits);
    }

    void opened()
    {
        theirs = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    }

    void dropTheirs()
    {
        if (theirs >= 0)
            DiskSyncer::instance().add({DiskSyncer::Task::Drop, theirs, -1, -1, {}, {}, {}});
        theirs = -1;
    }

    void dropTemp()
    {
        if (!temp.isEmpty())
            ::unlink(temp.constData());
        temp.clear();
        leftover.remove();
    }

    // Ends the attempt: the new copy goes, the old file stays.
    [[noreturn]] void abandon(int err)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        dropTheirs();
        dropTemp();
        fail(err);
    }

    // Makes the new copy beside the target, its name recorded first.
    // Returns 0 or the errno of the failure.
    int createTemp(const QByteArray &folder)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = newCopyName();
            temp = folder + '/' + name;
            leftover = leftovers::record(folder, name);
            // Readable by this user alone until it has the old file's
            // owner and mode: another user's open now would keep reading.
            fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0)
                return 0;
            const int err = errno;
            temp.clear();
            leftover.remove();
            if (err != EEXIST)
                return err;
        }
        return EEXIST;
    }
};

Replacement::Replacement(const QString &path, WriteFaults *faults) : d(std::make_unique<State>())
{
    d->failHalfway = faults && faults->takeFullDisk();
    d->target = targetOf(path);
    struct stat st;
    const bool exists = ::stat(d->target.constData(), &st) == 0;
    if (exists) {
        d->setIdBits = st.st_mode & (S_ISUID | S_ISGID);
        if (S_ISDIR(st.st_mode))
            fail(EISDIR);
        // A FIFO or a device stays as it is: a new copy would take its
        // place, and bytes written to it would go to a reader or a disk.
        if (!S_ISREG(st.st_mode))
            throw tarm::notRegularFile();
        // A file the user may not write stays as it is, even though the
        // folder would let a new copy take its place.
        if (::access(d->target.constData(), W_OK) != 0)
            fail(errno);
    }
    const QByteArray folder = folderOf(d->target);
    leftovers::removeAbandoned(folder);
    DiskSyncer::instance().waitFor(d->target);

    // Written in place: a file with other names, which must see the new
    // text too, and a file whose owner or group a new copy could not keep
    // (another user's, or of a group the user is not in): the new copy
    // would take it from its owner, or give what the group may read to
    // the user's own group.
    bool inPlace = exists && S_ISREG(st.st_mode) && (st.st_nlink > 1 || !fileattributes::ownerAndGroupKept(st));
    if (!inPlace) {
        const int err = d->createTemp(folder);
        // A folder that admits no new file while the file itself may be
        // written: the file is written in place.
        if (err && !(exists && (err == EACCES || err == EPERM)))
            fail(err);
        inPlace = err != 0;
    }
    if (inPlace) {
        d->inPlace = std::make_unique<inplacewrite::Writer>(d->target, faults);
        return;
    }
    if (faults)
        faults->created(d->fd, d->temp);
    d->opened();
    int err = 0;
    if (exists) {
        const int old = ::open(d->target.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        err = fileattributes::copy(old, st, d->fd);
        if (old >= 0)
            ::close(old);
    } else if (::fchmod(d->fd, fileattributes::newFileMode()) != 0) {
        err = errno;
    }
    if (err)
        d->abandon(err);
}

Replacement::~Replacement()
{
    if (d->fd >= 0)
        ::close(d->fd);
    d->dropTheirs();
    d->dropTemp();
}

void Replacement::write(QByteArrayView piece)
{
    write(QList<QByteArrayView>{piece});
}

void Replacement::write(const QList<QByteArrayView> &pieces)
{
    if (d->inPlace) {
        d->inPlace->write(pieces, d->failHalfway);
        return;
    }
    if (d->fd < 0)
        fail(EBADF);
    if (const int err = fdio::writeAll(d->fd, pieces, d->failHalfway))
        d->abandon(err);
}

void Replacement::commit()
{
    if (d->inPlace) {
        d->setIdBitsAgain(d->inPlace->descriptor());
        d->inPlace->commit();
        d->identity = fileidentity::of(QFile::decodeName(d->target));
        d->inPlace.reset();
        return;
    }
    if (d->fd < 0)
        fail(EBADF);
    d->setIdBitsAgain(d->fd);
    const int fd = std::exchange(d->fd, -1);
    if (::close(fd) != 0)
        d->abandon(errno);
    int replaced = -1;
    QByteArray oldCopy;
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
        d->leftover.remove();
    }
    d->temp.clear();
    // Taken after the rename, which sets the file's change time.
    d->identity = d->theirs >= 0 ? fileidentity::ofDescriptor(d->theirs)
                                 : fileidentity::of(QFile::decodeName(d->target));
    const int folder = ::open(folderOf(d->target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DiskSyncer::instance().add({DiskSyncer::Task::Finish, std::exchange(d->theirs, -1), folder, replaced, oldCopy,
                                d->target, std::move(d->leftover)});
}

std::optional<fileidentity::Identity> Replacement::identity() const
{
    return d->identity;
}

void waitUntilOnDisk()
{
    DiskSyncer::instance().waitUntilEmpty();
}

#endif

} // namespace atomicfile
