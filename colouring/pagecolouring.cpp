#include "colouring/pagecolouring.h"

#include "colouring/palette.h"
#include "editor/pagetext/pagetext.h"
#include "editor/panedocument.h"
#include "ui/toolkitprivate.h"

#include <QAbstractTextDocumentLayout>
#include <QDeadlineTimer>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace {

using pagescanner::Language;

constexpr int kSliceMs = 5;
// How far up a painted block looks for a known state to start from.
constexpr int kGuessReach = 2000;
// How far below the screen the idle pass reads: a page or two of scrolling
// finds its states known. The blocks further down are read when the
// screen comes near them.
constexpr int kReadAhead = 1000;

// A block's user state: -1 until read; else the state its last line ends
// in (below 1 << 28), the language it was read in, and whether it must be
// read again.
constexpr int kLanguageShift = 28;
constexpr int kStateMask = (1 << kLanguageShift) - 1;
constexpr int kStale = 1 << 30;

int stored(int state, Language language)
{
    return state | int(language) << kLanguageShift;
}

// Where the pane shows its blocks, from its own protected answers (reached
// through pointers to members, which a derived class may name).
struct PaneGeometry : QPlainTextEdit {
    static QTextBlock topBlock(const QPlainTextEdit *pane)
    {
        return (pane->*&PaneGeometry::firstVisibleBlock)();
    }
    static qreal topOffset(const QPlainTextEdit *pane)
    {
        return (pane->*&PaneGeometry::contentOffset)().y();
    }
};

} // namespace

PageColouring::PageColouring(QPlainTextEdit *pane, std::function<QString()> fileName)
    : QObject(pane), m_pane(pane), m_doc(nullptr), m_fileName(std::move(fileName))
{
    m_idle.setInterval(0);
    connect(&m_idle, &QTimer::timeout, this, &PageColouring::stateSlice);
    m_pane->viewport()->installEventFilter(this);
    // Asked for as soon as the pane has its new top block (its scroll bar
    // moves quietly).
    connect(m_pane, &QPlainTextEdit::updateRequest, this, &PageColouring::followScreen);
    panedocument::onReplaced(*pane, this, [this](QTextDocument *document) { bind(document); });
    bind(pane->document());
}

// Every state is read afresh, as after the whole text was replaced.
void PageColouring::bind(QTextDocument *document)
{
    if (m_doc)
        disconnect(m_doc, nullptr, this, nullptr);
    m_doc = document;
    connect(m_doc, &QTextDocument::contentsChange, this, &PageColouring::contentsChanged);
    m_language = filekind::of(m_fileName());
    m_mayJoin = pagetext::mayHaveJoins(*m_doc);
    m_blockCount = m_doc->blockCount();
    m_next = 0;
    m_end = m_blockCount;
    m_colouredFirst = 0;
    m_colouredLast = -1;
    m_guessedFrom = -1;
    m_wanted = kReadAhead;
    m_screen = {};
    m_fresh = {};
    m_guess = {};
    startIdle();
}

bool PageColouring::isComplete() const
{
    return !hasWork() && !m_idle.isActive();
}

bool PageColouring::hasWork() const
{
    return m_next < std::min(m_end, m_wanted);
}

// The pass reads as far as the screen's last block and a little beyond.
void PageColouring::want(int lastShown)
{
    m_wanted = lastShown + 1 + kReadAhead;
    if (hasWork())
        startIdle();
}

// A scroll tells how far down the screen goes before its paint does, so
// that the pass is under way at once (as many blocks as the screen has
// lines, at most).
void PageColouring::followScreen()
{
    const int rows = m_pane->viewport()->height() / std::max(1, m_pane->fontMetrics().lineSpacing());
    want(PaneGeometry::topBlock(m_pane).blockNumber() + rows);
}

bool PageColouring::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: the pane, half destroyed, still sends its viewport's
    // last events through here, and is no scroll area to ask any more.
    if (event->type() == QEvent::Paint && watched == m_pane->viewport())
        colourPainted(static_cast<QPaintEvent *>(event)->rect());
    return false;
}

