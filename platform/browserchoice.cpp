#include "platform/browserchoice.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace browserchoice {

namespace {

// A folder list variable of the XDG base directories: its absolute
// entries, or the default when there are none.
QStringList folders(const char *variable, const QString &fallback)
{
    QStringList out;
    for (const QString &entry : qEnvironmentVariable(variable).split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(entry))
            out << entry;
    }
    return out.isEmpty() ? fallback.split(u':') : out;
}

QStringList desktopNames()
{
    QStringList out;
    for (const QString &name : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
        out << name.toLower();
    return out;
}

// The entries of one file's [Default Applications] section for type.
QStringList entriesIn(const QString &path, const QString &type)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    bool inSection = false;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[')) {
            inSection = line == QLatin1String("[Default Applications]");
        } else if (inSection && !line.startsWith(u'#')) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq > 0 && line.first(eq).trimmed().compare(type, Qt::CaseInsensitive) == 0) {
                QStringList out;
                for (const QString &entry : line.sliced(eq + 1).split(u';', Qt::SkipEmptyParts))
                    if (!entry.trimmed().isEmpty())
                        out << entry.trimmed();
                return out;
            }
        }
    }
    return {};
}

} // namespace

QList<QStringList> browserCommands(const QString &url)
{
    QList<QStringList> out;
    for (const QString &command : qEnvironmentVariable("BROWSER").split(u':', Qt::SkipEmptyParts)) {
        QStringList arguments = QProcess::splitCommand(command);
        if (arguments.isEmpty())
            continue;
        bool placed = false;
        for (QString &argument : arguments) {
            if (argument.contains(QLatin1String("%s"))) {
                argument.replace(QLatin1String("%s"), url);
                placed = true;
            }
        }
        if (!placed)
            arguments << url;
        out << arguments;
    }
    return out;
}

QStringList mimeappsFiles()
{
    const QString home = QDir::homePath();
    const auto applications = [](QStringList data) {
        for (QString &folder : data)
            folder += QStringLiteral("/applications");
        return data;
    };
    const QStringList groups[] = {
        folders("XDG_CONFIG_HOME", home + QStringLiteral("/.config")),
        folders("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")),
        applications(folders("XDG_DATA_HOME", home + QStringLiteral("/.local/share"))),
        applications(folders("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"))),
    };
    const QStringList desktops = desktopNames();
    QStringList out;
    for (const QStringList &group : groups) {
        for (const QString &folder : group) {
            for (const QString &desktop : desktops)
                out << folder + u'/' + desktop + QStringLiteral("-mimeapps.list");
            out << folder + QStringLiteral("/mimeapps.list");
        }
    }
    return out;
}

QStringList defaultApplications(const QString &type)
{
    QStringList out;
    for (const QString &file : mimeappsFiles())
        out << entriesIn(file, type);
    return out;
}

} // namespace browserchoice
