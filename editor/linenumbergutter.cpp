#include "editor/linenumbergutter.h"

#include "editor/editorpane.h"
#include "editor/pagetext/pagetext.h"
#include "editor/panedocument.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPaintEvent>
#include <QTextBlock>

#include <utility>

namespace {

constexpr int kMargin = 4;

int digits(int number)
{
    int count = 1;
    while (number >= 10) {
        number /= 10;
        ++count;
    }
    return count;
}

// The block that holds the start of the block's file line.
QTextBlock firstOfLine(QTextBlock block)
{
    while (block.isValid() && pagetext::continuesLine(block))
        block = block.previous();
    return block;
}

} // namespace

LineNumberGutter::LineNumberGutter(EditorPane *pane)
    : QWidget(pane), m_pane(pane)
{
    setObjectName(QStringLiteral("lineNumbers"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(pane, &QPlainTextEdit::updateRequest, this, &LineNumberGutter::followPane);
    // The bold line follows the caret; the width follows the page's length.
    connect(pane, &QPlainTextEdit::cursorPositionChanged, this, &LineNumberGutter::followCaret);
    connect(pane, &QPlainTextEdit::blockCountChanged, m_pane, [this] { m_pane->placeLineNumbers(); });
    // A page that Open puts in place of another changes no block count.
    panedocument::onReplaced(*pane, this, [this](QTextDocument *) { m_pane->placeLineNumbers(); });
}

int LineNumberGutter::widthNeeded() const
{
    return widthFor(m_pane->blockCount());
}

int LineNumberGutter::widthFor(int blockCount) const
{
    // The block count bounds the line count; the width changes with a
    // digit more, not with every line a long line's pieces add.
    const int widest = digits(std::max(blockCount, 10));
    return 2 * kMargin + m_pane->fontMetrics().horizontalAdvance(QLatin1Char('9')) * widest;
}

int LineNumberGutter::lineOf(const QTextBlock &block) const
{
    const QTextDocument &document = *m_pane->document();
    if (!pagetext::mayHaveJoins(document))
        return block.blockNumber();
    // One walk of the blocks after each change, and only where the page
    // has long lines; the lines on the screen count on from the first.
    if (m_mappedDocument != &document || m_mappedRevision != document.revision()) {
        m_joins = PageText(document);
        m_mappedDocument = const_cast<QTextDocument *>(&document);
        m_mappedRevision = document.revision();
    }
    return m_joins.lineOf(block);
}

std::vector<LineNumberGutter::Number> LineNumberGutter::numbersOnShow() const
{
    std::vector<Number> numbers;
    QTextBlock block = m_pane->firstVisibleBlock();
    if (!block.isValid())
        return numbers;
    const QTextBlock first = block;
    const QTextBlock caretLine = firstOfLine(m_pane->textCursor().block());
    const int bottom = m_pane->viewport()->height();
    const int rowHeight = m_pane->fontMetrics().lineSpacing();
    // Each block's top as the pane's paint finds it, from the first one's
    // down by the heights: the pane's geometry of a block walks from the
    // top of the screen to it, and asking it for each block made the
    // walk a square of the blocks on show.
    const QAbstractTextDocumentLayout &layout = *m_pane->document()->documentLayout();
    qreal top = m_pane->blockBoundingGeometry(block).translated(m_pane->contentOffset()).top();
    int line = lineOf(block);
    for (; block.isValid(); block = block.next()) {
        if (top > bottom)
            break;
        const bool starts = !pagetext::continuesLine(block);
        if (starts && block != first)
            ++line;
        if (starts && block.isVisible())
            numbers.push_back({int(top), rowHeight, line + 1, block == caretLine});
        top += layout.blockBoundingRect(block).height();
    }
    return numbers;
}

void LineNumberGutter::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    painter.fillRect(area, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    const QFont normal = m_pane->font();
    painter.setFont(normal);
    m_painted = numbersOnShow();
    for (const Number &number : m_painted) {
        if (number.top + number.height < area.top() || number.top > area.bottom())
            continue;
        if (number.caret) {
            QFont bold = normal;
            bold.setBold(true);
            painter.setFont(bold);
        }
        painter.drawText(QRect(0, number.top, width() - kMargin, number.height), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(number.line));
        if (number.caret)
            painter.setFont(normal);
    }
}

void LineNumberGutter::followCaret()
{
    // Drawn again only when the caret went to another line: a key within
    // the line repaints its own row through the pane's update request.
    const int caretLine = firstOfLine(m_pane->textCursor().block()).blockNumber();
    if (caretLine != m_caretLine) {
        m_caretLine = caretLine;
        update();
    }
}

void LineNumberGutter::followPane(const QRect &rect, int dy)
{
    if (dy != 0) {
        scroll(0, dy);
        m_rowsToCheck.translate(0, dy);
        return;
    }
    // A key sends a dozen requests (its edit, the caret's old and new
    // place, the layout), and comparing the numbers on show for each was a
    // fifth of a key's cost: they are compared once, when the requests are
    // in. The window's paint request is posted at a lower priority, so the
    // rows that changed are painted in the same pass as the pane.
    m_rowsToCheck |= QRect(0, rect.y(), width(), rect.height());
    if (!m_checkPosted) {
        m_checkPosted = true;
        QMetaObject::invokeMethod(this, &LineNumberGutter::checkNumbers, Qt::QueuedConnection);
    }
}

void LineNumberGutter::checkNumbers()
{
    m_checkPosted = false;
    const QRect rows = std::exchange(m_rowsToCheck, QRect());
    // Most keys change no number and move none: the gutter stays.
    if (numbersOnShow() != m_painted)
        update(rows);
}
