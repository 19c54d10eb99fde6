#pragma once
// The screen rows of a long line held in pieces (see
// editor/pagetext/pagetext.h) beside the rows of the same line laid out
// whole with QTextLayout at the pane's width, font and text option: where
// the pane ends a row earlier than the whole line's layout would. Shared by
// the bench's figure and the tests.

#include <QList>
#include <QString>

class QPlainTextEdit;
class QTextBlock;

namespace bench {

struct RowCuts {
    int joins = 0;       // joins in the lines measured
    QList<qsizetype> joinsAt;   // where, as offsets of their line
    int rows = 0;        // rows the pane shows for them
    int wholeRows = 0;   // rows of the lines laid out whole
    // Rows of the pane that end before the whole line's layout would end a
    // row begun where they begin, at these offsets of their line; and those
    // that end after it (a join where the row still had room, the whole
    // line's break just before it).
    QList<qsizetype> earlyEnds;
    QList<qsizetype> laterEnds;
    // Of both, those that end between two letters or digits: inside a word
    // or a number.
    int insideWords = 0;
    // Rows of the pane that start where a row of the whole layout starts.
    int sameStarts = 0;

    RowCuts &operator+=(const RowCuts &other);
};

// The line whose first block is `first` (laid out at the pane's width).
RowCuts rowCutsOfLine(QPlainTextEdit &pane, const QTextBlock &first);
// Every line of the pane's page held in pieces.
RowCuts rowCuts(QPlainTextEdit &pane);

// "56 of 2004 rows end early, 3 late, 40 inside a word; 59 joins; …".
QString describe(const RowCuts &cuts);

} // namespace bench
