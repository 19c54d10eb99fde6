#include "find/documenttext.h"

#include <QTextDocument>

#include <algorithm>
#include <cstring>
#include <vector>

namespace textsearch {

DocumentText::DocumentText(const QTextDocument &document, TextCache *cache, Made made)
{
    if (cache && cache->valid && !cache->copy.isNull()) {
        m_isCopy = true;
        m_text = cache->copy;
        m_joins = cache->joins;
        m_made = true;
        return;
    }
    // The last block's separator is no part of the text.
    m_length = document.characterCount() - 1;
    m_buffer = pagetext::bufferOf(document);
    // A cache of the buffer itself was made without joins, and the
    // document has not changed since.
    if (cache && cache->valid && cache->buffer == m_buffer.constData() && cache->bufferSize == m_buffer.size()) {
        m_text = QString::fromRawData(m_buffer.constData() + cache->bufferStart, m_length);
        m_made = true;
        return;
    }
    m_joins = PageText(document);
    walk(document);
    if (made == Made::Now) {
        finish();
        if (cache)
            keepIn(*cache);
    }
}

void DocumentText::finish()
{
    if (m_made)
        return;
    m_made = true;
    readPieces();
    if (!m_joins.isEmpty())
        dropJoins();
    m_runs = {};
    m_bridged = {};
}

void DocumentText::keepIn(TextCache &cache) const
{
    if (m_isCopy)
        cache = {true, nullptr, 0, 0, m_text, m_joins};
    else
        cache = {true, m_buffer.constData(), m_buffer.size(),
                 m_text.isEmpty() ? 0 : m_text.constData() - m_buffer.constData(), QString(), {}};
}

// The text without the separators of the joins. A copy already (a page
// opened with long lines is one: their separators lie in place) is closed
// up over them rather than copied again: a second copy made reading a
// long line of many pieces about twice as slow; else it is copied.
void DocumentText::dropJoins()
{
    const qsizetype total = m_text.size();
    const qsizetype size = total - m_joins.count();
    QString out = m_isCopy ? std::move(m_text) : QString(size, Qt::Uninitialized);
    const QChar *source = m_isCopy ? out.constData() : m_text.constData();
    QChar *to = out.data();
    qsizetype from = 0;
    qsizetype at = 0;
    for (int i = 0; i < m_joins.count(); ++i) {
        const qsizetype separator = m_joins.separatorAt(i);
        std::memmove(to + at, source + from, size_t(separator - from) * sizeof(QChar));
        at += separator - from;
        from = separator + 1;
    }
    std::memmove(to + at, source + from, size_t(total - from) * sizeof(QChar));
    out.truncate(size);
    m_text = std::move(out);
    m_buffer.clear();
    m_isCopy = true;
}

// The pieces looked up, where they lie in the buffer. Bridged separators
// are checked after the walk, in order, rather than each read on the way
// while the pieces are looked up.
void DocumentText::walk(const QTextDocument &document)
{
    const QChar *data = m_buffer.constData();
    pagetext::forEachRun(document, 0, int(m_length), pagetext::AtJoins::Keep, [&](const pagetext::Run &run) {
        m_runs.push_back({run.position, run.text.data() - data, run.text.size()});
        for (const pagetext::Bridge &b : run.bridged)
            m_bridged.push_back({run.position + b.at, b.character});
    });
}

void DocumentText::readPieces()
{
    const QChar *data = m_buffer.constData();
    const qsizetype length = m_length;
    if (m_runs.size() <= 1) {
        m_text = m_runs.empty() ? QString() : QString::fromRawData(data + m_runs.front().bufferStart, length);
        // In place where the buffer holds the line's own break there.
        const bool inPlace = std::all_of(m_bridged.begin(), m_bridged.end(), [&](const Bridged &b) {
            return b.character == QChar::ParagraphSeparator && m_text.at(b.docPosition) == u'\n';
        });
        if (inPlace && !m_text.contains(QChar::ParagraphSeparator))
            return;
    }
    // Copied run by run, each bridged piece's own character put in its
    // place, every separator made '\n'.
    m_isCopy = true;
    m_text = QString(length, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(m_text.data());
    for (const Run &run : m_runs)
        std::memcpy(out + run.docStart, data + run.bufferStart, run.length * sizeof(QChar));
    for (const Bridged &b : m_bridged)
        out[b.docPosition] = b.character.unicode();
    // Separators in place (lines broken after opening) are few: found by
    // the vectorised search rather than a test of every character.
    const QStringView view(m_text);
    for (qsizetype at = view.indexOf(QChar::ParagraphSeparator); at >= 0; at = view.indexOf(QChar::ParagraphSeparator, at + 1))
        out[at] = u'\n';
    m_buffer.clear();
}

QString documentText(const QTextDocument &document)
{
    const DocumentText text(document);
    return text.isCopy() ? text.text() : QString(text.text().constData(), text.text().size());
}

} // namespace textsearch
