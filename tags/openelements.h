#pragma once
// Which elements are still open after a run of tags, by the rules a
// browser builds a page's tree with: void elements never open, an end tag
// closes its element and everything opened inside it, and the tags that
// end an element without its end tag do so (a <li> ends the <li> before
// it, a <div> an open <p>, a <td> the cell before it, and so on).

#include <QList>
#include <QString>

namespace openelements {

struct Tag {
    QString name;   // in lower case
    bool end = false;
};

// Whether an element of this name (in lower case) never has content nor
// an end tag.
bool isVoid(QStringView name);

// The elements open after the tags, outermost first. The tags may start
// anywhere in a page: an end tag of an element opened before them is
// passed over.
QList<QString> openAfter(const QList<Tag> &tags);

} // namespace openelements
