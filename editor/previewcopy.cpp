#include "editor/previewcopy.h"

#include "editor/baseelement.h"
#include "editor/pagetext/pagetext.h"
#include "editor/pagefile.h"
#include "platform/cp1251.h"
#include "platform/parallel.h"

#include <QTextDocument>

// The place is looked for in the page text's runs, as the page file is
// written from them: a copy of a 20 MB page's text would cost more than
// the whole search (see pagefile.cpp).

#include <algorithm>

namespace previewcopy {

namespace {

// Feeds document positions [from, to) to the finder. A page opened from a
// file lies in the buffer as one run with its own line breaks, and every
// block's separator apart from it: where the buffer holds a line break in
// the separator's place, the run goes on (the finder reads all line breaks
// alike), so a 20 MB page is a few long runs, not 400,000 pieces. A join
// (see pagetext.h) is no character of the page and is not fed.
void feedRange(const QTextDocument &document, const PageText &page, qsizetype from, qsizetype to,
               baseelement::PlaceFinder &finder)
{
    const auto feed = [&](QStringView text) {
        if (!text.isEmpty())
            finder.feed(text);
    };
    pagetext::forEachRun(document, page, int(from), int(to), [&](const pagetext::Run &run) {
        qsizetype fed = 0;
        for (const pagetext::Bridge &b : run.bridged) {
            if (cp1251::endsLine(run.text[b.at].unicode()))
                continue;
            // Something else lies in the separator's place: the separator
            // itself is fed there.
            feed(run.text.sliced(fed, b.at - fed));
            feed(QStringView(&b.character, 1));
            fed = b.at + 1;
        }
        feed(run.text.sliced(fed));
    });
}

std::optional<qsizetype> placeOfBase(const QTextDocument &document)
{
    const qsizetype length = document.characterCount();
    // The finder counts the page's characters, which are the document's
    // without its joins: a place it counts is after as many joins as come
    // before it there.
    const PageText map(document);
    const std::vector<int> &joins = map.separators();
    const auto inDocument = [&](qsizetype place) { return map.toDocument(place, PageText::Side::After); };
    const auto place = baseelement::placeInParts(
        length - qsizetype(joins.size()), parallel::partsFor(length * 2),
        [&](baseelement::PlaceFinder &finder, qsizetype from, qsizetype to) {
            feedRange(document, map, inDocument(from), inDocument(to), finder);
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
