/*
 * Takes a file's identity from stat, by path or by open descriptor, and converts it to and from a
 * line of text. Both lookups share fromStat, so their results can be compared with each other.
 */
#include "platform/fileidentity.h"

#include <QFile>
#include <QList>

#include <sys/stat.h>

namespace fileidentity {

namespace {

Identity fromStat(const struct stat &st)
{
    Identity id;
    id.device = quint64(st.st_dev);
    id.inode = quint64(st.st_ino);
    id.size = qint64(st.st_size);
#ifdef Q_OS_WIN
    // Whole seconds only, and changedNs keeps its 0.
    id.modifiedNs = qint64(st.st_mtime) * 1000000000;
#else
    // 2 s and 5 ns give 2000000005.
    id.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
#endif
    return id;
}

} // namespace

QByteArray Identity::toText() const
{
    return QByteArray::number(device) + ' ' + QByteArray::number(inode) + ' ' + QByteArray::number(size) + ' '
           + QByteArray::number(modifiedNs) + ' ' + QByteArray::number(changedNs);
}

std::optional<Identity> Identity::fromText(QByteArrayView text)
{
    const QList<QByteArray> parts = text.toByteArray().trimmed().split(' ');
    if (parts.size() != 4 && parts.size() != 5)
        return std::nullopt;
    // The fifth flag starts true so that a line of four numbers passes. The identity read from it
    // has changedNs 0 and so is unequal to one whose change time is known.
    bool ok[5] = {false, false, false, false, true};
    Identity id;
    id.device = parts[0].toULongLong(&ok[0]);
    id.inode = parts[1].toULongLong(&ok[1]);
    id.size = parts[2].toLongLong(&ok[2]);
    id.modifiedNs = parts[3].toLongLong(&ok[3]);
    if (parts.size() == 5)
        id.changedNs = parts[4].toLongLong(&ok[4]);
    if (!(ok[0] && ok[1] && ok[2] && ok[3] && ok[4]))
        return std::nullopt;
    return id;
}

std::optional<Identity> of(const QString &path)
{
    struct stat st;
    // Any failure of stat gives nothing, a folder that may not be searched as well as a missing
    // file.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return fromStat(st);
}

std::optional<Identity> ofDescriptor(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    return fromStat(st);
}

} // namespace fileidentity
