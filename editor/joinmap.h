#pragma once
// Where a document's joins are (see linejoins.h), to turn a document
// position into an offset of the text as the user has it (each line
// whole, no separator at a join) and back, and a block into the number of
// its line in the file, each in a binary search (linejoins' own counts
// walk the blocks on every call).
//
// A snapshot: make it anew after a change of the document. Made by one
// walk of the blocks, or by none when no format of the document marks a
// continued line (a page without long lines, the usual case).

#include <QString>

#include <vector>

class QTextBlock;
class QTextCursor;
class QTextDocument;

class JoinMap {
public:
    JoinMap() = default;
    explicit JoinMap(const QTextDocument &document);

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

    // The number of the file line (from 0) that a block of the document
    // is part of, and the first block of file line `line` in it.
    int lineOf(const QTextBlock &block) const;
    QTextBlock firstBlockOfLine(const QTextDocument &document, int line) const;
    // File lines in a document of `blockCount` blocks.
    int lineCount(int blockCount) const { return blockCount - count(); }

private:
    // Joins before index i: their offsets in the user's text are
    // separator - i, which never decreases.
    qsizetype textOffset(size_t i) const { return m_joins[i] - qsizetype(i); }
    std::vector<int> m_joins;   // the separators' positions
};

// A replacement of document positions [start, end) by `with`.
struct Replacement {
    int start;
    int end;
    QString with;
};

// Makes the replacements (in order, none overlapping another) in one undo
// step with the joins kept right: the block each starts in keeps its own
// mark whichever block it was merged with, each line `with` starts is a
// line of its own (a long one in pieces, see linejoins::insertText), the joins outside them stay, and a block made too long
// is cut again. `at`, when given, ends after the last replacement.
void replaceKeepingJoins(QTextDocument &document, const std::vector<Replacement> &edits, QTextCursor *at = nullptr);
