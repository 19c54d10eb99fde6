#include "editor/pageplaces.h"

#include "editor/linejoins.h"

#include <QFileInfo>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>

namespace pageplaces {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\f' || c == u'\r' || c == u'\n';
}

// The word at `at`, in any case, followed by a blank, ">", "/" or the
// line's end: a tag's name and nothing longer.
bool tagAt(QStringView line, qsizetype at, QStringView word)
{
    if (!line.sliced(at).startsWith(word, Qt::CaseInsensitive))
        return false;
    const qsizetype after = at + word.size();
    return after >= line.size() || isBlank(line[after]) || line[after] == u'>' || line[after] == u'/';
}

} // namespace

Place placeOfFile(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"js")
        return Place::Script;
    if (suffix == u"css")
        return Place::Style;
    return Place::Markup;
}

void appendEscaped(QByteArray &out, char32_t character, Place place)
{
    char text[24];
    int length = 0;
    switch (place) {
    case Place::Script:
        if (character > 0xFFFF)
            length = std::snprintf(text, sizeof text, "\\u%04X\\u%04X", unsigned(QChar::highSurrogate(character)),
                                   unsigned(QChar::lowSurrogate(character)));
        else
            length = std::snprintf(text, sizeof text, "\\u%04X", unsigned(character));
        break;
    case Place::Style:
        length = std::snprintf(text, sizeof text, "\\%06X", unsigned(character));
        break;
    case Place::Markup:
    case Place::Comment:
        length = std::snprintf(text, sizeof text, "&#%u;", unsigned(character));
        break;
    }
    out.append(text, length);
}

void Scanner::scanTo(QStringView line, qsizetype at)
{
    const qsizetype n = line.size();
    while (m_at < at && m_at < n) {
        const QChar c = line[m_at];
        switch (m_state) {
        case State::Text: {
            // Nothing but a "<" changes the state: on to the next one.
            const qsizetype open = line.indexOf(u'<', m_at);
            m_at = open < 0 ? n : open;
            if (open < 0 || open >= at)
                return;
            if (line.sliced(open).startsWith(u"<!--")) {
                m_state = State::Comment;
                m_at += 4;
            } else if (tagAt(line, open, u"<script")) {
                m_state = State::Tag;
                m_afterTag = State::Script;
                m_at += 7;
            } else if (tagAt(line, open, u"<style")) {
                m_state = State::Tag;
                m_afterTag = State::Style;
                m_at += 6;
            } else {
                const QChar next = open + 1 < n ? line[open + 1] : QChar(u' ');
                if (next.isLetter() || next == u'/' || next == u'!' || next == u'?') {
                    m_state = State::Tag;
                    m_afterTag = State::Text;
                }
                m_at += 1;
            }
            break;
        }
        case State::Tag:
            if (!m_quote.isNull()) {
                if (c == m_quote)
                    m_quote = QChar();
            } else if (c == u'>') {
                m_state = m_afterTag;
                m_valueNext = false;
            } else if (c == u'=') {
                m_valueNext = true;
            } else if ((c == u'"' || c == u'\'') && m_valueNext) {
                m_quote = c;
                m_valueNext = false;
            } else if (!isBlank(c)) {
                m_valueNext = false;
            }
            ++m_at;
            break;
        case State::Comment: {
            // The end is looked for as far as the place asked for.
            const qsizetype end = line.indexOf(u"-->", m_at);
            m_at = end < 0 ? n : end;
            if (end < 0 || end >= at)
                return;
            m_state = State::Text;
            m_at = end + 3;
            break;
        }
        case State::Script:
        case State::Style: {
            const bool script = m_state == State::Script;
            const QStringView endTag = script ? QStringView(u"</script") : QStringView(u"</style");
            qsizetype end = m_at;
            while ((end = line.indexOf(u"</", end)) >= 0 && !tagAt(line, end, endTag))
                end += 2;
            m_at = end < 0 ? n : end;
            if (end < 0 || end >= at)
                return;
            m_state = State::Tag;
            m_afterTag = State::Text;
            m_at = end + endTag.size();
            break;
        }
        }
    }
}

Place Scanner::placeAt(QStringView line, qsizetype at)
{
    scanTo(line, at);
    switch (m_state) {
    case State::Comment: return Place::Comment;
    case State::Script: return Place::Script;
    case State::Style: return Place::Style;
    case State::Text:
    case State::Tag: break;
    }
    return Place::Markup;
}

void Scanner::finishLine(QStringView line)
{
    scanTo(line, line.size());
    m_at = 0;
}

void DocumentPlaces::readLine(const QTextBlock &first)
{
    m_line.clear();
    m_pieces.clear();
    m_last = first;
    for (;;) {
        m_pieces.emplace_back(m_last.position(), m_line.size());
        m_line += m_last.text();
        if (!linejoins::continuesLine(m_last.next()))
            break;
        m_last = m_last.next();
    }
}

Place DocumentPlaces::placeAt(int position)
{
    if (!m_last.isValid())
        readLine(m_document.firstBlock());
    while (position >= m_last.position() + m_last.length() && m_last.next().isValid()) {
        m_scanner.finishLine(m_line);
        readLine(m_last.next());
    }
    auto piece = std::upper_bound(m_pieces.begin(), m_pieces.end(), position,
                                  [](int at, const std::pair<int, qsizetype> &p) { return at < p.first; });
    --piece;
    return m_scanner.placeAt(m_line, piece->second + (position - piece->first));
}

} // namespace pageplaces
