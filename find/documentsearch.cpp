#include "find/documentsearch.h"

#include <QTextCursor>
#include <QTextDocument>

#include <vector>

namespace textsearch {

QString documentText(const QTextDocument &document)
{
    QString text = document.toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

Found search(const QString &text, const Pattern &pattern, qsizetype from, bool backward)
{
    if (backward) {
        if (const Match m = pattern.previous(text, from); m.found())
            return {m, false};
        return {pattern.previous(text, text.size() + 1), true};
    }
    if (const Match m = pattern.next(text, from); m.found())
        return {m, false};
    return {pattern.next(text, 0), true};
}

int replaceAll(QTextDocument &document, const Pattern &pattern, const QString &replaceText)
{
    const QString text = documentText(document);
    struct Edit {
        qsizetype start, end;
        QString with;
    };
    std::vector<Edit> edits;
    for (Match m = pattern.next(text, 0); m.found(); m = pattern.next(text, m.end))
        edits.push_back({m.start, m.end, pattern.replacement(m, replaceText)});
    if (edits.empty())
        return 0;
    // From the last match back, so that each edit leaves the positions of
    // the ones still to do as they were found.
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
        cursor.setPosition(int(edit->start));
        cursor.setPosition(int(edit->end), QTextCursor::KeepAnchor);
        cursor.insertText(edit->with);
    }
    cursor.endEditBlock();
    return int(edits.size());
}

} // namespace textsearch
