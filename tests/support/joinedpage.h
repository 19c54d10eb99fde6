#pragma once
// Documents that hold long lines as several blocks (see
// editor/pagetext/pagetext.h), made by hand: the text is written with kJoin where
// a line's blocks meet.

#include <QString>

class QTextDocument;

namespace testsupport {

inline constexpr QChar kJoin = QChar(0x00A6);   // ¦

// Fills the document (no undo step) with `text`, '\n' between lines and
// kJoin between the blocks of one line.
void setJoinedText(QTextDocument &document, const QString &text);

// The text with a join after every `every` characters of each line.
QString joinedEvery(const QString &text, int every);

// A page the program ships, read as Latin-1 (its bytes are what matter
// here) without its carriage returns.
QString shippedPage(const QString &relativePath);

// The text as the user has it: the joins gone.
inline QString withoutJoins(QString text)
{
    return text.remove(kJoin);
}

// The document's blocks written back with kJoin before each block that
// continues a line and '\n' before every other.
QString joinedText(const QTextDocument &document);

// Edits that scatter the text over the document's buffer: `rounds`
// insertions, line breaks and removals all over it, then a surrogate pair
// typed in two steps (its halves lie apart in the buffer) and a last line
// after a line separator.
void scatterEdits(QTextDocument &document, int rounds);

} // namespace testsupport
