#include "app/displaylines.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

namespace {

// A block's layout, laid out at the pane's width if it was not yet.
QTextLayout *laidOut(QTextDocument *doc, const QTextBlock &block)
{
    QTextLayout *layout = block.layout();
    if (layout->lineCount() == 0)
        doc->documentLayout()->blockBoundingRect(block);
    return layout;
}

} // namespace

DisplayLines::DisplayLines(QPlainTextEdit *pane)
    : m_pane(pane)
{
}

QPoint DisplayLines::lineAndColumn(int position) const
{
    QTextDocument *doc = m_pane->document();
    const QTextBlock block = doc->findBlock(position);
    int line = 0;
    for (QTextBlock b = doc->begin(); b.isValid() && b != block; b = b.next())
        line += qMax(1, laidOut(doc, b)->lineCount());
    if (!block.isValid())
        return QPoint(0, line);
    const int inBlock = position - block.position();
    const QTextLine textLine = laidOut(doc, block)->lineForTextPosition(inBlock);
    if (!textLine.isValid())
        return QPoint(inBlock, line);
    return QPoint(inBlock - textLine.textStart(), line + textLine.lineNumber());
}
