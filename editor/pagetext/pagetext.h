#pragma once
// The page's text as the user has it, whatever blocks the document holds
// it in: the one way the rest of the program reads or changes the page.
//
// A line far longer than the screen is held as several blocks of the
// document (pieces): the toolkit lays a block out whole on every change to
// it, so a key in a 1 MB minified line would shape a megabyte each time.
// Every piece after the first carries a mark in its block format; the
// boundary before it is a join, not a line end. Whatever reads the text as
// the user's (the file, the clipboard, find, the caret's rules, the
// journal) sees one line across a join, and every edit made through here
// keeps the marks true to what the user typed (the keeper).

#include <QMetaObject>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>

#include <functional>
#include <span>
#include <utility>
#include <vector>

class QTextDocument;

namespace pagetext {

// A long line is cut into pieces of at most this many characters. A key
// costs about 0.08 ms per thousand characters of its block (see the
// bench's pane figures), so pieces of 4 K keep a key well under a
// millisecond of layout while a 20 MB line stays 5,000 blocks.
inline constexpr int kPieceLength = 4096;
// A piece ends just after the last blank or one of ;,{}()[]> among this
// many characters before its full length, where there is one: the pane
// ends a screen row at a join, and there it ends no word or number. Else
// at its full length, never inside a surrogate pair.
inline constexpr int kCutReach = 1024;
// The fewest characters a piece other than its line's last holds: what a
// count of the pieces a text may make goes by.
inline constexpr int kShortestPiece = kPieceLength - kCutReach + 1;
// A block longer than this after an edit is cut again; lines up to it are
// left whole when a text is filled in.
inline constexpr int kLongestPiece = 4 * kPieceLength;

// --- Blocks and their lines

// Whether the block continues the line of the block above it.
bool continuesLine(const QTextBlock &block);
// Whether the block is part of a line held in several blocks.
inline bool isJoined(const QTextBlock &block)
{
    return continuesLine(block) || continuesLine(block.next());
}
// Whether any block may continue a line: false, found without a walk of
// the blocks, when no format of the document marks one.
bool mayHaveJoins(const QTextDocument &document);

// The line around a block, for a reader that takes a line a block at a
// time (the colouring): the blocks of its line before it, whole, until at
// least `before` characters are read, and after it until `after`.
struct LineAround {
    bool above = false;   // a join before the block
    QString textAbove;
    bool below = false;   // a join after it, and more of the line
    QString textBelow;
};
LineAround lineAround(const QTextBlock &block, qsizetype before, qsizetype after);

// --- Reading


// The user's text between two document positions: nothing at a join, '\n'
// at every other line end (paragraph or line separator).
QString textBetween(const QTextDocument &document, int from, int to);

// Whether the text has a line longer than kLongestPiece, which goes in as
// pieces.
bool hasLongLine(QStringView text);

// --- The caret across joins

// Whether [from, to) holds nothing but joins: the same caret place to the
// user, though the toolkit would take it for a selection.
bool onlyJoins(const QTextDocument &document, int from, int to);
// The other side of the join at position (or of several, around empty
// pieces), forward or back; position itself where none is.
int acrossJoins(const QTextDocument &document, int position, bool forward);
// Where Ctrl+Right (forward) or Ctrl+Left would take the caret from
// position in a line held in pieces, with the toolkit's own rules for where
// a word stops; -1 where the toolkit's own move is the same (the caret at
// the line's end or start).
int wordMove(const QTextDocument &document, int position, bool forward);
// The word selected in [from, to) made whole where a join cuts it.
std::pair<int, int> wordAround(const QTextDocument &document, int from, int to);

// --- Changing

// Replaces the document's whole text with `text` (lines separated by
// '\n'), as setPlainText() does, with no undo history; lines longer than
// kLongestPiece are held in pieces joined. Touches no widget, so it may
// fill a document that no pane shows. `stopped` is asked along the way:
// once it says so the fill ends, the document emptied, and false comes
// back.
bool fill(QTextDocument &document, const QString &text, const std::function<bool()> &stopped = {});

// Starts keeping the document's joins (once a document; the keeper goes
// with the document): a real line break typed inside a piece starts a line
// of its own, and a block an edit left longer than kLongestPiece is cut
// again, both in the undo step of the edit that called for them. Called on
// a thread the document does not belong to, it does nothing.
void keep(QTextDocument *document);

// Inserts the text at the cursor (replacing its selection) in one undo
// step, its long lines in pieces joined and its line breaks starting lines
// of their own.
void insertText(QTextCursor &cursor, const QString &text);

// Removes the cursor's selection, the block it starts in keeping its mark.
// A removal from a block's start into a later block, or from inside a
// block to a later block's start, leaves the merged block with the block
// format of the block it ends in (the toolkit's rule), which would join a
// line onto the one above or cut one in two. An undo step of its own, or
// part of the caller's edit block while the keeper stands aside for all of
// it (as insertText does).
void removeSelection(QTextCursor &cursor);

// A replacement of document positions [start, end) by `with`.
struct Replacement {
    int start;
    int end;
    QString with;
};
// Makes the replacements (in order, none overlapping another) in one undo
// step with the joins kept right: the block each starts in keeps its own
// mark whichever block it was merged with, each line `with` starts is a
// line of its own (a long one in pieces, see insertText), the joins
// outside them stay, and a block made too long is cut again. `at`, when
// given, ends after the last replacement.
void replace(QTextDocument &document, const std::vector<Replacement> &edits, QTextCursor *at = nullptr);

// Marks the block as continuing the line above, or as starting a line;
// nothing when it is so already. Part of the edit block open, if any.
void setMark(const QTextBlock &block, bool continues);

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

} // namespace pagetext

