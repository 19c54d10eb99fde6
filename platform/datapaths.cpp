/*
 * Joins the caller's data directory and a suffix into the full path of one of the program's own
 * files. The path builders go through compose(), which settles the separators for the platform.
 * They keep no state and do not look at the disk, so a result depends on the arguments alone;
 * current() is the one that asks the system.
 */
#include "platform/datapaths.h"

#include <QDir>

namespace {

// The data directory followed by a suffix written with either separator;
// both stand for the separator of the system.
QString compose(const QString &dataDir, QString suffix)
{
#ifdef Q_OS_WIN
    suffix.replace(u'/', u'\\');
    return QDir::toNativeSeparators(dataDir) + suffix;
#else
    // Only the suffix is converted: a backslash can be an ordinary character in a directory name
    // here, so the data directory passes through untouched.
    suffix.replace(u'\\', u'/');
    return dataDir + suffix;
#endif
}

} // namespace

namespace datapaths {

QString current()
{
    return QDir::toNativeSeparators(QDir::currentPath());
}

QString optionsFile(const QString &dataDir) { return compose(dataDir, QStringLiteral("/_opt.conf")); }
QString metadataFile(const QString &dataDir) { return compose(dataDir, QStringLiteral("/_mds.conf")); }
QString previewFile(const QString &dataDir) { return compose(dataDir, QStringLiteral("\\_tmf\\temp.html")); }
QString helpPage(const QString &dataDir) { return compose(dataDir, QStringLiteral("\\help\\index.html")); }
QString styleWorkFile(const QString &dataDir) { return compose(dataDir, QStringLiteral("\\_tmf\\tcssf.css")); }
QString styleDemoPage(const QString &dataDir) { return compose(dataDir, QStringLiteral("\\_tmf\\tcss.html")); }

QString actionFile(const QString &dataDir, const QString &name)
{
    return compose(dataDir, QStringLiteral("/actions/") + name);
}

QString samplePage(const QString &dataDir, const QString &name)
{
    return compose(dataDir, QStringLiteral("\\actions\\Samples\\") + name);
}

} // namespace datapaths
