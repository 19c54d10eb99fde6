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
