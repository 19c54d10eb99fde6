#include "app/displaylines.h"

#include <QDeadlineTimer>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <limits>

namespace {

// One idle slice: short enough that the window answers at once.
constexpr int kSliceMs = 5;

// What a caret position may lay out on the spot before it settles for an
// estimate: about 50 ms of layout.
constexpr qint64 kOnDemandChars = 64 * 1024;
constexpr int kOnDemandMs = 50;

// A paragraph this long is costly to shape again for every repaint and
// caret move (a minified page is one such line).
constexpr int kLongBlock = 10000;

// The line of a laid-out block that holds the position (lines are in
// order of their first character).
int lineIndexAt(const QTextLayout *layout, int inBlock)
{
    int low = 0;
    int high = layout->lineCount() - 1;
    while (low < high) {
        const int mid = (low + high + 1) / 2;
        if (layout->lineAt(mid).textStart() <= inBlock)
            low = mid;
        else
            high = mid - 1;
    }
    return std::max(low, 0);
}

} // namespace

DisplayLines::DisplayLines(QPlainTextEdit *pane)
    : QObject(pane), m_pane(pane), m_doc(pane->document()),
      m_layout(qobject_cast<QPlainTextDocumentLayout *>(pane->document()->documentLayout()))
{
    m_idle.setInterval(0);
    connect(&m_idle, &QTimer::timeout, this, &DisplayLines::layOutSlice);
    connect(m_doc, &QTextDocument::contentsChange, this, &DisplayLines::contentsChanged);
    // A width, font or option change clears every block's layout and
    // announces it as an update of the whole document.
    connect(m_layout, &QAbstractTextDocumentLayout::update, this, &DisplayLines::startIdle);
    connect(m_pane, &QPlainTextEdit::cursorPositionChanged, this, &DisplayLines::keepCaretBlockShaped);
    startIdle();
}

bool DisplayLines::isComplete() const
{
    return !m_idle.isActive() && m_frontier >= m_doc->blockCount();
}

void DisplayLines::contentsChanged(int position, int, int)
{
    // Blocks before the first one touched keep their layouts; the idle
    // layout re-checks everything after it (cheap where nothing changed).
    m_frontier = std::min(m_frontier, m_doc->findBlock(position).blockNumber());
    startIdle();
}

void DisplayLines::startIdle()
{
    if (!m_idle.isActive())
        m_idle.start();
}

void DisplayLines::layOutSlice()
{
    QTextBlock block = m_doc->findBlockByNumber(m_frontier);
    if (!block.isValid())
        block = m_doc->lastBlock();
    m_layout->ensureBlockLayout(block);
    checkSettings(block);
    if (advance(m_doc->blockCount(), std::numeric_limits<qint64>::max(), kSliceMs)) {
        m_idle.stop();
        Q_EMIT completed();
    }
}

// Lays out the blocks from the frontier up to, not including, block number
// `until`, within a budget of characters newly laid out and of time.
// Returns whether the frontier got there.
bool DisplayLines::advance(int until, qint64 charBudget, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    const int linesBefore = m_doc->lineCount();
    QTextBlock block = m_doc->findBlockByNumber(m_frontier);
    {
        // Each block laid out would have the pane re-measure its scroll bar;
        // once for the whole slice is enough.
        const QSignalBlocker quiet(m_layout);
        qint64 spent = 0;
        for (int n = 1; block.isValid() && m_frontier < until; ++n) {
            if (block.layout()->lineCount() == 0) {
                if (spent > 0 && block.length() > charBudget - spent)
                    break;
                m_layout->ensureBlockLayout(block);
                spent += block.length();
            }
            ++m_frontier;
            block = block.next();
            if (n % 16 == 0 && deadline.hasExpired())
                break;
        }
    }
    if (m_doc->lineCount() != linesBefore)
        Q_EMIT m_layout->documentSizeChanged(m_layout->documentSize());
    return m_frontier >= until;
}

// Every laid-out block was laid out with the settings of now: a change of
// width, font or text option clears them all. A change found here means
// the frontier's blocks were cleared too.
void DisplayLines::checkSettings(const QTextBlock &laidOut)
{
    const QTextLayout *layout = laidOut.layout();
    const QTextOption option = m_doc->defaultTextOption();
    Settings now;
    now.lineWidth = layout->lineCount() > 0 ? layout->lineAt(0).width() : -1;
    now.font = m_doc->defaultFont();
    now.wrapMode = option.wrapMode();
    now.flags = int(option.flags());
    now.tabStop = option.tabStopDistance();
    now.margin = m_doc->documentMargin();
    if (now == m_settings)
        return;
    m_settings = now;
    m_frontier = 0;
    startIdle();
}

QPoint DisplayLines::lineAndColumn(int position)
{
    QTextBlock block = m_doc->findBlock(position);
    if (!block.isValid())
        block = m_doc->lastBlock();
    m_layout->ensureBlockLayout(block);
    checkSettings(block);

    const int number = block.blockNumber();
    if (m_frontier < number)
        advance(number, kOnDemandChars, kOnDemandMs);
    m_estimated = m_frontier < number;
    const int firstLine = m_estimated ? estimatedFirstLine(block) : block.firstLineNumber();

    const int inBlock = std::clamp(position - block.position(), 0, std::max(0, block.length() - 1));
    const QTextLayout *layout = block.layout();
    if (layout->lineCount() == 0)
        return QPoint(inBlock, firstLine);
    const int index = lineIndexAt(layout, inBlock);
    return QPoint(inBlock - layout->lineAt(index).textStart(), firstLine + index);
}

// The lines above the frontier are exact; below it, the verified part of
// the page tells how many displayed lines a character makes, on average.
int DisplayLines::estimatedFirstLine(const QTextBlock &block) const
{
    const QTextBlock frontier = m_doc->findBlockByNumber(m_frontier);
    const int exact = frontier.firstLineNumber();
    if (frontier.position() == 0)
        return block.firstLineNumber();
    const qint64 chars = block.position() - frontier.position();
    const qint64 blocks = block.blockNumber() - m_frontier;
    const qint64 guess = qRound64(double(chars) * exact / frontier.position());
    return exact + int(std::max(blocks, guess));
}

// The layout of a long paragraph keeps its shaped glyphs while the caret
// is in it, so moving the caret and repainting do not shape the whole
// paragraph again. Only the caret's paragraph: the glyphs take several
// times the text's memory, and are dropped at that paragraph's next layout
// after the caret has left.
void DisplayLines::keepCaretBlockShaped()
{
    const QTextBlock caret = m_pane->textCursor().block();
    if (!m_shaped.isNull() && m_shaped.block() == caret)
        return;
    if (!m_shaped.isNull())
        m_shaped.block().layout()->setCacheEnabled(false);
    m_shaped = QTextCursor();
    if (caret.length() >= kLongBlock) {
        caret.layout()->setCacheEnabled(true);
        m_shaped = QTextCursor(caret);
    }
}
