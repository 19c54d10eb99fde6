#include "support/joinedpage.h"

#include "editor/linejoins.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace testsupport {

void setJoinedText(QTextDocument &document, const QString &text)
{
    QString lines = text;
    lines.replace(kJoin, u'\n');
    document.setPlainText(lines);
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    QTextBlock block = document.firstBlock();
    for (const QChar c : text) {
        if (c != kJoin && c != u'\n')
            continue;
        block = block.next();
        if (c == kJoin) {
            QTextBlockFormat format = block.blockFormat();
            format.setProperty(linejoins::kContinuesLine, true);
            QTextCursor(block).setBlockFormat(format);
        }
    }
    document.setUndoRedoEnabled(undo);
}

QString joinedText(const QTextDocument &document)
{
    QString out;
    for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next()) {
        if (block != document.firstBlock())
            out += linejoins::continuesLine(block) ? kJoin : u'\n';
        out += block.text();
    }
    return out;
}

} // namespace testsupport
