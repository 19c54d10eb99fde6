/*
 * Composes each path from base(), read from the environment anew on every call, and the names
 * steps() lists for the folder; path() joins the two and creates nothing.
 */
#include "platform/statepaths.h"

#include <QDir>

namespace statepaths {

QString base()
{
    // A relative XDG_STATE_HOME is to be ignored, as the base directory
    // rules of freedesktop.org say.
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    // "/var/st//" becomes "/var/st"; the size test keeps a lone "/" from being cut to nothing.
    while (base.size() > 1 && base.endsWith(u'/'))
        base.chop(1);
    return base;
}

QStringList steps(Folder folder)
{
    const QString top = QStringLiteral("tarm");
    switch (folder) {
    case Folder::State: return {top};
    case Folder::Backup: return {top, QStringLiteral("backup")};
    case Folder::Leftovers: return {top, QStringLiteral("leftovers")};
    case Folder::Recovery: return {top, QStringLiteral("recovery")};
    case Folder::DamagedRecovery: return {top, QStringLiteral("recovery"), QStringLiteral("damaged")};
    }
    // Reached only by a value outside the enumerators; with no default case, compilers can warn of
    // an unhandled one.
    return {top};
}

QString path(Folder folder)
{
    // DamagedRecovery under "/var/st" gives "/var/st/tarm/recovery/damaged".
    return base() + u'/' + steps(folder).join(u'/');
}

QString folder() { return path(Folder::State); }
QString backupFolder() { return path(Folder::Backup); }
QString leftoversFolder() { return path(Folder::Leftovers); }
QString recoveryFolder() { return path(Folder::Recovery); }
QString damagedRecoveryFolder() { return path(Folder::DamagedRecovery); }

} // namespace statepaths
