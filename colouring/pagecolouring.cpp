#include "colouring/pagecolouring.h"

#include "colouring/palette.h"

#include <QDeadlineTimer>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

// QTextLayout::setFormats throws the block's lines away (the pane would lay
// the block out again before painting it) and records a change of the
// whole block in the document, which the next edit's change notice then
// reports as its own. The layout's engine takes the colours alone.
#include <private/qtextengine_p.h>

#include <algorithm>

namespace {

using pagelexer::Language;

constexpr int kSliceMs = 5;
// How far up a painted block looks for a known state to start from.
constexpr int kGuessReach = 2000;

// A block's user state: -1 until read; else the state its last line ends
// in, the language it was read in, and whether it must be read again.
constexpr int kLanguageShift = 24;
constexpr int kStateMask = (1 << kLanguageShift) - 1;
constexpr int kStale = 1 << 30;

int stored(int state, Language language)
{
    return state | int(language) << kLanguageShift;
}

void setFormatsKeepingLines(QTextLayout *layout, const QList<QTextLayout::FormatRange> &formats)
{
    QTextEngine *engine = layout->engine();
    const QScriptLineArray lines = engine->lines;
    engine->setFormats(formats);
    engine->lines = lines;
}

} // namespace

PageColouring::PageColouring(QPlainTextEdit *pane, std::function<QString()> fileName)
    : QObject(pane), m_pane(pane), m_doc(pane->document()), m_fileName(std::move(fileName))
{
    m_idle.setInterval(0);
    connect(&m_idle, &QTimer::timeout, this, &PageColouring::stateSlice);
    connect(m_doc, &QTextDocument::contentsChange, this, &PageColouring::contentsChanged);
    m_pane->viewport()->installEventFilter(this);
    m_language = pagelexer::languageOf(m_fileName());
    m_blockCount = m_doc->blockCount();
    m_end = m_blockCount;
    startIdle();
}

bool PageColouring::isComplete() const
{
    return m_next >= m_end && !m_idle.isActive();
}

bool PageColouring::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pane->viewport() && event->type() == QEvent::Paint)
        colourPainted(static_cast<QPaintEvent *>(event)->rect());
    return false;
}

void PageColouring::contentsChanged(int position, int, int added)
{
    const int count = m_doc->blockCount();
    const bool whole = position == 0 && added >= m_doc->characterCount() - 1;
    if (whole) {
        // New blocks throughout: no states, no colours.
        m_next = 0;
        m_end = count;
        m_colouredFirst = 0;
        m_colouredLast = -1;
        m_guessedFrom = -1;
    } else {
        const QTextBlock first = m_doc->findBlock(position);
        QTextBlock last = m_doc->findBlock(position + added);
        if (!last.isValid())
            last = m_doc->lastBlock();
        // The block after the edit too: the block above it may now be
        // another one (lines joined).
        const QTextBlock stop = last.next();
        recolourBelow(first, last);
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
    }
    m_blockCount = count;
    startIdle();
}

// When the edited blocks now end in another state, the blocks below them
// on the screen change colour too: they go into the same paint as the edit.
void PageColouring::recolourBelow(const QTextBlock &first, const QTextBlock &last)
{
    if (m_language == Language::None || m_colouredFirst > m_colouredLast || m_colouredLast <= last.blockNumber()
        || first.blockNumber() > m_colouredLast)
        return;
    bool exact = false;
    int state = startState(first, &exact);
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
        state = endState(b, state);
        if (b == last)
            break;
    }
    const int kept = last.userState();
    if (!isKnown(kept) || (kept & kStateMask) != state)
        m_pane->viewport()->update();
}