void PageColouring::contentsChanged(int position, int, int added)
{
    m_mayJoin = pagetext::mayHaveJoins(*m_doc);
    const int count = m_doc->blockCount();
    const bool whole = position == 0 && added >= m_doc->characterCount() - 1;
    if (whole) {
        // New blocks throughout: no states, no colours.
        m_next = 0;
        m_end = count;
        m_colouredFirst = 0;
        m_colouredLast = -1;
        m_guessedFrom = -1;
        m_wanted = kReadAhead;
    } else {
        QTextBlock first = m_doc->findBlock(position);
        // The block above a join reads the start of the one below it.
        if (pagetext::continuesLine(first) && first.previous().isValid())
            first = first.previous();
        QTextBlock last = m_doc->findBlock(position + added);
        if (!last.isValid())
            last = m_doc->lastBlock();
        // The block after the edit too: the block above it may now be
        // another one (lines joined).
        const QTextBlock stop = last.next();
        // The screen's blocks below the edit moved with it.
        if (m_colouredLast >= first.blockNumber())
            m_colouredLast = std::max(first.blockNumber(), m_colouredLast + count - m_blockCount);
        for (QTextBlock b = first; b.isValid(); b = b.next()) {
            if (b.userState() >= 0)
                b.setUserState(b.userState() | kStale);
            if (b == stop)
                break;
        }
        const int from = first.blockNumber();
        const int to = last.blockNumber() + 2;
        if (m_next >= m_end) {
            m_next = from;
            m_end = to;
        } else {
            m_end = m_end > from ? std::max(m_end + count - m_blockCount, to) : to;
            m_next = std::min(m_next, from);
        }
        m_end = std::min(m_end, count);
        m_blockCount = count;
        recolourEdit(first, last);
    }
    m_blockCount = count;
    startIdle();
}

// The edited blocks on the screen get their colours now, before the pane
// lays them out again: once, with their colours. When the states of the
// blocks above are known, the states of the edit and of the screen below
// it are read now too, and the blocks below whose colours change go into
// the same paint as the edit (the pane repaints only the edited block
// when its height stays); else the screen is coloured from a guess.
void PageColouring::recolourEdit(const QTextBlock &first, const QTextBlock &last)
{
    if (m_language == Language::Text || first.blockNumber() > m_colouredLast
        || last.blockNumber() < m_colouredFirst)
        return;
    bool exact = false;
    startState(first, &exact);
    int changedTo = m_colouredLast;
    if (exact) {
        const int changed = readStates(m_colouredLast + 1, QDeadlineTimer(QDeadlineTimer::Forever));
        changedTo = std::min(m_colouredLast, std::max(last.blockNumber(), changed + 1));
    }
    // Only the blocks below whose colours change are painted again.
    QTextBlock block = first.blockNumber() >= m_colouredFirst ? first : m_doc->findBlockByNumber(m_colouredFirst);
    int state = startState(block, &exact);
    if (!exact)
        noteGuess(block.blockNumber());
    QTextBlock bottom;
    for (int n = block.blockNumber(); n <= changedTo && block.isValid(); ++n, block = block.next()) {
        bool changed = false;
        state = colourBlock(block, state, &changed);
        if (changed && n > last.blockNumber())
            bottom = block;
    }
    if (!bottom.isValid())
        return;
    // From the block below the edit to the last one recoloured.
    QAbstractTextDocumentLayout *layout = m_doc->documentLayout();
    const int height = m_pane->viewport()->height();
    qreal y = PaneGeometry::topOffset(m_pane);
    qreal from = -1;
    for (QTextBlock b = PaneGeometry::topBlock(m_pane); b.isValid() && y <= height; b = b.next()) {
        y += layout->blockBoundingRect(b).height();
        if (b == last)
            from = std::max(0.0, y);
        if (b == bottom)
            break;
    }
    if (from >= 0 && y > from)
        m_pane->viewport()->update(QRect(0, int(from), m_pane->viewport()->width(), int(y - from) + 1));
}

// The kind of page follows the name of the file on show. Returns whether
// the page is coloured.
bool PageColouring::checkLanguage()
{
    const Language now = filekind::of(m_fileName());
    if (now != m_language) {
        // States kept in the other language no longer count as known.
        m_language = now;
        m_fresh = QRect();
        uncolour(m_colouredFirst, m_colouredLast);
        m_colouredLast = -1;
        m_next = 0;
        m_end = m_doc->blockCount();
        m_guessedFrom = -1;
        if (now != Language::Text) {
            startIdle();
            m_pane->viewport()->update();
        }
    }
    return now != Language::Text;
}

void PageColouring::startIdle()
{
    if (!m_idle.isActive())
        m_idle.start();
}

bool PageColouring::isKnown(int state) const
{
    return state >= 0 && (state & ~kStale) >> kLanguageShift == int(m_language);
}

int PageColouring::endState(const QTextBlock &block, int start) const
{
    if (block.length() > kLongestColoured)
        return start;
    return lex(block, block.text(), start, nullptr);
}

