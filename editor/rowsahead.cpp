#include "editor/rowsahead.h"

#include "editor/monospacerows.h"
#include "editor/pagetext/pagetext.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

namespace rowsahead {

Counter::Counter(QPlainTextEdit &pane)
    : m_option(pane.document()->defaultTextOption())
{
    if (const DisplayLines *lines = pane.findChild<DisplayLines *>())
        m_settings = lines->countingSettings();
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
    // A counter of this thread's own: it learns the characters it meets
    // from the font, which each thread asks of its own font engines.
    MonospaceRows rows(m_settings->font, m_option, m_settings->lineWidth);
    if (!rows.usable())
        return;
    const QStringView all(text);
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
