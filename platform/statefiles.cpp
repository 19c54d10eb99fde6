/*
 * Opens the state folder step by step, each step by name relative to the descriptor of the one
 * above, and reads and writes files through the descriptors it ends with. Checks are made on what
 * a descriptor refers to, so a path changed meanwhile cannot alter what was checked. Opening a
 * folder throws when it is refused, while openExisting turns that into a notice and a Folder that
 * is not open. Notices from all of this pass through one process-wide store under a mutex, which
 * drops repeats and holds texts until a handler is set.
 */
#include "platform/statefiles.h"

#include "platform/errors.h"
#include "platform/fdio.h"

#include <QFile>
#include <QList>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace statefiles {

namespace {

// The mutex guards the other three fields. A text in waiting is also in said, so it is queued once
// however often it is said.
struct Notices {
    std::mutex mutex;
    std::function<void(const QString &)> handler;
    QStringList waiting;
    QSet<QString> said;
};

Notices &notices()
{
    // Made on first use, which the language keeps to one thread, so a notice can be said at any
    // point of start-up.
    static Notices n;
    return n;
}

// The folder the state folder lives in is the user's choice of place, so
// links on the way to it are followed; what is missing is made, 0700.
int openBase(const QByteArray &base, bool make)
{
    const int fd = ::open(base.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 || errno != ENOENT || !make)
        return fd;
    // Parents are made first by recursion. For /a/b/c with only /a there, the call for /a/b finds
    // /a and makes b, then this call makes c. A slash at 0 ends it, as the root needs no making.
    const qsizetype slash = base.lastIndexOf('/');
    if (slash > 0) {
        const int above = openBase(base.left(slash), true);
        if (above < 0)
            return -1;
        ::close(above);
    }
    // EEXIST is accepted because another instance may have made the folder since the open above
    // failed.
    if (::mkdir(base.constData(), 0700) != 0 && errno != EEXIST)
        return -1;
    return ::open(base.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

tarm::Error refusedFolder(const QString &path, const char *why)
{
    return tarm::Error(QString::fromUtf8(why).arg(path));
}

// The step `name` below the open folder `above`, made when missing and
// make is set; -1 with errno ENOENT when it is missing. Throws when it is
// there and may not be used.
int openStep(int above, const QByteArray &name, const QString &path, bool make)
{
    int fd = ::openat(above, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        if (!make)
            return -1;
        if (::mkdirat(above, name.constData(), 0700) != 0 && errno != EEXIST)
            throw tarm::ioErrorFromErrno(errno);
        fd = ::openat(above, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) {
        // Kept now because fstatat may overwrite errno. The look at the entry only picks a clearer
        // text; if it is a folder after all, the first error is thrown.
        const int err = errno;
        struct stat st;
        if (::fstatat(above, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISLNK(st.st_mode))
                throw refusedFolder(path, "папка %1 — символическая ссылка");
            if (!S_ISDIR(st.st_mode))
                throw refusedFolder(path, "%1 — не папка");
        }
        throw tarm::ioErrorFromErrno(err);
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        throw tarm::ioErrorFromErrno(err);
    }
    if (st.st_uid != ::geteuid()) {
        ::close(fd);
        throw refusedFolder(path, "папка %1 принадлежит другому пользователю");
    }
    // Any group or other bit counts: 0755 & 077 is 055, so the folder is narrowed, while 0700
    // gives 0 and passes silently.
    if (st.st_mode & 077) {
        // What others could read is the user's typed text; what they could
        // write is checked file by file all the same.
        if (::fchmod(fd, 0700) != 0) {
            ::close(fd);
            throw refusedFolder(path, "папку %1 могут менять другие пользователи, а сузить ее права не удалось");
        }
        say(QStringLiteral("Папка %1 была доступна другим пользователям; теперь она только ваша (права 0700).")
                .arg(path));
    }
    return fd;
}

// Gives the reason a file is refused, or nullptr when it may be used. The type is tested first, so
// the later reasons speak of regular files only.
const char *distrust(const struct stat &st, SizeCheck sized)
{
    if (S_ISLNK(st.st_mode))
        return "это символическая ссылка";
    if (!S_ISREG(st.st_mode))
        return "это не обычный файл";
    if (st.st_uid != ::geteuid())
        return "он принадлежит другому пользователю";
    if (st.st_mode & 077)
        return "его могут читать или менять другие пользователи";
    // A second hard link could lie outside the folder, and writing through this name would change
    // that file too.
    if (st.st_nlink != 1)
        return "у него есть другие имена";
    if (!sized(qint64(st.st_size)))
        return "он больше, чем может быть такой файл";
    return nullptr;
}

} // namespace

// The source is left with -1, so its destructor closes nothing and the descriptor keeps one owner.
Folder::Folder(Folder &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path))
{
}

Folder &Folder::operator=(Folder &&other) noexcept
{
    // Without this test, moving a folder onto itself would close the descriptor it goes on
    // holding.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
    }
    return *this;
}

Folder::~Folder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QByteArray Folder::nativePath() const
{
    return QFile::encodeName(m_path);
}

Folder Folder::duplicate() const
{
    Folder copy;
    // When fcntl fails it returns -1, so the copy is simply not open. The two descriptors share
    // one open file description, and with it any flock lock.
    if (m_fd >= 0)
        copy.m_fd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    copy.m_path = m_path;
    return copy;
}

Folder open(statepaths::Folder which, bool make)
{
    QString path = statepaths::base();
    int fd = openBase(QFile::encodeName(path), make);
    if (fd < 0) {
        if (errno == ENOENT && !make)
            return {};
        throw tarm::ioErrorFromErrno(errno);
    }
    // Only one descriptor is held between steps: the upper folder is closed once the next is open,
    // or before an exception leaves. path grows along with it so that messages name the step at
    // fault.
    for (const QString &step : statepaths::steps(which)) {
        path += u'/' + step;
        int next = -1;
        try {
            next = openStep(fd, QFile::encodeName(step), path, make);
        } catch (...) {
            ::close(fd);
            throw;
        }
        ::close(fd);
        if (next < 0)
            return {};
        fd = next;
    }
    Folder folder;
    folder.m_fd = fd;
    folder.m_path = path;
    return folder;
}

Folder openExisting(statepaths::Folder which)
{
    try {
        return open(which, false);
    } catch (const tarm::Error &e) {
        // Said by what is wrong alone: the folders below a refused one say
        // it once between them.
        say(QStringLiteral("Сохраненное программой не используется: %1.").arg(e.text()));
        return {};
    }
}

QList<QByteArray> names(const Folder &folder)
{
    QList<QByteArray> out;
    // closedir closes the descriptor it was given, so the listing works on a duplicate and the
    // Folder keeps its own. A Folder that is not open fails here and gives an empty list.
    const int fd = ::fcntl(folder.descriptor(), F_DUPFD_CLOEXEC, 0);
    DIR *dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return out;
    }
    // The duplicate shares the folder's reading place.
    ::rewinddir(dir);
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            out << name;
    }
    ::closedir(dir);
    return out;
}

