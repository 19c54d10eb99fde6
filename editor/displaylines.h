#pragma once
// The pane's displayed lines: a text line that wraps at the pane's width
// counts as several. Gives the displayed line and column of a position
// without counting from the top of the page on every call.
//
// The document keeps, per block, the number of lines the block takes, and
// answers the running total above any block in logarithmic time
// (QTextBlock::firstLineNumber), keeping it through every edit. The pane
// sets the true number only for the blocks it lays out to show; the others
// count as one line, and a width change leaves them as they were (see
// toolkitprivate::followPaneWidth). So this
// class counts the rest while the program is idle, in short slices, and
// writes the numbers into the document. It counts with a layout of its own
// that it drops at once: the pane keeps a layout for every block it has laid
// out, which for a large page would cost more memory than the text. Most
// blocks of a page need no layout at all: their rows are counted by the
// layout's rules in whole columns (see monospacerows.h).
//
// It also has the caret's paragraph keep its shaped glyphs, which makes
// caret moves and repaints cheaper (see keepCaretBlockShaped).

#include <QFont>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QTextCursor>
#include <QTimer>

#include <memory>
#include <optional>
#include <utility>

class MonospaceRows;
class QPlainTextDocumentLayout;
class QPlainTextEdit;
class QTextBlock;
class QTextDocument;

class DisplayLines : public QObject {
    Q_OBJECT
public:
    // Follows the pane's document when Open replaces it (see
    // editor/panedocument.h).
    explicit DisplayLines(QPlainTextEdit *pane);
    ~DisplayLines() override;

    // x = column within the displayed line, y = displayed line, both from 0.
    // A long line held as several blocks (see pagetext.h) shows each
    // block from a new displayed line, so a displayed line may end short
    // at a join; the columns count from its start as the screen shows it,
    // and the join itself is column 0 of the block after it.
    // Exact when the blocks above are counted, or few enough of them are
    // not to count them now; otherwise an estimate (see estimated()).
    QPoint lineAndColumn(int position);

    // Whether the last lineAndColumn() answer was an estimate: the idle
    // count had not reached the position, and catching up there would
    // have frozen the window.
    bool estimated() const { return m_estimated; }

    // Whether every block's line count is known at the current width and
    // no idle work is pending.
    bool isComplete() const;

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
    // Block numbers [first, end) whose line counts are not known.
    using Range = std::pair<int, int>;
    // A block this long is counted by the pane's own layout, which it
    // keeps: small beside the text, and the pane would lay the block out
    // again to show it.
    static constexpr int kKeptLayout = 4096;

    // The settings the blocks are counted at; none before the first count.
    // A document that comes with its blocks counted at these (see
    // editor/rowsahead.h) keeps their counts.
    std::optional<Settings> countingSettings() const;

Q_SIGNALS:
    // The idle count has reached the end of the document.
    void completed();

private:
    void bind(QTextDocument *document);
    void contentsChanged(int position, int removed, int added);
    void startIdle();
    void countSlice();
    bool countUpTo(int until, qint64 charBudget, int milliseconds);
    int countLines(const QTextBlock &block) const;
    void checkSettings(const QTextBlock &laidOut);
    void uncountAll();
    int firstUncounted() const;
    int estimatedFirstLine(const QTextBlock &block) const;
    void keepCaretBlockShaped();

    QPlainTextEdit *m_pane;
    QTextDocument *m_doc;
    QPlainTextDocumentLayout *m_layout;
    QTimer m_idle;
    Settings m_settings;
    std::unique_ptr<MonospaceRows> m_rows;   // counts at m_settings
    QList<Range> m_uncounted;
    int m_blockCount = 0;
    bool m_estimated = false;
    QTextCursor m_shaped;
};
