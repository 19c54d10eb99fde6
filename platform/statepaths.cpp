#include "platform/statepaths.h"

#include "platform/errors.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace statepaths {

QString folder()
{
    // A relative XDG_STATE_HOME is to be ignored, as the base directory
    // rules of freedesktop.org say.
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    while (base.size() > 1 && base.endsWith(u'/'))
        base.chop(1);
    return base + QStringLiteral("/tarm");
}

QString backupFolder() { return folder() + QStringLiteral("/backup"); }
QString leftoversFolder() { return folder() + QStringLiteral("/leftovers"); }
QString recoveryFolder() { return folder() + QStringLiteral("/recovery"); }
QString damagedRecoveryFolder() { return recoveryFolder() + QStringLiteral("/damaged"); }

void make(const QString &path)
{
#ifdef Q_OS_WIN
    if (!QDir().mkpath(path))
        throw tarm::ioError(tarm::AccessDenied);
#else
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::stat(native.constData(), &st) == 0) {
        if (!S_ISDIR(st.st_mode))
            throw tarm::ioErrorFromErrno(ENOTDIR);
        return;
    }
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash > 0)
        make(path.left(slash));
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw tarm::ioErrorFromErrno(errno);
#endif
}

} // namespace statepaths
