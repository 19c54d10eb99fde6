#pragma once
// The pane's displayed lines: a text line that wraps at the pane's width
// counts as several. Gives the displayed line and column of a position
// without counting from the top of the page on every call.
//
// The document keeps, per block, the number of lines the block was laid
// out in, and answers the running total above any block in logarithmic
// time (QTextBlock::firstLineNumber), updating it on every edit. The total
// is exact only where every block above has been laid out at the pane's
// width; the pane lays out only what it shows, and a width change resets
// every block. So this class lays out the rest in short slices while the
// program is idle, and keeps the frontier: the first block from which the
// totals are not yet known to be exact.

#include <QFont>
#include <QObject>
#include <QPoint>
#include <QTextCursor>
#include <QTimer>

class QPlainTextDocumentLayout;
class QPlainTextEdit;
class QTextBlock;
class QTextDocument;

class DisplayLines : public QObject {
    Q_OBJECT
public:
    // The pane keeps its document for the object's life.
    explicit DisplayLines(QPlainTextEdit *pane);

    // x = column within the displayed line, y = displayed line, both from 0.
    // Exact when the blocks above are laid out, or few enough of them are
    // missing to lay them out now; otherwise an estimate (see estimated()).
    QPoint lineAndColumn(int position);

    // Whether the last lineAndColumn() answer was an estimate: the idle
    // layout had not reached the position, and catching up there would
    // have frozen the window.
    bool estimated() const { return m_estimated; }

    // Whether every block is laid out at the current width (the totals are
    // exact everywhere) and no idle work is pending.
    bool isComplete() const;

Q_SIGNALS:
    // The idle layout has reached the end of the document.
    void completed();

private:
    // What a block's line count depends on besides its text.
    struct Settings {
        qreal lineWidth = -1;
        QFont font;
        int wrapMode = -1;
        int flags = -1;
        qreal tabStop = -1;
        qreal margin = -1;
        bool operator==(const Settings &other) const = default;
    };

    void contentsChanged(int position, int removed, int added);
    void startIdle();
    void layOutSlice();
    bool advance(int until, qint64 charBudget, int milliseconds);
    void checkSettings(const QTextBlock &laidOut);
    int estimatedFirstLine(const QTextBlock &block) const;
    void keepCaretBlockShaped();

    QPlainTextEdit *m_pane;
    QTextDocument *m_doc;
    QPlainTextDocumentLayout *m_layout;
    QTimer m_idle;
    Settings m_settings;
    int m_frontier = 0;
    bool m_estimated = false;
    QTextCursor m_shaped;
};
