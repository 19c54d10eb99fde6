#include "platform/inplacewrite.h"

#include "platform/errors.h"
#include "platform/fdio.h"
#include "platform/fileidentity.h"
#include "platform/statefiles.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace inplacewrite {

namespace {

// The record: a first line of fixed width that is written over as the
// work goes on, then the file, the copy and the file's identity before.
//   state: 'C' while the copy is made (the file untouched), 'W' once the
//          copy is whole and the file may be written.
//   until: no write of ours to the file changes it later than this (ns
//          since the epoch); a change time after it is someone else's.
//          Kept about two seconds ahead of the clock while writing.
constexpr qint64 kStateAt = 0;
constexpr qint64 kUntilAt = 2;
constexpr int kUntilWidth = 20;
constexpr qint64 kAhead = 2'000'000'000;

qint64 nowNs()
{
    timespec ts;
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

QByteArray untilText(qint64 until)
{
    return QByteArray::number(until).rightJustified(kUntilWidth, '0');
}

void setModified(int fd, qint64 ns)
{
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)}};
    ::futimens(fd, times);
}

QString shown(const QByteArray &path)
{
    return QFile::decodeName(path);
}

tarm::Error keptError(const QByteArray &target, const QByteArray &copy)
{
    return tarm::Error(QStringLiteral("Не удалось восстановить %1; прежнее содержимое сохранено в %2.")
                           .arg(shown(target), shown(copy)));
}

// What a failure in the backup folder is said as: the fault is there, not
// in the page's own folder.
tarm::Error backupError(const QString &why)
{
    return tarm::Error(QStringLiteral("Не удалось сохранить резервную копию в %1: %2")
                           .arg(statepaths::backupFolder(), why));
}

const QByteArray kCopyPrefix = "copy-";
constexpr int kCopyTail = 13;   // a 64-bit number in base 36

QByteArray newCopyName()
{
    return kCopyPrefix
           + QByteArray::number(QRandomGenerator::global()->generate64(), 36).rightJustified(kCopyTail, '0');
}

// The name of the copy a record names, when it is one this program gives
// its copies, in the backup folder as it is now; empty otherwise.
QByteArray copyNameIn(const statefiles::Folder &backup, const QByteArray &copyPath)
{
    const QByteArray name = copyPath.mid(copyPath.lastIndexOf('/') + 1);
    // Earlier versions gave the number without leading zeros.
    if (!backup.isOpen() || copyPath != backup.nativePathOf(name)
        || !statefiles::hasNameShape(name, kCopyPrefix, 1, kCopyTail))
        return {};
    return name;
}

// The record names the file by a path that holds wherever the next start
// runs.
QByteArray absolute(const QByteArray &path)
{
    if (path.startsWith('/'))
        return path;
    char *here = ::getcwd(nullptr, 0);
    if (!here)
        return path;
    QByteArray out = QByteArray(here) + '/' + path;
    ::free(here);
    return out;
}

} // namespace

