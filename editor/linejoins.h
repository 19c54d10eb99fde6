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

class QTextDocument;

namespace linejoins {

// The block format property that marks a block as continuing the line of
// the block above it. It is part of the block format, so undo and redo
// bring it back with the block.
inline constexpr int kContinuesLine = QTextFormat::UserProperty + 1;

inline bool continuesLine(const QTextBlock &block)
{
    return block.isValid() && block.blockFormat().boolProperty(kContinuesLine);
}

// Replaces the document's whole text with `text` (lines separated by
// '\n'), as setPlainText() does, with no undo history.
void fill(QTextDocument &document, const QString &text);

} // namespace linejoins
