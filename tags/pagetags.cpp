/*
 * Runs the page scanner over a document block by block, carrying its state from each block into
 * the next, and turns what it finds into tags with lower-case names and document positions. The
 * backward read also gives the state its last block starts in. The forward read and the
 * single-block read need that state as their starting point, because both begin at the block's
 * start and not at the place itself.
 */
#include "tags/pagetags.h"

#include <QTextBlock>
#include <QTextDocument>

namespace pagetags {

namespace {

// Reads a line (or the start of one) and appends its tags.
int read(QStringView line, int linePosition, int state, QList<Tag> &tags)
{
    QList<pagescanner::TagName> names;
    state = pagescanner::scanTags(line, state, names);
    for (const pagescanner::TagName &n : names)
        tags.append(Tag{{line.sliced(n.at, n.length).toString().toLower(), n.end}, linePosition + n.at, n.length});
    return state;
}

} // namespace

Before before(const QTextDocument &document, int position, int reach)
{
    Before out;
    const QTextBlock last = document.findBlock(position);
    QTextBlock block = document.findBlock(std::max(0, position - reach));
    // True also when the reach ends inside the first block, since reading begins at the block's
    // start.
    out.fromStart = block == document.firstBlock();
    int state = pagescanner::initialState(pagescanner::Language::Page);
    // Positions counted on from the first block's: asking each block its
    // own costs more than reading it.
    for (int at = block.position(); block.isValid(); at += block.length(), block = block.next()) {
        const QString text = block.text();
        if (block == last) {
            out.lineState = state;
            out.state = read(QStringView(text).first(position - at), at, state, out.tags);
            break;
        }
        state = read(text, at, state, out.tags);
    }
    return out;
}

QList<int> reachesUpTo(int reach)
{
    QList<int> out;
    // A reach of 1 << 20 gives 65536, 262144 and 1048576; one of 65536 or less gives only itself.
    for (int r = 1 << 16; r < reach; r *= 4)
        out.append(r);
    out.append(reach);
    return out;
}

QList<Tag> inBlock(const QTextDocument &document, int position, int lineState, int *endState)
{
    QList<Tag> tags;
    const QTextBlock block = document.findBlock(position);
    const int state = read(block.text(), block.position(), lineState, tags);
    if (endState)
        *endState = state;
    return tags;
}

void after(const QTextDocument &document, int position, int lineState, int reach,
           const std::function<bool(const Tag &)> &take)
{
    int state = lineState;
    QTextBlock block = document.findBlock(position);
    // The limit is tested at block starts, so a block that begins within reach is read to its end.
    for (int at = block.position(); block.isValid() && at - position <= reach; at += block.length(), block = block.next()) {
        QList<Tag> tags;
        state = read(block.text(), at, state, tags);
        for (const Tag &tag : tags) {
            if (tag.position > position && take(tag))
                return;
        }
    }
}

} // namespace pagetags
