#include "editor/documentcopy.h"

#include "editor/pagetext/pagetext.h"

#include <QTextDocument>

#include <algorithm>

DocumentCopy::DocumentCopy(const QTextDocument &document, QString spare)
    : m_document(document)
{
    // The last block's separator is the document's own, not the text's.
    m_end = std::max(0, document.characterCount() - 1);
    m_copied.text = std::move(spare);
    m_copied.text.resize(0);
    m_copied.text.reserve(m_end);
}

bool DocumentCopy::copyMore(qsizetype chars)
{
    if (isDone())
        return true;
    const int to = int(std::min<qint64>(m_end, qint64(m_position) + chars));
    // A join is no line end: the copy has nothing there, and filling it
    // back in cuts the line again.
    pagetext::forEachRun(m_document, m_position, to, pagetext::AtJoins::Skip, [this](const pagetext::Run &run) {
        const qsizetype start = m_copied.text.size();
        m_copied.text.append(run.text);
        // A block's separator the run took in is noted, so that a page
        // costs one copy per run of pieces rather than two per line; a line
        // separator typed with Shift+Enter stays one.
        for (const pagetext::Bridge &bridge : run.bridged) {
            if (bridge.character == QChar::ParagraphSeparator)
                m_copied.blockEnds.push_back(start + bridge.at);
            else
                m_copied.text[start + bridge.at] = bridge.character;
        }
    });
    m_position = to;
    return isDone();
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
