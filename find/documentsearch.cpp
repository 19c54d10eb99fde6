#include "find/documentsearch.h"

#include "editor/linejoins.h"

#include <QTextBlock>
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

namespace {

void setMark(const QTextBlock &block, bool continues)
{
    if (linejoins::continuesLine(block) == continues)
        return;
    QTextBlockFormat format = block.blockFormat();
    if (continues)
        format.setProperty(linejoins::kContinuesLine, true);
    else
        format.clearProperty(linejoins::kContinuesLine);
    QTextCursor(block).setBlockFormat(format);
}

} // namespace

void replaceRange(QTextCursor &cursor, int start, int end, const QString &with, const JoinMap &joins)
{
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    if (joins.isEmpty()) {
        // No block is marked, and none the edit makes can be.
        cursor.insertText(with);
        return;
    }
    const QTextDocument *document = cursor.document();
    const bool continues = linejoins::continuesLine(document->findBlock(start));
    cursor.insertText(with);
    // The blocks the edit made start lines; the first keeps its own mark
    // (a join inside what was replaced has gone with it).
    QTextBlock block = document->findBlock(start);
    const QTextBlock last = cursor.block();
    setMark(block, continues);
    while (block != last && block.isValid()) {
        block = block.next();
        setMark(block, false);
    }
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
        replaceRange(cursor, int(edit->start), int(edit->end), edit->with, joins);
    cursor.endEditBlock();
    return int(edits.size());
}

} // namespace textsearch
