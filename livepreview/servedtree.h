#pragma once
// The folder tree the live preview serves, and the rules by which a
// request's path names a file in it: only regular files, no listing, no
// name starting with a dot anywhere in the path, no "..", and no link that
// leads out of the tree. The served paths are the tree's own, so that a
// page's relative links and links from the tree's root both resolve.

#include <QByteArray>
#include <QString>

#include <optional>

class ServedTree {
public:
    ServedTree() = default;
    // The tree for a page: the page's folder that lies directly below the
    // home folder (for ~/sites/shop/blog/post.html that is ~/sites), or the
    // page's own folder for a page elsewhere. Links in both paths are
    // followed, so the tree and the page are the files' real places.
    static ServedTree forPage(const QString &pagePath, const QString &homePath);
    // The page's own folder alone.
    static ServedTree ownFolderOf(const QString &pagePath);

    const QString &root() const { return m_root; }
    // The page's address in the tree, "/shop/blog/post.html".
    const QString &pageAddress() const { return m_pageAddress; }
    // The page's own file, where the tree's rules find it.
    const QString &pageFile() const { return m_page; }

    // The file a request's decoded path names under the rules above, by its
    // real place; none for anything else.
    std::optional<QString> fileFor(const QString &requestPath) const;

    // The Content-Type for a file by its name.
    static QByteArray contentType(const QString &fileName);

private:
    QString m_root;
    QString m_page;
    QString m_pageAddress;
};
