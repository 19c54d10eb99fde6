#pragma once
// Where in a page a character stands, as far as how a character the file's
// encoding cannot hold must be written there: in markup (text and
// attribute values) a numeric character reference means the character; in
// a script or a style sheet it would change the program, which takes an
// escape of its own language instead.

#include "editor/pagescanner/pagescanner.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <QTextBlock>

#include <utility>
#include <vector>

class QTextDocument;

namespace pageplaces {

// Markup and its comments write "&#10003;" (nothing reads a comment but
// people, and the reference names the character), a script "\u2713" (a
// surrogate pair as two), a style sheet "\002713" (six hex digits, so no
// blank has to end it).
using Place = pagescanner::Region;

// The place that a whole file of this kind is: a script, a style sheet,
// or a page's markup (plain text too).
Place placeOfFile(filekind::Kind kind);

// Appends the character (a code point; a lone surrogate is one too) as the
// place writes it.
void appendEscaped(QByteArray &out, char32_t character, Place place);

// Reads a document from its start, line by line, and tells the place of
// each position asked for, in increasing order: one pass over the text
// however many are asked for. A line held in several blocks (see
// editor/pagetext/pagetext.h) is read as one.
class DocumentPlaces {
public:
    explicit DocumentPlaces(const QTextDocument &document) : m_document(document) {}
    Place placeAt(int position);

private:
    void readLine(const QTextBlock &first);

    const QTextDocument &m_document;
    int m_state = -1;     // the scanner's state at the end of the line read
    QList<pagescanner::RegionStart> m_regions;  // where in the line each place starts
    QTextBlock m_last;    // the line's last block, invalid before the first line
    QString m_line;
    std::vector<std::pair<int, qsizetype>> m_pieces;  // each block's position and place in the line
};

} // namespace pageplaces