// The kind of page follows the name of the file on show. Returns whether
// the page is coloured.
bool PageColouring::checkLanguage()
{
    const Language now = pagelexer::languageOf(m_fileName());
    if (now != m_language) {
        // States kept in the other language no longer count as known.
        m_language = now;
        uncolour(m_colouredFirst, m_colouredLast);
        m_colouredLast = -1;
        m_next = 0;
        m_end = m_doc->blockCount();
        m_guessedFrom = -1;
        if (now != Language::None) {
            startIdle();
            m_pane->viewport()->update();
        }
    }
    return now != Language::None;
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
    return pagelexer::lexLine(block.text(), start, m_language);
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
    const QDeadlineTimer deadline(kSliceMs);
    QTextBlock block = m_doc->findBlockByNumber(m_next);
    const int above = block.previous().userState();
    int state = isKnown(above) ? above & kStateMask : pagelexer::initialState(m_language);
    int number = m_next;
    for (int n = 1; block.isValid() && number < m_end; ++n) {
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
            }
            block.setUserState(stored(state, m_language));
        }
        block = block.next();
        ++number;
        if (n % 64 == 0 && deadline.hasExpired())
            break;
    }
    m_next = number;
    if (m_guessedFrom >= 0 && m_next >= std::min(m_guessedFrom, m_end)) {
        // The guess made for the screen can be checked now.
        m_guessedFrom = -1;
        m_pane->viewport()->update();
    }
    if (m_next >= m_end || !block.isValid()) {
        m_next = m_end = 0;
        m_idle.stop();
        Q_EMIT completed();
    }
}

// The state the block starts in, and whether it is the true one.
int PageColouring::startState(const QTextBlock &block, bool *exact)
{
    const int number = block.blockNumber();
    const QTextBlock above = block.previous();
    *exact = true;
    if (!above.isValid())
        return pagelexer::initialState(m_language);
    if ((number - 1 < m_next || m_next >= m_end) && isKnown(above.userState()))
        return above.userState() & kStateMask;
    *exact = false;
    if (m_guess.block == number && m_guess.revision == m_doc->revision() && m_guess.next == m_next)
        return m_guess.state;
    QTextBlock from = above;
    for (int i = 0; i < kGuessReach && from.isValid() && !isKnown(from.userState()); ++i)
        from = from.previous();
    int state = pagelexer::initialState(m_language);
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
    const QTextBlock top = m_pane->cursorForPosition(QPoint(0, rect.top())).block();
    const QTextBlock bottom = m_pane->cursorForPosition(QPoint(0, rect.bottom())).block();
    int first = top.blockNumber();
    int last = std::max(first, bottom.blockNumber());
    // The blocks that have left the screen lose their colours.
    if (m_colouredFirst < first || m_colouredLast > last) {
        const int screenFirst = m_pane->cursorForPosition(QPoint(0, 0)).blockNumber();
        const int screenLast = m_pane->cursorForPosition(QPoint(0, m_pane->viewport()->height() - 1)).blockNumber();
        uncolour(m_colouredFirst, std::min(m_colouredLast, screenFirst - 1));
        uncolour(std::max(m_colouredFirst, screenLast + 1), m_colouredLast);
        m_colouredFirst = std::max(m_colouredFirst, screenFirst);
        m_colouredLast = std::min(m_colouredLast, screenLast);
    }
    if (m_colouredFirst <= m_colouredLast) {
        first = std::min(first, m_colouredFirst);
        last = std::max(last, m_colouredLast);
    }
    m_colouredFirst = first;
    m_colouredLast = last;

    bool exact = true;
    int state = startState(top, &exact);
    if (!exact)
        m_guessedFrom = m_guessedFrom < 0 ? top.blockNumber() : std::min(m_guessedFrom, top.blockNumber());
    for (QTextBlock block = top; block.isValid(); block = block.next()) {
        state = colourBlock(block, state);
        if (block == bottom)
            break;
    }
}

int PageColouring::colourBlock(const QTextBlock &block, int start)
{
    QTextLayout *layout = block.layout();
    if (block.length() > kLongestColoured) {
        if (!layout->formats().isEmpty())
            setFormatsKeepingLines(layout, {});
        return start;
    }
    QList<pagelexer::Range> ranges;
    const int end = pagelexer::lexLine(block.text(), start, m_language, &ranges);
    QList<QTextLayout::FormatRange> formats;
    formats.reserve(ranges.size());
    for (const pagelexer::Range &r : ranges)
        formats.append({r.start, r.length, palette::format(r.kind)});
    if (formats != layout->formats())
        setFormatsKeepingLines(layout, formats);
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
            setFormatsKeepingLines(block.layout(), {});
    }
}