// A block of a long line held as several (see editor/pagetext/pagetext.h) is read
// with the blocks it is joined to, as part of one line.
int PageColouring::lex(const QTextBlock &block, const QString &text, int start, QList<pagescanner::Range> *ranges) const
{
    if (!m_mayJoin)
        return pagescanner::scanLine(text, start, m_language, ranges);
    // The line around the block, as far as a token cut by a join reaches.
    const pagetext::LineAround joins = pagetext::lineAround(block, pagescanner::kReadAgain, pagescanner::kLookAhead);
    return pagescanner::scanLine(text, start, m_language, ranges, joins);
}

void PageColouring::stateSlice()
{
    if (m_blockCount != m_doc->blockCount()) {
        m_blockCount = m_doc->blockCount();
        m_next = 0;
        m_end = m_blockCount;
    }
    if (!checkLanguage())
        m_next = m_end;
    readStates(m_wanted, QDeadlineTimer(kSliceMs));
    if (m_guessedFrom >= 0 && (m_next > m_guessedFrom || m_next >= m_end)) {
        // The screen was coloured from a guess, which can be checked now.
        m_guessedFrom = -1;
        if (m_colouredFirst <= m_colouredLast && recolourScreen())
            m_pane->viewport()->update();
    }
    if (m_next >= m_end)
        m_next = m_end = 0;
    if (!hasWork()) {
        m_idle.stop();
        Q_EMIT completed();
    }
}

// Reads the end states of the blocks from m_next on, below block number
// `until`, until the deadline. Returns the number of the last block whose
// state changed, or -1.
int PageColouring::readStates(int until, const QDeadlineTimer &deadline)
{
    QTextBlock block = m_doc->findBlockByNumber(m_next);
    const int above = block.previous().userState();
    int state = isKnown(above) ? above & kStateMask : pagescanner::initialState(m_language);
    int number = m_next;
    int changed = -1;
    for (int n = 1; block.isValid() && number < std::min(m_end, until); ++n) {
        const int kept = block.userState();
        if (isKnown(kept) && !(kept & kStale)) {
            state = kept & kStateMask;
        } else {
            state = endState(block, state);
            if ((kept & ~kStale) != stored(state, m_language)) {
                // The next block starts from another state now.
                QTextBlock next = block.next();
                if (next.isValid() && next.userState() >= 0)
                    next.setUserState(next.userState() | kStale);
                m_end = std::max(m_end, std::min(number + 2, m_blockCount));
                changed = number;
            }
            block.setUserState(stored(state, m_language));
        }
        block = block.next();
        ++number;
        if (n % 64 == 0 && deadline.hasExpired())
            break;
    }
    m_next = block.isValid() ? number : m_end;
    return changed;
}

// A paint from the block on was coloured from a guessed state.
void PageColouring::noteGuess(int block)
{
    m_guessedFrom = m_guessedFrom < 0 ? block : std::min(m_guessedFrom, block);
}

// Colours the screen's blocks again; whether any changed colour.
bool PageColouring::recolourScreen()
{
    QTextBlock block = m_doc->findBlockByNumber(m_colouredFirst);
    bool exact = true;
    int state = startState(block, &exact);
    bool changed = false;
    for (int n = m_colouredFirst; n <= m_colouredLast && block.isValid(); ++n, block = block.next())
        state = colourBlock(block, state, &changed);
    return changed;
}

// The state the block starts in, and whether it is the true one.
int PageColouring::startState(const QTextBlock &block, bool *exact)
{
    const int number = block.blockNumber();
    const QTextBlock above = block.previous();
    *exact = true;
    if (!above.isValid())
        return pagescanner::initialState(m_language);
    if ((number - 1 < m_next || m_next >= m_end) && isKnown(above.userState()))
        return above.userState() & kStateMask;
    *exact = false;
    if (m_guess.block == number && m_guess.revision == m_doc->revision() && m_guess.next == m_next)
        return m_guess.state;
    QTextBlock from = above;
    for (int i = 0; i < kGuessReach && from.isValid() && !isKnown(from.userState()); ++i)
        from = from.previous();
    int state = pagescanner::initialState(m_language);
    if (from.isValid() && isKnown(from.userState())) {
        state = from.userState() & kStateMask;
        for (QTextBlock b = from.next(); b != block; b = b.next())
            state = endState(b, state);
    }
    m_guess = {number, m_doc->revision(), m_next, state};
    return state;
}

