/*
 * Works out how a character has to be escaped where it stands, and writes that escape. placeOfFile
 * answers for a whole file; placeAt answers for one position in a page, with readLine moving
 * forward a line at a time and handing the scanner's state on. Nothing moves back, so a position
 * before the current line cannot be looked up. appendEscaped turns such a place into ASCII text.
 */
#include "editor/pageplaces.h"

#include "editor/pagetext/pagetext.h"

#include <QTextDocument>

#include <algorithm>
#include <cstdio>

namespace pageplaces {

Place placeOfFile(filekind::Kind kind)
{
    switch (kind) {
    case filekind::Kind::Script: return Place::Script;
    case filekind::Kind::StyleSheet: return Place::Style;
    case filekind::Kind::Page:
    case filekind::Kind::Text: break;
    }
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

void DocumentPlaces::readLine(const QTextBlock &first)
{
    m_line.clear();
    m_pieces.clear();
    m_last = first;
    for (;;) {
        m_pieces.emplace_back(m_last.position(), m_line.size());
        m_line += m_last.text();
        if (!pagetext::continuesLine(m_last.next()))
            break;
        m_last = m_last.next();
    }
    m_regions.clear();
    // Lines without a requested position are scanned too, because the next line starts from this
    // state.
    m_state = pagescanner::scanRegions(m_line, m_state, m_regions);
}

Place DocumentPlaces::placeAt(int position)
{
    if (!m_last.isValid())
        readLine(m_document.firstBlock());
    // A block's length counts its separator, so the sum is where the next block starts.
    while (position >= m_last.position() + m_last.length() && m_last.next().isValid())
        readLine(m_last.next());
    auto piece = std::upper_bound(m_pieces.begin(), m_pieces.end(), position,
                                  [](int at, const std::pair<int, qsizetype> &p) { return at < p.first; });
    --piece;
    // With pieces (100, 0) and (151, 50), position 153 gives 50 + 2 = 52.
    const qsizetype at = piece->second + (position - piece->first);
    const auto region = std::upper_bound(m_regions.cbegin(), m_regions.cend(), at,
                                         [](qsizetype a, const pagescanner::RegionStart &r) { return a < r.at; });
    return region == m_regions.cbegin() ? Place::Markup : std::prev(region)->region;
}

} // namespace pageplaces
