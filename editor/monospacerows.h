#pragma once
// How many rows QTextLayout breaks a line of plain monospaced text into,
// without laying it out: the toolkit's own break opportunities
// (QTextBoundaryFinder::Line) and its rules for filling a row, worked
// through in whole columns. A layout of a 20 MB page, block by block,
// was most of the count after Open that open_20mb_idle measures; this
// takes a small part of that.
//
// Only for text it can count exactly: characters of simple scripts that
// the font itself has, all as wide as each other, in the wrapping mode and
// options the pane uses. For anything else rows() says so, and the caller
// lays the text out.

#include <QFont>
#include <QTextOption>

#include <QtGlobal>

#include <memory>
#include <optional>
#include <vector>

class MonospaceRows {
public:
    // The rows of text laid out in this font and option, each row
    // lineWidth wide (as QTextLine::setLineWidth takes it).
    MonospaceRows(const QFont &font, const QTextOption &option, qreal lineWidth);
    ~MonospaceRows();

    // Whether the font and option allow counting at all.
    bool usable() const { return m_usable; }

    // The number of rows, or nothing when the text has a character (or
    // the font or option a setting) this cannot count exactly.
    std::optional<int> rows(QStringView text);

private:
    struct Character;
    struct Row;
    const Character &character(char16_t c);   // from the table
    const Character &learn(char16_t c);       // the first time met
    void breaksNear(int pos, qint64 taken);
    Row row(const Character *const *chars, int n, int from, bool anywhere);

    QFont m_font;
    bool m_usable = false;
    qint64 m_width = 0;         // in 1/64 of a pixel, as the layout counts
    qint64 m_advance = 0;
    qint64 m_minRightBearing = 0;
    std::unique_ptr<Character[]> m_table;   // by UTF-16 unit, filled as met
    std::vector<const Character *> m_chars;
    QStringView m_text;   // the text being counted
    std::vector<unsigned char> m_breaks;
    std::vector<unsigned char> m_wordsLookedAt;
    std::vector<unsigned char> m_itemStarts;
    std::vector<unsigned char> m_finderBuffer;
};