int openTrusted(const Folder &folder, const QByteArray &name, int flags, SizeCheck sized)
{
    // Looked at before it is opened (a device may do something on open),
    // and again through the descriptor, which is what is then used.
    struct stat before;
    if (::fstatat(folder.descriptor(), name.constData(), &before, AT_SYMLINK_NOFOLLOW) != 0)
        return -1;
    const char *why = distrust(before, sized);
    int fd = -1;
    if (!why) {
        // O_NONBLOCK keeps the open from hanging should a FIFO have taken the name since the first
        // look.
        fd = ::openat(folder.descriptor(), name.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return -1;
        struct stat st;
        // Device and inode together identify a file, so a difference means the name now leads to
        // another one.
        if (::fstat(fd, &st) != 0 || st.st_dev != before.st_dev || st.st_ino != before.st_ino)
            why = "его подменили, пока он открывался";
        else
            why = distrust(st, sized);
    }
    if (!why)
        return fd;
    if (fd >= 0)
        ::close(fd);
    say(QStringLiteral("Файл %1 оставлен как есть и не прочитан: %2.")
            .arg(QFile::decodeName(folder.nativePathOf(name)), QString::fromUtf8(why)));
    // Set last, since saying the notice may change errno; callers can so tell a refusal from
    // ENOENT.
    errno = EPERM;
    return -1;
}

std::optional<QByteArray> readFile(statepaths::Folder which, const QByteArray &name, SizeCheck sized)
{
    const Folder folder = openExisting(which);
    const int fd = folder.isOpen() ? openTrusted(folder, name, O_RDONLY, sized) : -1;
    if (fd < 0)
        return std::nullopt;
    QFile file;
    // The QFile takes over the descriptor and closes it. An empty file yields an empty array, not
    // nullopt.
    file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

void writeFile(statepaths::Folder which, const QByteArray &name, QByteArrayView bytes)
{
    const Folder folder = open(which);
    const int dir = folder.descriptor();
    // unlinkat removes a link itself, not its target. O_EXCL below then fails if anything has
    // taken the name in between, instead of writing into it.
    if (::unlinkat(dir, name.constData(), 0) != 0 && errno != ENOENT)
        throw tarm::ioErrorFromErrno(errno);
    const int fd = ::openat(dir, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw tarm::ioErrorFromErrno(errno);
    // 0600 whatever the umask.
    int err = ::fchmod(fd, 0600) == 0 ? fdio::writeAll(fd, {bytes}) : errno;
    // close can report a write that failed late, so its result counts, but an earlier error is the
    // one kept.
    if (::close(fd) != 0 && !err)
        err = errno;
    if (err)
        throw tarm::ioErrorFromErrno(err);
}

bool hasNameShape(QByteArrayView name, QByteArrayView prefix, int minTail, int maxTail)
{
    if (!name.startsWith(prefix))
        return false;
    const QByteArrayView tail = name.sliced(prefix.size());
    if (tail.size() < minTail || tail.size() > maxTail)
        return false;
    // With prefix "ab-" and a tail of 4 to 6, "ab-12xy" passes, while "ab-12XY" and "ab-1/xy" do
    // not. An empty tail passes when minTail is 0.
    return std::all_of(tail.begin(), tail.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}

void say(const QString &text)
{
    Notices &n = notices();
    std::function<void(const QString &)> handler;
    {
        const std::lock_guard lock(n.mutex);
        if (n.said.contains(text))
            return;
        n.said.insert(text);
        if (!n.handler) {
            n.waiting << text;
            return;
        }
        // Copied so that the call is made after the lock is released: a handler that itself says
        // something would otherwise block on the mutex.
        handler = n.handler;
    }
    handler(text);
}

void setNoticeHandler(std::function<void(const QString &)> handler)
{
    Notices &n = notices();
    QStringList waiting;
    {
        const std::lock_guard lock(n.mutex);
        n.handler = handler;
        // A new window says again what an earlier one said.
        n.said = QSet<QString>(n.waiting.begin(), n.waiting.end());
        // With an empty handler the texts stay queued and remain in said, ready for the next real
        // handler, and are not queued twice.
        if (handler)
            waiting = std::exchange(n.waiting, {});
    }
    for (const QString &text : waiting)
        handler(text);
}

} // namespace statefiles
