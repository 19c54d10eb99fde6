#include "support/joinedpage.h"

#include "editor/pagetext/pagetext.h"
#include "support/testsupport.h"

#include <QFile>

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
        if (c == kJoin)
            pagetext::setMark(block, true);
    }
    document.setUndoRedoEnabled(undo);
}

QString joinedEvery(const QString &text, int every)
{
    QString out;
    int column = 0;
    for (const QChar c : text) {
        column = c == u'\n' ? 0 : column + 1;
        out += c;
        if (column > 0 && column % every == 0)
            out += kJoin;
    }
    return out;
}

QString shippedPage(const QString &relativePath)
{
    QFile file(sourceDir() + QStringLiteral("/data/") + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll()).remove(u'\r');
}

QString joinedText(const QTextDocument &document)
{
    QString out;
    for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next()) {
        if (block != document.firstBlock())
            out += pagetext::continuesLine(block) ? kJoin : u'\n';
        out += block.text();
    }
    return out;
}

} // namespace testsupport
