#include "editor/pagetext/textbuffer.h"

#include "editor/pagetext/linejoins.h"
#include "editor/pagetext/pagetext.h"
#include "platform/cp1251.h"

#include <QTextDocument>

// The document's buffer and the pieces of it that make its text are Qt
// Gui's private interface: a copy of a 20 MB page's text would cost more
// than writing the page, so the readers that stream take the text where
// the document holds it.
#include <private/qtextdocument_p.h>
#include <private/qtextformat_p.h>

#include <algorithm>

// The heap's own blocks, not a sanitizer's.
#if defined(__linux__) && defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#define TARM_GLIBC_HEAP 1
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace pagetext {

std::vector<bool> markingFormats(const QTextDocument &document)
{
    const QTextFormatCollection &formats = *QTextDocumentPrivate::get(&document)->formatCollection();
    std::vector<bool> marked;
    for (int k = 0; k < formats.numFormats(); ++k) {
        const QTextFormat &format = formats.formats.at(k);
        if (format.isBlockFormat() && format.boolProperty(kContinuesLine)) {
            marked.resize(size_t(formats.numFormats()), false);
            marked[size_t(k)] = true;
        }
    }
    return marked;
}

qsizetype bufferSize(const QTextDocument &document)
{
    return QTextDocumentPrivate::get(&document)->buffer().size();
}

qsizetype bufferIndexAt(const QTextDocument &document, int position)
{
    const QTextDocumentPrivate &d = *QTextDocumentPrivate::get(&document);
    const auto it = d.find(position);
    return it.atEnd() ? -1 : qsizetype(it->stringPosition) + (position - it.position());
}

namespace {

// A block of the heap's large enough to have a mapping of its own (the
// heap maps every block above 32 MB apart), its header at the mapping's
// start: the whole mapping in huge pages, so that no mapping is split.
void adviseHuge(const void *block)
{
#ifdef TARM_GLIBC_HEAP
    constexpr size_t kMapped = size_t(64) << 20;
    const size_t usable = block ? malloc_usable_size(const_cast<void *>(block)) : 0;
    if (usable < kMapped)
        return;
    const auto pageSize = quintptr(sysconf(_SC_PAGESIZE));
    const quintptr from = (quintptr(block) - 2 * sizeof(size_t)) & ~(pageSize - 1);
    const quintptr to = (quintptr(block) + usable + pageSize - 1) & ~(pageSize - 1);
    madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
#else
    Q_UNUSED(block);
#endif
}

// The array a fragment map keeps its nodes in, the map's header first.
template <class Map>
const void *nodesOf(const Map &map)
{
    return map.fragment(1) - 1;
}

} // namespace

void adviseHugePages(const QTextDocument &document)
{
    const QTextDocumentPrivate &d = *QTextDocumentPrivate::get(&document);
    adviseHuge(nodesOf(d.blockMap()));
    adviseHuge(nodesOf(d.fragmentMap()));
    QString buffer = d.buffer();
    adviseHuge(buffer.data_ptr().d_ptr());
}

QString bufferOf(const QTextDocument &document)
{
    return QTextDocumentPrivate::get(&document)->buffer();
}

namespace {

// The walk over the pieces of [from, to), leaving out the joins in
// `joins` (sorted; none when null).
void walk(const QTextDocument &document, int from, int to, const std::vector<int> *joins,
          const std::function<void(const Run &)> &take)
{
    const QTextDocumentPrivate &doc = *QTextDocumentPrivate::get(&document);
    const QString buffer = doc.buffer();
    const QChar *const data = buffer.constData();
    const QChar *const bufferEnd = data + buffer.size();
    if (from >= to)
        return;
    auto it = doc.find(from);
    if (it.atEnd())
        return;
    std::vector<int>::const_iterator join, lastJoin;
    if (joins) {
        join = std::lower_bound(joins->begin(), joins->end(), from);
        lastJoin = joins->end();
    }
    const QChar *run = nullptr;
    qsizetype length = 0;
    int runPosition = 0;
    std::vector<Bridge> bridged;
    const auto flush = [&] {
        if (run)
            take(Run{runPosition, QStringView(run, length), bridged});
        run = nullptr;
        length = 0;
        bridged.clear();
    };
    // The position is counted along: asking each piece for it climbs the
    // tree of pieces every time.
    for (int at = it.position(); !it.atEnd() && at < to; ++it) {
        const QTextFragmentData *piece = *it;
        const int size = int(piece->size_array[0]);
        const int begin = std::max(from, at);
        const qsizetype count = std::min(to, at + size) - begin;
        const QChar *text = data + piece->stringPosition + (begin - at);
        at += size;
        if (joins) {
            while (join != lastJoin && *join < begin)
                ++join;
            if (join != lastJoin && *join == begin && size == 1) {
                flush();
                continue;
            }
        }
        if (run && run + length == text) {
            length += count;
        } else if (run && count == 1 && cp1251::endsLine(text->unicode()) && run + length < bufferEnd) {
            // Not read here: reading the buffer while the next pieces are
            // looked up waited for memory once a line (see Run).
            bridged.push_back({int(length), *text});
            ++length;
        } else {
            flush();
            run = text;
            length = count;
            runPosition = begin;
        }
    }
    flush();
}

} // namespace

void forEachRun(const QTextDocument &document, int from, int to, AtJoins atJoins,
                const std::function<void(const Run &)> &take)
{
    if (atJoins == AtJoins::Keep) {
        walk(document, from, to, nullptr, take);
        return;
    }
    const std::vector<int> joins = joinsIn(document, from, to);
    walk(document, from, to, &joins, take);
}

void forEachRun(const QTextDocument &document, const PageText &page, int from, int to,
                const std::function<void(const Run &)> &take)
{
    walk(document, from, to, &page.separators(), take);
}

} // namespace pagetext
