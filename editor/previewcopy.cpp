#include "editor/previewcopy.h"

#include "editor/baseelement.h"
#include "editor/pagetext/pagetext.h"
#include "editor/pagefile.h"
#include "platform/cp1251.h"
#include "platform/parallel.h"

#include <QTextDocument>

// The place is looked for in the document's own buffer, as the page file
// is written from it: a copy of a 20 MB page's text would cost more than
// the whole search (see pagefile.cpp).
#include <private/qtextdocument_p.h>

#include <algorithm>

namespace previewcopy {

namespace {

// Feeds document positions [from, to) to the finder. A page opened from a
// file lies in the buffer as one run with its own line breaks, and every
// block's separator apart from it: where the buffer holds a line break in
// the separator's place, the run goes on (the finder reads all line breaks
// alike), so a 20 MB page is a few long runs, not 400,000 pieces. A join
// (see pagetext.h) is no character of the page and is not fed.
void feedRange(const QTextDocumentPrivate &doc, const QString &buffer, const std::vector<int> &joins,
               qsizetype from, qsizetype to, baseelement::PlaceFinder &finder)
{
    if (from >= to)
        return;
    const QChar *const bufferEnd = buffer.constData() + buffer.size();
    const QChar *run = nullptr;
    qsizetype length = 0;
    auto join = std::lower_bound(joins.begin(), joins.end(), int(from));
    auto it = doc.find(int(from));
    for (qsizetype at = it.position(); !it.atEnd() && at < to; ++it) {
        const QTextFragmentData *piece = *it;
        const qsizetype size = qsizetype(piece->size_array[0]);
        const qsizetype begin = std::max(from, at);
        const QChar *text = buffer.constData() + piece->stringPosition + (begin - at);
        const qsizetype count = std::min(to, at + size) - begin;
        at += size;
        while (join != joins.end() && *join < begin)
            ++join;
        if (join != joins.end() && *join == begin && count == 1) {
            if (run)
                finder.feed(QStringView(run, length));
            run = nullptr;
            length = 0;
        } else if (run && run + length == text) {
            length += count;
        } else if (run && count == 1 && cp1251::endsLine(text->unicode()) && run + length < bufferEnd
                   && cp1251::endsLine(run[length].unicode())) {
            ++length;
        } else {
            if (run)
                finder.feed(QStringView(run, length));
            run = text;
            length = count;
        }
    }
    if (run)
        finder.feed(QStringView(run, length));
}

std::optional<qsizetype> placeOfBase(const QTextDocument &document)
{
    const QTextDocumentPrivate &doc = *QTextDocumentPrivate::get(&document);
    const QString buffer = doc.buffer();
    const qsizetype length = doc.length();
    // The finder counts the page's characters, which are the document's
    // without its joins: a place it counts is after as many joins as come
    // before it there.
    const PageText map(document);
    const std::vector<int> &joins = map.separators();
    const auto inDocument = [&](qsizetype place) { return map.toDocument(place, PageText::Side::After); };
    const auto place = baseelement::placeInParts(
        length - qsizetype(joins.size()), parallel::partsFor(length * 2),
        [&](baseelement::PlaceFinder &finder, qsizetype from, qsizetype to) {
            feedRange(doc, buffer, joins, inDocument(from), inDocument(to), finder);
        });
    if (!place)
        return std::nullopt;
    return inDocument(*place);
}

} // namespace

void write(const QString &workPath, const QTextDocument &document, const QString &fileName,
           textcodec::Format format)
{
    pagefile::Insertion base;
    if (!fileName.isEmpty()) {
        if (const auto place = placeOfBase(document)) {
            base.position = int(*place);
            base.text = baseelement::elementFor(fileName);
        }
    }
    pagefile::write(workPath, document, format, base);
}

} // namespace previewcopy
