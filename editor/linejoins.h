#pragma once
// A line far longer than the screen is held as several blocks of the
// document: the toolkit lays a block out whole on every change to it, so
// a key in a 1 MB minified line would shape a megabyte each time. Every
// block after the first of such a line is marked in its block format as
// continuing the line above; the boundary before it is a join, not a line
// end. Whatever reads the text as the user's (the file, the clipboard,
// find, the caret's rules, the journal) sees one line across a join.

#include <QString>
#include <QTextBlock>
#include <QTextFormat>

#include <vector>

class QTextCursor;
class QTextDocument;

namespace linejoins {

// The block format property that marks a block as continuing the line of
// the block above it. It is part of the block format, so undo and redo
// bring it back with the block.
inline constexpr int kContinuesLine = QTextFormat::UserProperty + 1;

// A long line is cut into pieces of this many characters. A key costs
// about 0.08 ms per thousand characters of its block (the 1 MB line took
// 70-86 ms a key, all of it laying the block out), so pieces of 4 K keep a
// key well under a millisecond of layout while a 20 MB line stays 5,000
// blocks.
inline constexpr int kPieceLength = 4096;
// A block longer than this after an edit is cut again; lines up to it are
// left whole when a text is filled in.
inline constexpr int kLongestPiece = 4 * kPieceLength;

inline bool continuesLine(const QTextBlock &block)
{
    return block.isValid() && block.blockFormat().boolProperty(kContinuesLine);
}

// Marks the block as continuing the line above, or as starting a line;
// nothing when it is so already. Part of the edit block open, if any.
void setMark(const QTextBlock &block, bool continues);

// Whether the block is part of a line held in several blocks.
inline bool isJoined(const QTextBlock &block)
{
    return continuesLine(block) || continuesLine(block.next());
}

// Replaces the document's whole text with `text` (lines separated by
// '\n'), as setPlainText() does, with no undo history; lines longer than
// kLongestPiece are held in pieces joined. Touches no widget, so it may
// fill a document that no pane shows.
void fill(QTextDocument &document, const QString &text);

// The document positions of the joins' separators in [from, to), in order.
// Costs a look at the document's formats when it holds no joins.
std::vector<int> joinsIn(const QTextDocument &document, int from, int to);

// Whether any block may continue a line: false, found without a walk of
// the blocks, when no format of the document marks one.
bool mayHaveJoins(const QTextDocument &document);

// The user's text between two document positions: nothing at a join, '\n'
// at every other line end (paragraph or line separator).
QString textBetween(const QTextDocument &document, int from, int to);

// Cuts every block of [firstBlock, lastBlock] longer than kLongestPiece
// into pieces joined, at the cursor's edit block; true if it cut any.
bool cutLongBlocks(QTextCursor &cursor, const QTextBlock &firstBlock, const QTextBlock &lastBlock);

// Whether the text has a line longer than kLongestPiece.
bool hasLongLine(QStringView text);

// The text with a paragraph separator at every join that filling it in
// would make, and where they are in it.
struct Cut {
    QString text;
    std::vector<qsizetype> joins;
};
Cut cut(const QString &text);

// Where a cut may go near `offset` of the text: not inside a surrogate pair.
qsizetype cutPlace(QStringView text, qsizetype offset);

} // namespace linejoins
