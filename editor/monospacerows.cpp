#include "editor/monospacerows.h"

#include <QFontMetricsF>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>

namespace {

// The layout's fixed point: 1/64 of a pixel, a real number cut towards
// zero.
qint64 fixed(qreal r)
{
    return qint64(r * 64.0);
}

// Scripts whose letters the layout puts down one glyph a character
// without shaping, and the characters of no script.
bool simpleScript(QChar::Script script)
{
    return script == QChar::Script_Common || script == QChar::Script_Latin || script == QChar::Script_Cyrillic
        || script == QChar::Script_Greek;
}

} // namespace

struct MonospaceRows::Character {
    enum Kind : unsigned char { Unknown, Other, Letter, Space };
    Kind kind = Unknown;
    bool strong = false;    // has a script of its own (not Common)
    unsigned char script = 0;
    qint64 rightBearing = 0;   // its negative part; 0 when none
    bool space() const { return kind == Space; }
};

struct MonospaceRows::Row {
    int length = 0;     // characters on the row but its trailing blanks
    int trailing = 0;   // blanks that hang past its end
    bool tooWide = false;
};

MonospaceRows::MonospaceRows(const QFont &font, const QTextOption &option, qreal lineWidth)
    : m_font(font), m_table(new Character[65536])
{
    const QTextOption::Flags countable = QTextOption::Flags();
    // Kerning would change the advance of some pairs; a font without a
    // kerning table has none to change.
    const bool plainFont = font.letterSpacing() == 0 && font.wordSpacing() == 0
        && font.capitalization() == QFont::MixedCase
        && (!font.kerning() || QRawFont::fromFont(font).fontTable("kern").isEmpty());
    if (option.wrapMode() != QTextOption::WrapAtWordBoundaryOrAnywhere || (option.flags() & ~countable)
        || option.useDesignMetrics() || option.textDirection() == Qt::RightToLeft || lineWidth <= 0 || !plainFont)
        return;
    const QFontMetricsF metrics(font);
    m_width = fixed(lineWidth);
    m_advance = fixed(metrics.horizontalAdvance(QLatin1Char('x')));
    m_minRightBearing = std::min<qint64>(0, fixed(metrics.minRightBearing()));
    // The layout's own advance, which may be rounded where the font's is
    // not: the same or nothing is counted.
    QTextLayout probe(QStringLiteral("xxxxxxxx"), font);
    probe.setTextOption(option);
    probe.beginLayout();
    QTextLine line = probe.createLine();
    line.setLineWidth(1e6);
    probe.endLayout();
    m_usable = m_advance > 0 && fixed(line.cursorToX(8)) - fixed(line.cursorToX(0)) == 8 * m_advance;
}

MonospaceRows::~MonospaceRows() = default;

// What the counting needs to know of a character, found out the first time
// it is met: one the font has, of a simple script, neither a mark nor a
// control nor a format character, as wide as the others, and with a right
// bearing within what the font says is its least (the layout takes its
// word for that).
inline const MonospaceRows::Character &MonospaceRows::character(char16_t c)
{
    const Character &ch = m_table[c];
    return ch.kind != Character::Unknown ? ch : learn(c);
}

const MonospaceRows::Character &MonospaceRows::learn(char16_t c)
{
    Character &ch = m_table[c];
    ch.kind = Character::Other;
    const QChar q(c);
    const QChar::Category category = q.category();
    const bool plain = c >= 0x20 && !q.isSurrogate() && category != QChar::Other_Control
        && category != QChar::Other_Format && category != QChar::Mark_NonSpacing
        && category != QChar::Mark_SpacingCombining && category != QChar::Mark_Enclosing
        && category != QChar::Separator_Line && category != QChar::Separator_Paragraph
        && category != QChar::Other_NotAssigned && category != QChar::Other_PrivateUse
        && c != QChar::SoftHyphen && c != u'\t' && simpleScript(q.script());
    if (!plain)
        return ch;
    const QChar::Direction direction = q.direction();
    if (direction == QChar::DirR || direction == QChar::DirAL || direction == QChar::DirAN
        || direction == QChar::DirNSM || direction == QChar::DirBN || direction >= QChar::DirLRE)
        return ch;
    const QFontMetricsF metrics(m_font);
    if (!metrics.inFont(q) || fixed(metrics.horizontalAdvance(q)) != m_advance)
        return ch;
    const qint64 bearing = std::min<qint64>(0, fixed(metrics.rightBearing(q)));
    if (bearing < m_minRightBearing)
        return ch;
    ch.rightBearing = bearing;
    ch.script = (unsigned char)q.script();
    ch.strong = q.script() != QChar::Script_Common;
    // The layout takes a no-break space for a letter: it fills its place
    // and never ends a row. Other blanks of no break are left to it.
    if (c == QChar::Nbsp)
        ch.kind = Character::Letter;
    else if (q.decompositionTag() == QChar::NoBreak)
        return ch;
    else
        ch.kind = q.isSpace() ? Character::Space : Character::Letter;
    return ch;
}

