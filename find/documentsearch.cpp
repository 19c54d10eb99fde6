/*
 * Searches a text from a given place, going round its end once, and replaces all matches by
 * collecting their document positions first and handing them over in one batch.
 */
#include "find/documentsearch.h"

#include <QTextDocument>

#include <vector>

namespace textsearch {

Found search(const QString &text, const Pattern &pattern, qsizetype from, bool backward)
{
    if (backward) {
        if (const Match m = pattern.previous(text, from); m.found())
            return {m, false};
        return {pattern.previousFrom(text, from), true};
    }
    if (const Match m = pattern.next(text, from); m.found())
        return {m, false};
    return {pattern.nextBefore(text, from), true};
}

int replaceAll(QTextDocument &document, const Pattern &pattern, const QString &replaceText)
{
    std::vector<pagetext::Replacement> edits;
    {
        // Let go before the edits (see DocumentText).
        const DocumentText text(document);
        // Matches are all taken from the unchanged text, each search resuming at the last match's
        // end, so inserted text is not searched again.
        for (Match m = pattern.next(text.text(), 0); m.found(); m = pattern.next(text.text(), m.end))
            edits.push_back({text.startPosition(m.start), text.endPosition(m.end), pattern.replacement(m, replaceText)});
    }
    pagetext::replace(document, edits);
    return int(edits.size());
}

} // namespace textsearch
