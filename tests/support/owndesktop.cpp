// Compiled into every test program (see owndesktop.h): the desktop is made
// while static objects are, before main and so before GIO or Qt first read
// the variables.

#include "owndesktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace {

// Set by the first test process of a tree to its desktop's folder: the
// processes it starts (the program, xdg-open, the test itself again in a
// child) see what it arranged rather than a desktop of their own.
constexpr char kDesktopVariable[] = "TARM_TEST_DESKTOP";
constexpr char kSystemDataVariable[] = "TARM_TEST_SYSTEM_DATA_DIRS";

void put(const char *variable, const QString &value)
{
    qputenv(variable, QFile::encodeName(value));
}

class OwnDesktop {
public:
    OwnDesktop()
    {
        if (qEnvironmentVariableIsSet(kDesktopVariable)
            && QFileInfo(qEnvironmentVariable(kDesktopVariable)).isDir())
            return;
        m_root = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tarm-desktop-XXXXXX"));
        // Without a folder of its own, nothing at all is in sight.
        const QString root = m_root->isValid() ? m_root->path() : QStringLiteral("/nonexistent/tarm-desktop");
        // Only empty folders and links inside: a child run as another user
        // reads the MIME database through them too.
        QFile::setPermissions(root, QFileDevice::Permissions(0x7755));
        const QString system = qEnvironmentVariable(
            kSystemDataVariable, qEnvironmentVariable("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")));
        QStringList mimeFolders;
        for (const QString &folder : system.split(u':', Qt::SkipEmptyParts)) {
            if (!QFileInfo::exists(folder + QStringLiteral("/mime/mime.cache")))
                continue;
            const QString own = root + QStringLiteral("/mime-%1").arg(mimeFolders.size() + 1);
            QDir().mkpath(own);
            QFile::link(folder + QStringLiteral("/mime"), own + QStringLiteral("/mime"));
            mimeFolders << own;
        }
        for (const char *folder : {"data", "config", "config-dirs"})
            QDir().mkpath(root + u'/' + QLatin1String(folder));
        put(kSystemDataVariable, system);
        put("XDG_DATA_HOME", root + QStringLiteral("/data"));
        put("XDG_CONFIG_HOME", root + QStringLiteral("/config"));
        put("XDG_CONFIG_DIRS", root + QStringLiteral("/config-dirs"));
        // An empty XDG_DATA_DIRS reads as the default, /usr/share.
        put("XDG_DATA_DIRS", mimeFolders.isEmpty() ? root + QStringLiteral("/data") : mimeFolders.join(u':'));
        put(kDesktopVariable, root);
    }

private:
    std::unique_ptr<QTemporaryDir> m_root;
};

const OwnDesktop desktop;

} // namespace

namespace testsupport {

QString mimeDataFolders()
{
    QStringList out;
    const QString root = qEnvironmentVariable(kDesktopVariable);
    for (int n = 1; QFileInfo::exists(root + QStringLiteral("/mime-%1").arg(n)); ++n)
        out << root + QStringLiteral("/mime-%1").arg(n);
    return out.join(u':');
}

QString programsWithoutBrowsers(const QString &folder)
{
    static const QSet<QString> browsers = {
        QStringLiteral("x-www-browser"), QStringLiteral("www-browser"),   QStringLiteral("gnome-www-browser"),
        QStringLiteral("run-mailcap"),   QStringLiteral("firefox"),       QStringLiteral("firefox-esr"),
        QStringLiteral("iceweasel"),     QStringLiteral("seamonkey"),     QStringLiteral("mozilla"),
        QStringLiteral("epiphany"),      QStringLiteral("konqueror"),     QStringLiteral("chromium"),
        QStringLiteral("chromium-browser"), QStringLiteral("google-chrome"), QStringLiteral("links2"),
        QStringLiteral("elinks"),        QStringLiteral("links"),         QStringLiteral("lynx"),
        QStringLiteral("w3m"),
    };
    QDir().mkpath(folder);
    for (const QString &entry : qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts)) {
        for (const QFileInfo &program : QDir(entry).entryInfoList(QDir::Files | QDir::Executable)) {
            const QString link = folder + u'/' + program.fileName();
            if (!browsers.contains(program.fileName()) && !QFileInfo::exists(link))
                QFile::link(program.absoluteFilePath(), link);
        }
    }
    return folder;
}

} // namespace testsupport
