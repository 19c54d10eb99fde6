#pragma once
// The tags of a page around a place, as the page scanner reads them
// (editor/pagescanner/), for the closing tags and the matching pairs: a
// stretch of the document before the place, read from a block's start, or
// after it, read on from the state there. Each block is read as a line.

#include "editor/pagescanner/pagescanner.h"
#include "tags/openelements.h"

#include <QList>

#include <functional>

class QTextDocument;

namespace pagetags {

struct Tag {
    openelements::Tag tag;
    int position = 0;   // where its name starts in the document
    int length = 0;     // the name's
};

struct Before {
    QList<Tag> tags;          // in the page's order
    int state = 0;            // the scanner's state at the place
    int lineState = 0;        // its state at the start of the place's block
    bool fromStart = false;   // read from the page's start
};

// The tags that end before `position`, read from the start of the block
// `reach` characters before it (or the page's start), in the state of the
// page's start: a guess where the block is inside a comment or a script.
Before before(const QTextDocument &document, int position, int reach);

// The reaches a search backwards tries in turn, up to `reach`: most
// answers are near, and a farther one costs the reading of the nearer.
QList<int> reachesUpTo(int reach);

// Hands `take` each tag after `position`, in order, reading its block
// from `lineState` (the state the block starts in) and on as far as
// `reach` characters, until `take` returns true.
void after(const QTextDocument &document, int position, int lineState, int reach,
           const std::function<bool(const Tag &)> &take);

// The tags of the block that holds `position`, read from the state it
// starts in, and the scanner's state at its end.
QList<Tag> inBlock(const QTextDocument &document, int position, int lineState, int *endState = nullptr);

} // namespace pagetags