// Where a document's joins are, to turn a document position into an offset
// of the text as the user has it (each line whole, no separator at a join)
// and back, and a block into the number of its line in the file, each in a
// binary search.
//
// A snapshot: make it anew after a change of the document. Made by one
// walk of the blocks, or by none when no format of the document marks a
// continued line (a page without long lines, the usual case).
class PageText {
public:
    PageText() = default;
    explicit PageText(const QTextDocument &document);

    bool isEmpty() const { return m_joins.empty(); }
    int count() const { return int(m_joins.size()); }
    // The document position of the separator of join i (in order).
    int separatorAt(int i) const { return m_joins[size_t(i)]; }
    const std::vector<int> &separators() const { return m_joins; }

    // How many joins lie before a document position: the index of the
    // first at or after it.
    int joinsBefore(qsizetype position) const;

    // The offset in the user's text of a document position: both sides of
    // a join are the same offset.
    qsizetype toText(qsizetype position) const;
    // The document position of an offset. On a join, the side chosen: the
    // end of the block above (Before) or the start of the one below.
    enum class Side { Before, After };
    qsizetype toDocument(qsizetype offset, Side side) const;

    // The user's text between two of the user's offsets.
    QString text(qsizetype from, qsizetype to) const;

    // The number of the file line (from 0) that a block of the document
    // is part of, and the first block of file line `line`.
    int lineOf(const QTextBlock &block) const;
    QTextBlock firstBlockOfLine(int line) const;
    // File lines in a document of `blockCount` blocks.
    int lineCount(int blockCount) const { return blockCount - count(); }

private:
    // Joins before index i: their offsets in the user's text are
    // separator - i, which never decreases.
    qsizetype textOffset(size_t i) const { return m_joins[i] - qsizetype(i); }
    const QTextDocument *m_document = nullptr;
    std::vector<int> m_joins;   // the separators' positions
};

namespace pagetext {

// --- Runs, for the readers that stream

// A run of the page's text as the document's buffer holds it: characters
// that follow each other there, from document position `position` on, for
// a reader that takes the text where the document keeps it (Save, find,
// the journal's copy, Preview's base element) rather than a copy of it.
//
// A page opened from a file lies in the buffer as one run with its own
// line breaks, and every block's separator apart from it. A piece of one
// line end lying apart (a block's separator, a line separator) where the
// run could go on is taken into the run as if in place: `bridged` tells
// where, and the piece's own character. The run's text there is whatever
// the buffer holds, the line's own break where a page was opened; not
// read during the walk, which reading it made wait for memory once a line.
struct Bridge {
    int at;   // in text
    QChar character;
};
struct Run {
    int position;
    QStringView text;
    std::span<const Bridge> bridged;
};

enum class AtJoins { Skip, Keep };
// Hands the runs of document positions [from, to) to `take`, in order. A
// join's separator, no character of the user's text, ends a run and is
// left out (Skip) or is a character like any other (Keep). The runs are
// valid during the call.
void forEachRun(const QTextDocument &document, int from, int to, AtJoins atJoins,
                const std::function<void(const Run &)> &take);
// The same, leaving out the joins of the snapshot, which the document
// must still match: for readers that walk parts of one text side by side
// on other threads, which must not look at the blocks.
void forEachRun(const QTextDocument &document, const PageText &page, int from, int to,
                const std::function<void(const Run &)> &take);

// The document's buffer, shared: the runs lie in it, and while it is held
// they stay where they are (a change of the document copies it).
QString bufferOf(const QTextDocument &document);

} // namespace pagetext
