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

// The elements open after the tags, outermost first. Tags read from the
// page's start are read as a browser reads them; tags that start further
// on may close an element opened before them, and all inside it: an end
// tag of an element not open among them leaves none known to be open.
QList<QString> openAfter(const QList<Tag> &tags, bool fromStart = true);

} // namespace openelements
