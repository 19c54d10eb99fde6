#pragma once
// Keeps a document's joins true to what the user typed, whatever edits it:
// a real line break typed inside a block that continues a line starts a
// line of its own, and a block that an edit left longer than
// linejoins::kLongestPiece is cut again. Both go into the undo step of the
// edit that called for them, so undo gives back the document before it,
// joins and all; undo and redo themselves are left alone. A lone command
// of the toolkit's (see joinkeeper.cpp) that makes a block too long leaves
// it so until the next edit block in it.

#include <QMetaObject>
#include <QTextCursor>

#include <functional>

class QString;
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

// Removes the cursor's selection, the block it starts in keeping its
// mark. A removal from a block's start into a later block, or from inside
// a block to a later block's start, leaves the merged block with the block
// format of the block it ends in (the toolkit's rule), which would join a
// line onto the one above or cut one in two. An undo step of its own, or part of the caller's edit block
// while the keeper stands aside for all of it (as insertText does).
void removeSelection(QTextCursor &cursor);

// What the mark of the selection's first block is before an edit that may
// remove the selection, to put back after it (see removeSelection): for
// edits the toolkit makes itself, a key typed over a selection, a cut, a
// drop. Put back only if the edit was a new undo step, into that step.
class SelectionMark {
public:
    explicit SelectionMark(const QTextCursor &cursor);
    ~SelectionMark();
    SelectionMark(const SelectionMark &) = delete;
    SelectionMark &operator=(const SelectionMark &) = delete;

private:
    // At the start of the selection's first block, staying there when text
    // goes in there and moving with text put in or taken out before it (a
    // drop above).
    QTextCursor m_start;
    bool m_continues = false;
    bool m_newStep = false;
    QMetaObject::Connection m_stepAdded;
};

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
