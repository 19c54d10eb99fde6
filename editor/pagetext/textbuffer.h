#pragma once
// What the page text reads from the document's own buffer and format
// collection, which only Qt Gui's private interface reaches: the one place
// that knows it, so that a new Qt touches this file and textbuffer.cpp.
// For the files of this folder only.

#include <QtGlobal>

#include <vector>

class QTextDocument;

namespace pagetext {

// Which of the document's formats mark a block as continuing a line;
// empty when none does (a page without long lines, the usual case), found
// with no walk of the blocks.
std::vector<bool> markingFormats(const QTextDocument &document);

// How many characters the document's buffer holds: new text goes to its
// end, and what undo takes away stays in it.
qsizetype bufferSize(const QTextDocument &document);
// Where in the buffer the character at a document position lies; -1 at or
// after the document's end.
qsizetype bufferIndexAt(const QTextDocument &document, int position);

} // namespace pagetext
