#pragma once
// Words across joins (see linejoins.h): moving by words and selecting a
// word go on over a join as over no character, with the toolkit's own rules
// for where a word stops.

#include <utility>

class QTextDocument;

namespace joinedwords {

// Where Ctrl+Right (forward) or Ctrl+Left would take the caret from
// position in a line held in pieces; -1 where the toolkit's own move is
// the same (the caret at the line's end or start).
int wordMove(const QTextDocument &document, int position, bool forward);

// The word selected in [from, to) made whole where a join cuts it.
std::pair<int, int> wordAround(const QTextDocument &document, int from, int to);

} // namespace joinedwords
