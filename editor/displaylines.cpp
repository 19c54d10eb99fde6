#include "editor/displaylines.h"

#include "editor/monospacerows.h"
#include "editor/pagetext/pagetext.h"
#include "editor/rowsahead.h"
#include "editor/panedocument.h"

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

// What a caret position may count on the spot before it settles for an
// estimate: so many characters, and no longer than a key may take
// (caret_text_end measures the panel at the 20 MB page's end).
constexpr qint64 kOnDemandChars = 64 * 1024;
constexpr int kOnDemandMs = 50;


using Range = std::pair<int, int>;

// The ranges after an edit that turned old blocks [first, oldEnd) into new
// blocks [first, newEnd): those are not counted, the ones after them move.
QList<Range> afterEdit(const QList<Range> &ranges, int first, int oldEnd, int newEnd)
{
    const int shift = newEnd - oldEnd;
    QList<Range> out;
    for (const Range &r : ranges) {
        if (r.second <= first) {
            out << r;
        } else if (r.first >= oldEnd) {
            out << Range(r.first + shift, r.second + shift);
        } else {
            if (r.first < first)
                out << Range(r.first, first);
            if (r.second > oldEnd)
                out << Range(oldEnd + shift, r.second + shift);
        }
    }
    out << Range(first, newEnd);
    std::sort(out.begin(), out.end());
    QList<Range> merged;
    for (const Range &r : out) {
        if (!merged.isEmpty() && r.first <= merged.last().second)
            merged.last().second = std::max(merged.last().second, r.second);
        else
            merged << r;
    }
    return merged;
}

// What counting a block costs, in characters to lay out: nothing for a
// long block the pane has laid out. (Asking a short block would give it a
// layout object to keep.)
qint64 costOf(const QTextBlock &block)
{
    if (block.length() >= DisplayLines::kKeptLayout && block.layout()->lineCount() > 0)
        return 0;
    return block.length();
}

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
    : QObject(pane), m_pane(pane), m_doc(nullptr), m_layout(nullptr)
{
    m_idle.setInterval(0);
    connect(&m_idle, &QTimer::timeout, this, &DisplayLines::countSlice);
    connect(m_pane, &QPlainTextEdit::cursorPositionChanged, this, &DisplayLines::keepCaretBlockShaped);
    panedocument::onReplaced(*pane, this, [this](QTextDocument *document) { bind(document); });
    bind(pane->document());
}

DisplayLines::~DisplayLines() = default;

void DisplayLines::bind(QTextDocument *document)
{
    if (m_doc) {
        disconnect(m_doc, nullptr, this, nullptr);
        disconnect(m_layout, nullptr, this, nullptr);
    }
    m_doc = document;
    m_layout = qobject_cast<QPlainTextDocumentLayout *>(document->documentLayout());
    connect(m_doc, &QTextDocument::contentsChange, this, &DisplayLines::contentsChanged);
    // A width, font or option change resets every block's layout and
    // announces it as an update of the whole document.
    connect(m_layout, &QAbstractTextDocumentLayout::update, this, &DisplayLines::startIdle);
    // Open may have counted the page's rows while it filled the document.
    std::unique_ptr<rowsahead::Counted> counted(
        m_doc->findChild<rowsahead::Counted *>(QString(), Qt::FindDirectChildrenOnly));
    // Its width may be the one the pane takes for the new page (see
    // rowsahead.h); the next laid-out block tells whether it is.
    Settings atWidth = m_settings;
    if (counted)
        atWidth.lineWidth = counted->settings.lineWidth;
    if (counted && m_rows && counted->settings == atWidth) {
        if (atWidth.lineWidth != m_settings.lineWidth) {
            m_settings = atWidth;
            m_rows = std::make_unique<MonospaceRows>(m_settings.font, m_doc->defaultTextOption(), m_settings.lineWidth);
        }
        m_blockCount = m_doc->blockCount();
        m_uncounted = counted->uncounted;
        startIdle();
    } else {
        uncountAll();
    }
}

std::optional<DisplayLines::Settings> DisplayLines::countingSettings() const
{
    if (!m_rows)
        return std::nullopt;
    return m_settings;
}

bool DisplayLines::isComplete() const
{
    return !m_idle.isActive() && m_uncounted.isEmpty();
}

void DisplayLines::uncountAll()
{
    m_blockCount = m_doc->blockCount();
    m_uncounted = {Range(0, m_blockCount)};
    startIdle();
}

int DisplayLines::firstUncounted() const
{
    return m_uncounted.isEmpty() ? std::numeric_limits<int>::max() : m_uncounted.first().first;
}

void DisplayLines::contentsChanged(int position, int, int added)
{
    const int count = m_doc->blockCount();
    const int first = m_doc->findBlock(position).blockNumber();
    QTextBlock last = m_doc->findBlock(position + added);
    if (!last.isValid())
        last = m_doc->lastBlock();
    const int newEnd = last.blockNumber() + 1;
    const int oldEnd = newEnd - (count - m_blockCount);
    m_blockCount = count;
    if (first < 0 || oldEnd < first)
        uncountAll();
    else
        m_uncounted = afterEdit(m_uncounted, first, oldEnd, newEnd);
    startIdle();
}

void DisplayLines::startIdle()
{
    if (!m_idle.isActive())
        m_idle.start();
}

