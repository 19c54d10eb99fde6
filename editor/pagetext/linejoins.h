#pragma once
// The joins inside the page text (see pagetext.h): how a block is marked as
// continuing the line above, and how a long text is cut into pieces. For
// the files of this folder only.

#include "editor/pagetext/pagetext.h"

#include <QString>
#include <QTextFormat>

#include <vector>

class QTextCursor;
class QTextDocument;

namespace pagetext {

// The block format property that marks a block as continuing the line of
// the block above it. It is part of the block format, so undo and redo
// bring it back with the block.
inline constexpr int kContinuesLine = QTextFormat::UserProperty + 1;

// The document positions of the joins' separators in [from, to), in order.
// Costs a look at the document's formats when it holds no joins.
std::vector<int> joinsIn(const QTextDocument &document, int from, int to);

// Cuts every block of [firstBlock, lastBlock] longer than kLongestPiece
// into pieces joined, at the cursor's edit block; true if it cut any.
bool cutLongBlocks(QTextCursor &cursor, const QTextBlock &firstBlock, const QTextBlock &lastBlock);

// The text with a paragraph separator at every join that filling it in
// would make, and where they are in it.
struct Cut {
    QString text;
    std::vector<qsizetype> joins;
};
Cut cut(const QString &text);

// Where the piece of a line that starts at `from` of the text ends (see
// kCutReach): the one rule of every cut, wherever the joins are made. The
// text from `from` on is the line's, at least up to the full length.
qsizetype pieceEnd(QStringView text, qsizetype from);

} // namespace pagetext