std::optional<int> MonospaceRows::rows(QStringView text)
{
    if (!m_usable)
        return std::nullopt;
    const int n = int(text.size());
    if (n == 0)
        return 1;
    m_chars.resize(size_t(n));
    m_itemStarts.assign(size_t(n) + 1, 0);
    // The layout's items: a new one where a letter of another script than
    // the item's first comes; characters of no script go with the item
    // they are in.
    int script = QChar::Script_Common;
    for (int i = 0; i < n; ++i) {
        const Character &ch = character(text[i].unicode());
        if (ch.kind == Character::Other)
            return std::nullopt;
        m_chars[size_t(i)] = &ch;
        if (!ch.strong || ch.script == script)
            continue;
        if (script != QChar::Script_Common)
            m_itemStarts[size_t(i)] = 1;
        script = ch.script;
    }
    // No row but the first, whatever its bearings: no break to find.
    if (qint64(n) * m_advance - m_minRightBearing <= m_width)
        return 1;

    m_breaks.assign(size_t(n) + 1, 0);
    m_wordsLookedAt.assign(size_t(n) + 1, 0);
    m_text = text;

    int rows = 0;
    for (int from = 0; from < n;) {
        Row r = row(m_chars.data(), n, from, false);
        if (r.tooWide)
            r = row(m_chars.data(), n, from, true);
        from += std::max(1, r.length + r.trailing);
        ++rows;
    }
    return rows;
}

// One row from `from`, as QTextLine::setLineWidth fills it: a run of blanks
// goes on the row (past its end if need be, where it takes no room), a
// word from one break opportunity to the next goes on when it fits with
// the blanks before it and the overhang of its last glyph, and the row's
// first word goes on whatever its width. With anywhere, every character is
// a word. A row that comes out wider than the line is filled again that
// way (tooWide says when). The overhangs are the layout's own: it looks at
// the last glyph only when the row comes near the end, and, when the word
// does not fit, at the glyph it saw before the word, which at the start of
// an item is the one at the same place in the new item as the old one's
// last glyph had in the old item.
// The break opportunities inside the word around pos (from one blank to
// the next), found only when the word may not fit on the row whole, which
// is where they decide anything: blanks end every word, and a word that
// fits goes on whole whatever its opportunities. Inside a word they depend
// on the word alone.
void MonospaceRows::breaksNear(int pos, qint64 taken)
{
    const int n = int(m_text.size());
    int end = pos;
    while (end < n && !m_chars[size_t(end)]->space())
        ++end;
    if (taken + qint64(end - pos) * m_advance - m_minRightBearing <= m_width)
        return;
    int start = pos;
    while (start > 0 && !m_chars[size_t(start) - 1]->space())
        --start;
    if (m_wordsLookedAt[size_t(start)])
        return;
    m_wordsLookedAt[size_t(start)] = 1;
    const int length = end - start;
    m_finderBuffer.resize(size_t(length) + 1);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, m_text.data() + start, length, m_finderBuffer.data(),
                               qsizetype(m_finderBuffer.size()));
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < length; at = finder.toNextBoundary())
        m_breaks[size_t(start + at)] = 1;
}

MonospaceRows::Row MonospaceRows::row(const Character *const *chars, int n, int from, bool anywhere)
{
    constexpr qint64 notLookedAt = 1;
    qint64 lineWidth = 0, wordWidth = 0, blankWidth = 0;
    int lineLength = 0, wordLength = 0, blankLength = 0;
    qint64 bearing = notLookedAt;
    bool blankLast = true;
    int itemStart = from;
    while (itemStart > 0 && !m_itemStarts[size_t(itemStart)])
        --itemStart;
    int previousItemStart = itemStart;
    int itemEnd = from + 1;
    while (itemEnd < n && !m_itemStarts[size_t(itemEnd)])
        ++itemEnd;

    const auto overhang = [&] { return bearing == notLookedAt ? 0 : -bearing; };
    const auto full = [&] {
        if (lineLength > 0 && lineWidth + wordWidth + blankWidth + overhang() > m_width)
            return true;
        lineLength += wordLength + blankLength;
        lineWidth += wordWidth + blankWidth;
        wordLength = blankLength = 0;
        wordWidth = blankWidth = 0;
        return false;
    };

    int pos = from;
    while (pos < n) {
        if (pos == itemEnd) {
            previousItemStart = itemStart;
            itemStart = itemEnd;
            for (++itemEnd; itemEnd < n && !m_itemStarts[size_t(itemEnd)];)
                ++itemEnd;
        }
        bearing = notLookedAt;
        if (chars[pos]->space()) {
            blankLast = true;
            while (pos < itemEnd && chars[pos]->space()) {
                ++blankLength;
                blankWidth += m_advance;
                ++pos;
            }
            if (blankWidth > m_width)
                goto found;
            continue;
        }
        blankLast = false;
        {
            // The glyph the layout saw before the word.
            int previous = -1;
            if (pos > 0) {
                const int place = pos - 1 >= itemStart ? pos - 1 : itemStart + (pos - 1 - previousItemStart);
                previous = place < itemEnd ? place : -1;
            }
            if (!anywhere)
                breaksNear(pos, lineWidth + blankWidth + wordWidth);
            bool opportunity = false;
            do {
                ++wordLength;
                wordWidth += m_advance;
                ++pos;
                if (pos >= n || chars[pos]->space() || m_breaks[size_t(pos)]) {
                    opportunity = true;
                    break;
                }
                if (anywhere)
                    break;
            } while (pos < itemEnd);
            if (opportunity || anywhere) {
                if (lineWidth + wordWidth + blankWidth + overhang() - m_minRightBearing > m_width)
                    bearing = chars[pos - 1]->rightBearing;
                if (full()) {
                    if (previous >= 0)
                        bearing = chars[previous]->rightBearing;
                    goto found;
                }
            }
        }
    }
    full();
found:
    if (bearing == notLookedAt && !blankLast && pos > 0)
        bearing = chars[pos - 1]->rightBearing;
    Row r;
    r.length = lineLength > 0 ? lineLength : wordLength;
    r.trailing = blankLength;
    r.tooWide = !anywhere && lineWidth + overhang() > m_width;
    return r;
}
