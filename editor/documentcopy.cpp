#include "editor/documentcopy.h"

#include "editor/pagetext/pagetext.h"

#include <QTextDocument>

// The document's buffer is reached through Qt Gui's private interface, as
// the page file's encoder reaches it (see editor/pagefile.cpp).
#include <private/qtextdocument_p.h>

#include <algorithm>

DocumentCopy::DocumentCopy(const QTextDocument &document, QString spare)
    : m_doc(*QTextDocumentPrivate::get(&document))
{
    // The last block's separator is the document's own, not the text's.
    m_end = std::max(0, m_doc.length() - 1);
    m_copied.text = std::move(spare);
    m_copied.text.resize(0);
    m_copied.text.reserve(m_end);
}

bool DocumentCopy::copyMore(qsizetype chars)
{
    if (isDone())
        return true;
    const QString buffer = m_doc.buffer();
    m_bufferEnd = buffer.constData() + buffer.size();
    const int to = int(std::min<qint64>(m_end, qint64(m_position) + chars));
    // A join is no line end: the copy has nothing there, and filling it
    // back in cuts the line again.
    const std::vector<int> joins = pagetext::joinsIn(*m_doc.document(), m_position, to);
    auto join = joins.begin();
    auto it = m_doc.find(m_position);
    int at = it.position();
    for (; !it.atEnd() && at < to; ++it) {
        const QTextFragmentData *piece = *it;
        const int length = int(piece->size_array[0]);
        const int begin = std::max(m_position, at);
        const int end = std::min(to, at + length);
        while (join != joins.end() && *join < begin)
            ++join;
        if (join != joins.end() && *join == begin && length == 1)
            flush();
        else
            add(buffer.constData() + piece->stringPosition + (begin - at), end - begin);
        at += length;
    }
    flush();
    m_position = to;
    return isDone();
}

void DocumentCopy::add(const QChar *text, qsizetype length)
{
    if (m_run && m_run + m_length == text) {
        m_length += length;
        return;
    }
    // A block's separator may lie apart from its text in the buffer, which
    // then holds the text's own line break where the run ends: the run
    // goes on over that character, and the place is noted, so that a page
    // costs one copy per run of pieces rather than two per line.
    if (m_run && length == 1 && *text == QChar::ParagraphSeparator && m_run + m_length < m_bufferEnd) {
        m_runBlockEnds.push_back(m_copied.text.size() + m_length);
        ++m_length;
        return;
    }
    flush();
    m_run = text;
    m_length = length;
}

void DocumentCopy::flush()
{
    if (!m_run)
        return;
    m_copied.text.append(m_run, m_length);
    m_copied.blockEnds.insert(m_copied.blockEnds.end(), m_runBlockEnds.begin(), m_runBlockEnds.end());
    m_runBlockEnds.clear();
    m_run = nullptr;
    m_length = 0;
}

QString DocumentCopy::finish(Copied &&copied)
{
    QString text = std::move(copied.text);
    QChar *data = text.data();
    for (const qsizetype at : copied.blockEnds)
        data[at] = u'\n';
    const qsizetype size = text.size();
    for (qsizetype k = 0; k < size; ++k) {
        if (data[k] == QChar::ParagraphSeparator)
            data[k] = u'\n';
    }
    return text;
}