void DisplayLines::countSlice()
{
    if (m_blockCount != m_doc->blockCount())
        uncountAll();
    const QTextBlock caret = m_pane->textCursor().block();
    m_layout->ensureBlockLayout(caret);
    checkSettings(caret);
    if (countUpTo(std::numeric_limits<int>::max(), std::numeric_limits<qint64>::max(), kSliceMs)) {
        m_idle.stop();
        Q_EMIT completed();
    }
}

// Counts the blocks not yet counted below block number `until`, within a
// budget of characters and of time. Returns whether none is left there.
bool DisplayLines::countUpTo(int until, qint64 charBudget, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    const int linesBefore = m_doc->lineCount();
    qint64 spent = 0;
    bool stopped = false;
    {
        // Each block the pane lays out here would have it re-measure its
        // scroll bar; once for the whole slice is enough.
        const QSignalBlocker quiet(m_layout);
        for (int n = 1; !m_uncounted.isEmpty() && firstUncounted() < until; ++n) {
            Range &range = m_uncounted.first();
            QTextBlock block = m_doc->findBlockByNumber(range.first);
            const qint64 cost = costOf(block);
            if (cost > charBudget - spent) {
                stopped = true;
                break;
            }
            block.setLineCount(countLines(block));
            spent += cost;
            if (++range.first >= range.second)
                m_uncounted.removeFirst();
            if (n % 16 == 0 && deadline.hasExpired()) {
                stopped = true;
                break;
            }
        }
    }
    if (m_doc->lineCount() != linesBefore)
        Q_EMIT m_layout->documentSizeChanged(m_layout->documentSize());
    return !stopped && firstUncounted() >= until;
}

// The number of lines the pane lays the block out in, as the pane does it:
// the document's text option, the line width its own lines have.
int DisplayLines::countLines(const QTextBlock &block) const
{
    if (block.length() >= kKeptLayout) {
        m_layout->ensureBlockLayout(block);
        return block.layout()->lineCount();
    }
    if (const std::optional<int> rows = m_rows->rows(block.text()))
        return *rows;
    QTextLayout layout(block);
    layout.setTextOption(m_doc->defaultTextOption());
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(m_settings.lineWidth);
    layout.endLayout();
    return layout.lineCount();
}

// A change of width, font or text option resets every block; the pane's
// laid-out blocks show the settings of now.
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
    if (now == m_settings && m_rows)
        return;
    m_settings = now;
    m_rows = std::make_unique<MonospaceRows>(now.font, option, now.lineWidth);
    uncountAll();
}

QPoint DisplayLines::lineAndColumn(int position)
{
    QTextBlock block = m_doc->findBlock(position);
    if (!block.isValid())
        block = m_doc->lastBlock();
    // The end of a block before a join is the character after the join
    // (past any empty pieces), which starts the next block's first
    // displayed line: as a wrapped line's break is the start of its next
    // displayed line. The pane takes both sides for one caret place.
    while (position == block.position() + block.length() - 1 && pagetext::continuesLine(block.next())) {
        block = block.next();
        position = block.position();
    }
    m_layout->ensureBlockLayout(block);
    checkSettings(block);

    const int number = block.blockNumber();
    if (firstUncounted() < number)
        countUpTo(number, kOnDemandChars, kOnDemandMs);
    m_estimated = firstUncounted() < number;
    const int firstLine = m_estimated ? estimatedFirstLine(block) : block.firstLineNumber();

    const int inBlock = std::clamp(position - block.position(), 0, std::max(0, block.length() - 1));
    const QTextLayout *layout = block.layout();
    if (layout->lineCount() == 0)
        return QPoint(inBlock, firstLine);
    const int index = lineIndexAt(layout, inBlock);
    return QPoint(inBlock - layout->lineAt(index).textStart(), firstLine + index);
}

// The counted blocks above the first uncounted one tell how many displayed
// lines a character makes, on average; each uncounted range above the
// block is taken at that rate instead of its one line per block.
int DisplayLines::estimatedFirstLine(const QTextBlock &block) const
{
    const int number = block.blockNumber();
    const QTextBlock frontier = m_doc->findBlockByNumber(firstUncounted());
    if (frontier.position() == 0)
        return block.firstLineNumber();
    const double perChar = double(frontier.firstLineNumber()) / frontier.position();
    qint64 line = block.firstLineNumber();
    for (const Range &r : m_uncounted) {
        if (r.first >= number)
            break;
        const QTextBlock from = m_doc->findBlockByNumber(r.first);
        const QTextBlock to = r.second < number ? m_doc->findBlockByNumber(r.second) : block;
        const qint64 blocks = to.blockNumber() - from.blockNumber();
        const qint64 guess = std::max(blocks, qRound64(perChar * (to.position() - from.position())));
        line += guess - (to.firstLineNumber() - from.firstLineNumber());
    }
    return int(line);
}

// The caret's paragraph keeps its shaped glyphs, so that moving the caret
// and repainting around it do not shape the whole paragraph again: a
// quarter of a key press on a short line, nearly all of it on a minified
// page's one long line. Only the caret's paragraph: the glyphs take several
// times the text's memory. A paragraph the caret has left drops them the
// next time it is drawn or laid out.
void DisplayLines::keepCaretBlockShaped()
{
    const QTextBlock caret = m_pane->textCursor().block();
    if (!m_shaped.isNull() && m_shaped.block() != caret)
        m_shaped.block().layout()->setCacheEnabled(false);
    caret.layout()->setCacheEnabled(true);
    m_shaped = QTextCursor(caret);
}
