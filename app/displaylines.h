#pragma once
// The pane's displayed lines: a text line that wraps at the pane's width
// counts as several. Gives the displayed line and column of a position.

#include <QPoint>

class QPlainTextEdit;

class DisplayLines {
public:
    explicit DisplayLines(QPlainTextEdit *pane);

    // x = column within the displayed line, y = displayed line, both from 0.
    QPoint lineAndColumn(int position) const;

private:
    QPlainTextEdit *m_pane;
};
