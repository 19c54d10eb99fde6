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

// Asks the system for huge pages under the document's big arrays (its
// buffer and the maps of its fragments and blocks, about 150 bytes a
// line), where it gives them on request: a page of 11 million short lines
// holds 2 GB in them, and giving back that many small pages took half of
// the half second the document took to empty when its Open was stopped.
// A hint, of no effect on what the document holds; where the system has
// no huge pages, nothing.
void adviseHugePages(const QTextDocument &document);

} // namespace pagetext
