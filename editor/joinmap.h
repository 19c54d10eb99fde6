#pragma once
// Where a document's joins are (see linejoins.h), to turn a document
// position into an offset of the text as the user has it (each line
// whole, no separator at a join) and back, and a block number into the
// number of its line in the file.
//
// A snapshot: make it anew after a change of the document. Made by a walk
// of the blocks that compares format numbers, or by no walk at all when no
// format of the document marks a continued line (a page without long
// lines, the usual case).

#include <QString>

#include <vector>

class QTextCursor;
class QTextDocument;

class JoinMap {
public:
    JoinMap() = default;
    explicit JoinMap(const QTextDocument &document);

    // Whether any block may continue a line, without a walk: false for
    // certain when no format of the document marks one.
    static bool mayHaveJoins(const QTextDocument &document);

    bool isEmpty() const { return m_joins.empty(); }
    int count() const { return int(m_joins.size()); }
    // The document position of the separator of join i (in order).
    int separatorAt(int i) const { return m_joins[size_t(i)].separator; }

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

    // The number of the file line (from 0) that block `blockNumber` is
    // part of, and the first block of file line `line`.
    int lineOfBlock(int blockNumber) const;
    int firstBlockOfLine(int line) const;
    // File lines in a document of `blockCount` blocks.
    int lineCount(int blockCount) const { return blockCount - count(); }

private:
    struct Join {
        int separator;     // its document position
        int block;         // the number of the block after it
    };
    // Joins before index i: their offsets in the user's text are
    // separator - i, which never decreases.
    qsizetype textOffset(size_t i) const { return m_joins[i].separator - qsizetype(i); }
    std::vector<Join> m_joins;
};

// Replaces document positions [start, end) by `with` through the cursor,
// keeping the joins right where `joins` (the document's before the edit)
// holds any: the block the edit starts in keeps its mark whichever block
// it was merged with, each line `with` starts is a line of its own, and
// the joins after the edit stay. The caller makes it one undo step.
void replaceKeepingJoins(QTextCursor &cursor, int start, int end, const QString &with, const JoinMap &joins);
