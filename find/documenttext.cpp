#include "find/documenttext.h"

#include <QTextDocument>

#include <algorithm>
#include <cstring>
#include <vector>

namespace textsearch {

namespace {

// Document positions [docStart, docStart + length) held at buffer index
// bufferStart on.
struct Run {
    qsizetype docStart;
    qsizetype bufferStart;
    qsizetype length;
};

} // namespace

DocumentText::DocumentText(const QTextDocument &document, TextCache *cache)
{
    if (cache && cache->valid && !cache->copy.isNull()) {
        m_isCopy = true;
        m_text = cache->copy;
        m_joins = cache->joins;
        return;
    }
    // A cache of the buffer itself was made without joins, and the
    // document has not changed since.
    if (!(cache && cache->valid))
        m_joins = PageText(document);
    if (m_joins.isEmpty()) {
        readPieces(document, cache);
        return;
    }
    readPieces(document, nullptr);
    dropJoins();
    if (cache)
        *cache = {true, nullptr, 0, 0, m_text, m_joins};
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

void DocumentText::readPieces(const QTextDocument &document, TextCache *cache)
{
    // The last block's separator is no part of the text.
    const qsizetype length = document.characterCount() - 1;
    m_buffer = pagetext::bufferOf(document);
    if (cache && cache->valid && cache->buffer == m_buffer.constData() && cache->bufferSize == m_buffer.size()) {
        m_text = QString::fromRawData(m_buffer.constData() + cache->bufferStart, length);
        return;
    }
    const QChar *data = m_buffer.constData();
    std::vector<Run> runs;
    // Block separators lying apart, taken into the run as if in place (see
    // pagetext::Run): in place where the buffer holds the line's own break
    // there. Checked after the walk, in order, rather than each read on the
    // way while the pieces are looked up.
    struct Bridged {
        qsizetype docPosition;
        QChar character;
    };
    std::vector<Bridged> bridged;
    pagetext::forEachRun(document, 0, int(length), pagetext::AtJoins::Keep, [&](const pagetext::Run &run) {
        runs.push_back({run.position, run.text.data() - data, run.text.size()});
        for (const pagetext::Bridge &b : run.bridged)
            bridged.push_back({run.position + b.at, b.character});
    });
    if (runs.size() <= 1) {
        m_text = runs.empty() ? QString() : QString::fromRawData(data + runs.front().bufferStart, length);
        const bool inPlace = std::all_of(bridged.begin(), bridged.end(), [&](const Bridged &b) {
            return b.character == QChar::ParagraphSeparator && m_text.at(b.docPosition) == u'\n';
        });
        if (inPlace && !m_text.contains(QChar::ParagraphSeparator)) {
            if (cache)
                *cache = {true, data, m_buffer.size(), runs.empty() ? 0 : runs.front().bufferStart, QString(), {}};
            return;
        }
    }
    // Copied run by run, each bridged piece's own character put in its
    // place, every separator made '\n'.
    m_isCopy = true;
    m_text = QString(length, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(m_text.data());
    for (const Run &run : runs)
        std::memcpy(out + run.docStart, data + run.bufferStart, run.length * sizeof(QChar));
    for (const Bridged &b : bridged)
        out[b.docPosition] = b.character.unicode();
    // Separators in place (lines broken after opening) are few: found by
    // the vectorised search rather than a test of every character.
    const QStringView view(m_text);
    for (qsizetype at = view.indexOf(QChar::ParagraphSeparator); at >= 0; at = view.indexOf(QChar::ParagraphSeparator, at + 1))
        out[at] = u'\n';
    m_buffer.clear();
    if (cache)
        *cache = {true, nullptr, 0, 0, m_text, {}};
}

QString documentText(const QTextDocument &document)
{
    const DocumentText text(document);
    return text.isCopy() ? text.text() : QString(text.text().constData(), text.text().size());
}

} // namespace textsearch
