#pragma once
// Keeps a document's joins true to what the user typed, whatever edits it:
// a real line break typed inside a block that continues a line starts a
// line of its own, and a block that an edit left longer than
// linejoins::kLongestPiece is cut again. Both go into the undo step of the
// edit that called for them, so undo gives back the document before it,
// joins and all; undo and redo themselves are left alone. A lone command
// of the toolkit's (see joinkeeper.cpp) that makes a block too long leaves
// it so until the next edit block in it.

#include <functional>

class QString;
class QTextCursor;
class QTextDocument;

namespace linejoins {

// Starts keeping the document's joins (once a document; the keeper goes
// with the document). Called on a thread the document does not belong to,
// it does nothing.
void keep(QTextDocument *document);

// Inserts the text at the cursor (replacing its selection) in one undo
// step, its long lines in pieces joined and its line breaks starting
// lines of their own.
void insertText(QTextCursor &cursor, const QString &text);

// Runs the edit with the keeper standing aside, for an edit that keeps the
// joins right itself: several replacements in one edit block, where the
// blocks the edit made cannot be told from the others by where they lie
// (the keeper would take the mark off every block between the first and
// the last), or a removal that merges blocks (the toolkit gives the merged
// block the format of the one it ends in).
void standingAside(QTextDocument *document, const std::function<void()> &edit);

// Makes the edit one edit block, which the keeper may cut in the same undo
// step: for a key in the pane that would leave a block too long, which the
// toolkit would make a lone command.
void inOneStep(QTextCursor &cursor, const std::function<void()> &edit);

} // namespace linejoins
