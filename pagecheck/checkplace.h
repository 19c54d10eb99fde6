#pragma once
// Where a message of the page check points in the pane. Tidy counts the
// file's lines and, in a line, code points from 1; the pane counts UTF-16
// units in blocks, and holds a long line in several blocks (see
// editor/pagetext/pagetext.h).

class QTextDocument;

namespace checkplace {

// The document position of the line's column; a column past the line's end
// gives its end, a line past the page's end the page's end.
int position(const QTextDocument &document, int line, int column);

} // namespace checkplace
