#include "editor/rowsahead.h"

#include "editor/editorpane.h"
#include "editor/monospacerows.h"
#include "editor/pagetext/pagetext.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <limits>

namespace rowsahead {

namespace {

// The number of digits of the text's line count, read a megabyte at a
// time so that a stop is heard within one; none when stopped.
std::optional<size_t> lineDigits(QStringView text, const std::function<bool()> &stopped)
{
    constexpr qsizetype kPart = 1 << 20;
    qsizetype lines = 1;
    for (qsizetype at = 0; at < text.size(); at += kPart) {
        if (stopped())
            return std::nullopt;
        lines += text.sliced(at, std::min(kPart, text.size() - at)).count(u'\n');
    }
    size_t digits = 1;
    for (; lines >= 10; lines /= 10)
        ++digits;
    return digits;
}

} // namespace

Counter::Counter(QPlainTextEdit &pane)
    : m_option(pane.document()->defaultTextOption())
{
    if (const DisplayLines *lines = pane.findChild<DisplayLines *>())
        m_settings = lines->countingSettings();
    // The gutter is as wide as the page's widest number needs, a digit at
    // a time: asked here, on the pane's thread, for each count of digits.
    if (const auto *editor = qobject_cast<const EditorPane *>(&pane)) {
        for (int blocks = 1;; blocks *= 10) {
            m_narrowing.push_back(editor->narrowingFor(blocks));
            if (blocks > std::numeric_limits<int>::max() / 10)
                break;
        }
    }
}

Counter::~Counter()
{
    stop();
}

void Counter::start(const QString &text, std::function<bool()> stopped)
{
    if (!m_settings)
        return;
    m_thread = std::jthread(
        [this, text, stopped = std::move(stopped)](std::stop_token token) { count(token, text, stopped); });
}

void Counter::stop()
{
    if (!m_thread.joinable())
        return;
    m_thread.request_stop();
    m_thread.join();
}

void Counter::count(std::stop_token token, const QString &text, const std::function<bool()> &stopped)
{
    const QStringView all(text);
    // The width the text will have once the page's blocks, one a line, are
    // in place.
    if (!m_narrowing.empty()) {
        const std::optional<size_t> digits
            = lineDigits(all, [&] { return token.stop_requested() || (stopped && stopped()); });
        if (!digits)
            return;
        m_settings->lineWidth -= m_narrowing[std::min(*digits, m_narrowing.size()) - 1];
    }
    // A counter of this thread's own: it learns the characters it meets
    // from the font, which each thread asks of its own font engines.
    MonospaceRows rows(m_settings->font, m_option, m_settings->lineWidth);
    if (!rows.usable())
        return;
    for (qsizetype from = 0; from <= all.size();) {
        if (m_rows.size() % 4096 == 0 && (token.stop_requested() || (stopped && stopped())))
            return;
        qsizetype end = all.indexOf(u'\n', from);
        if (end < 0)
            end = all.size();
        const qsizetype length = end - from;
        std::optional<int> counted;
        if (length + 1 < DisplayLines::kKeptLayout)
            counted = rows.rows(all.sliced(from, length));
        m_lengths.push_back(qint16(counted ? length : -1));
        m_rows.push_back(qint16(counted.value_or(-1)));
        from = end + 1;
    }
    m_complete = true;
}

void Counter::apply(QTextDocument &document, const std::function<bool()> &stopped)
{
    if (!m_thread.joinable())
        return;
    m_thread.join();
    if (!m_complete)
        return;
    // Block by block beside the lines: the pieces of a long line held as
    // several blocks are the line's, which is too long to have been
    // counted. At a block that is not the line it should be, the count is
    // given up, and DisplayLines counts every block again.
    QList<DisplayLines::Range> uncounted;
    qsizetype line = -1;
    int number = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next(), ++number) {
        if ((number & 4095) == 0 && stopped && stopped())
            return;
        const bool piece = pagetext::continuesLine(block);
        if (!piece && ++line >= qsizetype(m_rows.size()))
            return;
        const int rows = piece ? -1 : m_rows[size_t(line)];
        if (rows < 0) {
            if (!uncounted.isEmpty() && uncounted.last().second == number)
                ++uncounted.last().second;
            else
                uncounted.append({number, number + 1});
        } else if (block.length() - 1 != m_lengths[size_t(line)]) {
            return;
        } else {
            block.setLineCount(rows);
        }
    }
    if (line + 1 != qsizetype(m_rows.size()))
        return;
    auto *counted = new Counted(&document);
    counted->settings = *m_settings;
    counted->uncounted = std::move(uncounted);
}

} // namespace rowsahead