void PageColouring::colourPainted(const QRect &rect)
{
    if (!checkLanguage())
        return;
    // Nothing moved or changed since this part was coloured (the caret
    // blinking or moving): its colours stand.
    const Screen now{m_doc->revision(), m_pane->verticalScrollBar()->value(), m_pane->viewport()->size(),
                     m_blockCount};
    if (now == m_screen && m_guessedFrom < 0 && m_fresh.contains(rect))
        return;
    if (!(now == m_screen))
        m_fresh = QRect();
    m_screen = now;
    m_fresh |= rect;
    // The blocks as the pane's paint walks them: from the first shown,
    // each one's height (laying it out if it is not yet, as the paint
    // would), until below the viewport. Asking the pane for the cursor at
    // a point costs more than the paint's whole walk: it shapes the line.
    QAbstractTextDocumentLayout *layout = m_doc->documentLayout();
    const int height = m_pane->viewport()->height();
    QTextBlock block = PaneGeometry::topBlock(m_pane);
    qreal y = PaneGeometry::topOffset(m_pane);
    QTextBlock top, bottom;
    const int screenFirst = block.blockNumber();
    int screenLast = screenFirst;
    for (; block.isValid(); block = block.next()) {
        const qreal blockHeight = layout->blockBoundingRect(block).height();
        if (block.isVisible() && y + blockHeight >= rect.top() && y <= rect.bottom()) {
            if (!top.isValid())
                top = block;
            bottom = block;
        }
        screenLast = block.blockNumber();
        y += blockHeight;
        if (y > height)
            break;
    }
    want(screenLast);
    if (!top.isValid())
        return;
    // The blocks that have left the screen lose their colours.
    uncolour(m_colouredFirst, std::min(m_colouredLast, screenFirst - 1));
    uncolour(std::max(m_colouredFirst, screenLast + 1), m_colouredLast);
    m_colouredFirst = std::max(m_colouredFirst, screenFirst);
    m_colouredLast = std::min(m_colouredLast, screenLast);
    if (m_colouredFirst > m_colouredLast) {
        m_colouredFirst = top.blockNumber();
        m_colouredLast = bottom.blockNumber();
    } else {
        m_colouredFirst = std::min(m_colouredFirst, top.blockNumber());
        m_colouredLast = std::max(m_colouredLast, bottom.blockNumber());
    }
    colourBlocks(top, bottom);
}

void PageColouring::colourBlocks(const QTextBlock &top, const QTextBlock &bottom)
{
    bool exact = true;
    int state = startState(top, &exact);
    if (!exact)
        noteGuess(top.blockNumber());
    for (QTextBlock block = top; block.isValid(); block = block.next()) {
        state = colourBlock(block, state);
        if (block == bottom)
            break;
    }
}

int PageColouring::colourBlock(const QTextBlock &block, int start, bool *changed)
{
    QTextLayout *layout = block.layout();
    if (block.length() > kLongestColoured) {
        if (!layout->formats().isEmpty())
            toolkitprivate::setFormatsKeepingLines(layout, {});
        return start;
    }
    QList<pagescanner::Range> ranges;
    const QString text = block.text();
    const int end = lex(block, text, start, &ranges);
    QList<QTextLayout::FormatRange> formats;
    formats.reserve(ranges.size());
    for (const pagescanner::Range &r : ranges) {
        // A blank shows no colour: the blanks between two ranges go with
        // the first, and ranges of one colour become one. Each range is
        // drawn as a piece of its own, which costs about as much as a
        // word.
        if (!formats.isEmpty()) {
            QTextLayout::FormatRange &previous = formats.last();
            const int gap = previous.start + previous.length;
            if (QStringView(text).sliced(gap, r.start - gap).trimmed().isEmpty()) {
                previous.length = r.start - previous.start;
                if (previous.format == palette::format(r.kind)) {
                    previous.length += r.length;
                    continue;
                }
            }
        }
        formats.append({r.start, r.length, palette::format(r.kind)});
    }
    if (formats != layout->formats()) {
        toolkitprivate::setFormatsKeepingLines(layout, formats);
        if (changed)
            *changed = true;
    }
    return end;
}

void PageColouring::uncolour(int first, int last)
{
    last = std::min(last, m_doc->blockCount() - 1);
    if (first > last)
        return;
    QTextBlock block = m_doc->findBlockByNumber(first);
    for (int n = first; n <= last && block.isValid(); ++n, block = block.next()) {
        if (!block.layout()->formats().isEmpty())
            toolkitprivate::setFormatsKeepingLines(block.layout(), {});
    }
}
