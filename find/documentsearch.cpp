#include "find/documentsearch.h"

#include <QTextCursor>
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
    struct Edit {
        qsizetype start, end;
        QString with;
    };
    std::vector<Edit> edits;
    JoinMap joins;
    {
        // Let go before the edits (see DocumentText).
        const DocumentText text(document);
        for (Match m = pattern.next(text.text(), 0); m.found(); m = pattern.next(text.text(), m.end))
            edits.push_back({text.startPosition(m.start), text.endPosition(m.end), pattern.replacement(m, replaceText)});
        joins = text.joins();
    }
    if (edits.empty())
        return 0;
    // From the last match back, so that each edit leaves the positions of
    // the ones still to do as they were found.
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit)
        replaceKeepingJoins(cursor, int(edit->start), int(edit->end), edit->with, joins);
    cursor.endEditBlock();
    return int(edits.size());
}

} // namespace textsearch
