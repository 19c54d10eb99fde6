#include "livepreview/servedtree.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>

namespace {

// A path with every link resolved; for a file that does not exist yet, its
// folder's real place and its name.
QString realPlace(const QString &path)
{
    const QFileInfo info(path);
    const QString real = info.canonicalFilePath();
    if (!real.isEmpty())
        return real;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + u'/' + info.fileName();
}

bool segmentAllowed(QStringView segment)
{
    // "." and ".." start with a dot too; a backslash or a NUL names nothing
    // a browser could have meant.
    return !segment.isEmpty() && !segment.startsWith(u'.') && !segment.contains(u'\\')
        && !segment.contains(QChar(0));
}

// Every segment of a path below the root keeps to the rules.
bool relativeAllowed(QStringView relative)
{
    for (const QStringView segment : relative.split(u'/'))
        if (!segmentAllowed(segment))
            return false;
    return true;
}

} // namespace

ServedTree ServedTree::forPage(const QString &pagePath, const QString &homePath)
{
    ServedTree tree;
    tree.m_page = realPlace(pagePath);
    QString home = QFileInfo(homePath).canonicalFilePath();
    if (home.isEmpty())
        home = QDir::cleanPath(homePath);
    const QString folder = QFileInfo(tree.m_page).path();
    tree.m_root = folder;
    if (home != u'/' && folder.startsWith(home + u'/')) {
        const qsizetype slash = folder.indexOf(u'/', home.size() + 1);
        tree.m_root = slash < 0 ? folder : folder.left(slash);
    }
    tree.m_pageAddress = tree.m_page.mid(tree.m_root == u'/' ? 0 : tree.m_root.size());
    return tree;
}

ServedTree ServedTree::ownFolderOf(const QString &pagePath)
{
    ServedTree tree;
    tree.m_page = realPlace(pagePath);
    tree.m_root = QFileInfo(tree.m_page).path();
    tree.m_pageAddress = tree.m_page.mid(tree.m_root == u'/' ? 0 : tree.m_root.size());
    return tree;
}

std::optional<QString> ServedTree::fileFor(const QString &requestPath) const
{
    if (m_root.isEmpty() || !requestPath.startsWith(u'/') || !relativeAllowed(QStringView(requestPath).sliced(1)))
        return std::nullopt;
    const QString base = m_root == u'/' ? QString() : m_root;
    const QFileInfo asked(base + requestPath);
    // The real place too must lie in the tree, by a path of allowed names:
    // a link may lead to another file of the tree, never out of it or into
    // a hidden folder.
    const QString real = asked.canonicalFilePath();
    if (real.isEmpty() || !real.startsWith(base + u'/')
        || !relativeAllowed(QStringView(real).sliced(base.size() + 1)))
        return std::nullopt;
    const QFileInfo target(real);
    if (!target.isFile())
        return std::nullopt;
    return real;
}

QByteArray ServedTree::contentType(const QString &fileName)
{
    static const QMimeDatabase database;
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // The types a page's own parts need whatever the system's database says.
    if (suffix == u"html" || suffix == u"htm" || suffix == u"shtml")
        return "text/html";
    if (suffix == u"css")
        return "text/css";
    if (suffix == u"js" || suffix == u"mjs")
        return "text/javascript";
    const QMimeType type = database.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return "application/octet-stream";
    return type.name().toUtf8();
}