Writer::Writer(const QByteArray &target, WriteFaults *faults) : m_target(absolute(target)), m_faults(faults)
{
    m_fd = ::open(m_target.constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0)
        throw tarm::ioErrorFromErrno(errno);
    // Any failure before the first byte is written leaves the file as it
    // was and takes back what was made.
    const auto undo = [&] {
        if (m_copy >= 0) {
            ::close(std::exchange(m_copy, -1));
            ::unlinkat(m_backup.descriptor(), m_copyName.constData(), 0);
        }
        m_record.remove();
        ::close(std::exchange(m_fd, -1));
    };
    const auto fail = [&](int err) {
        undo();
        throw tarm::ioErrorFromErrno(err);
    };
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        fail(errno);
    if (!S_ISREG(st.st_mode))
        fail(EACCES);
    const fileidentity::Identity before = *fileidentity::ofDescriptor(m_fd);
    m_oldModifiedNs = before.modifiedNs;
    try {
        m_backup = statefiles::open(statepaths::Folder::Backup);
        for (int attempt = 0; attempt < 100 && m_copy < 0; ++attempt) {
            m_copyName = newCopyName();
            m_copy = ::openat(m_backup.descriptor(), m_copyName.constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (m_copy < 0 && errno != EEXIST)
                break;
        }
        if (m_copy < 0)
            throw tarm::ioErrorFromErrno(errno);
        m_copyPath = m_backup.nativePathOf(m_copyName);
        m_until = nowNs() + kAhead;
        const QByteArray text = "C " + untilText(m_until) + '\n' + m_target + '\n' + m_copyPath + '\n'
                                + before.toText() + '\n';
        m_record = heldrecord::Record::create(statepaths::Folder::Backup, text, true);
        if (const int err = fdio::copyContents(m_fd, m_copy))
            throw tarm::ioErrorFromErrno(err);
        if (::fdatasync(m_copy) != 0)
            throw tarm::ioErrorFromErrno(errno);
    } catch (const tarm::Error &e) {
        undo();
        throw backupError(e.text());
    }
    m_record.overwrite(kStateAt, "W", true);
    if (::lseek(m_fd, 0, SEEK_SET) != 0)
        fail(errno);
}

Writer::~Writer()
{
    if (m_fd < 0)
        return;
    if (!restore())
        m_record.overwrite(kUntilAt, untilText(0));
    ::close(m_fd);
    ::close(m_copy);
}

void Writer::keepUntilSoon()
{
    const qint64 now = nowNs();
    if (m_until - now > kAhead / 2)
        return;
    m_until = now + kAhead;
    m_record.overwrite(kUntilAt, untilText(m_until));
}

bool Writer::restore()
{
    keepUntilSoon();
    if (m_faults && m_faults->takeRestoreFailure())
        return false;
    if (fdio::copyContents(m_copy, m_fd) != 0 || ::fdatasync(m_fd) != 0)
        return false;
    setModified(m_fd, m_oldModifiedNs);
    ::close(std::exchange(m_copy, -1));
    ::unlinkat(m_backup.descriptor(), m_copyName.constData(), 0);
    m_record.remove();
    return true;
}

void Writer::putBack(int err)
{
    const bool restored = restore();
    if (!restored) {
        // The copy stays where the message says; the next start must not
        // take the file, which this program may still write, for torn.
        m_record.overwrite(kUntilAt, untilText(0));
        m_record = heldrecord::Record();
    }
    ::close(std::exchange(m_fd, -1));
    if (m_copy >= 0)
        ::close(std::exchange(m_copy, -1));
    if (!restored)
        throw keptError(m_target, m_copyPath);
    throw tarm::ioErrorFromErrno(err);
}

void Writer::write(const QList<QByteArrayView> &pieces, bool halfOnly)
{
    if (m_fd < 0)
        throw tarm::ioErrorFromErrno(EBADF);
    keepUntilSoon();
    const int err = fdio::writeAll(m_fd, pieces, halfOnly);
    for (const QByteArrayView piece : pieces)
        m_written += piece.size();
    if (err)
        putBack(err);
}

void Writer::commit()
{
    if (m_fd < 0)
        throw tarm::ioErrorFromErrno(EBADF);
    keepUntilSoon();
    if (::ftruncate(m_fd, m_written) != 0 || ::fdatasync(m_fd) != 0)
        putBack(errno);
    ::close(std::exchange(m_fd, -1));
    // The copy before its record: a record without its copy is dropped.
    ::close(std::exchange(m_copy, -1));
    ::unlinkat(m_backup.descriptor(), m_copyName.constData(), 0);
    m_record.remove();
}

QStringList recoverAbandoned()
{
    QStringList said;
    const statefiles::Folder backup = statefiles::openExisting(statepaths::Folder::Backup);
    heldrecord::forEachAbandoned(statepaths::Folder::Backup, [&](QByteArrayView text) {
        const QList<QByteArray> lines = text.toByteArray().split('\n');
        if (lines.size() < 4 || lines[0].size() != 2 + kUntilWidth)
            return true;
        const QByteArray &target = lines[1];
        const QByteArray &copyPath = lines[2];
        const QByteArray copyName = copyNameIn(backup, copyPath);
        const auto before = fileidentity::Identity::fromText(lines[3]);
        if (copyName.isEmpty())
            return true;
        const int copy = statefiles::openTrusted(backup, copyName, O_RDONLY, statefiles::anySize);
        if (copy < 0 && errno != ENOENT)
            return false;   // another's, or not a copy of ours: left as it is, and said
        if (lines[0][0] != 'W' || copy < 0 || !before) {
            // Killed before the file was touched, or after it was done.
            if (copy >= 0) {
                ::close(copy);
                ::unlinkat(backup.descriptor(), copyName.constData(), 0);
            }
            return true;
        }
        const qint64 until = lines[0].mid(kUntilAt).toLongLong();
        const int fd = ::open(target.constData(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
        struct stat st;
        const bool untouched = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)
                               && quint64(st.st_dev) == before->device && quint64(st.st_ino) == before->inode
                               && qint64(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec <= until;
        bool restored = false;
        if (untouched && fdio::copyContents(copy, fd) == 0 && ::fdatasync(fd) == 0) {
            setModified(fd, before->modifiedNs);
            restored = true;
        }
        if (fd >= 0)
            ::close(fd);
        ::close(copy);
        if (restored) {
            ::unlinkat(backup.descriptor(), copyName.constData(), 0);
            said << QStringLiteral("Файл %1 восстановлен после сбоя.").arg(shown(target));
        } else {
            said << keptError(target, copyPath).text();
        }
        return true;
    });
    return said;
}

} // namespace inplacewrite
