#pragma once
// Colours the page in the pane (HTML, style sheets, scripts, as
// editor/pagescanner/ reads them) as colours of the blocks' layouts, never
// as characters of the document: the text, undo, the modified mark and every file written
// are as without it.
//
// It costs the same on a 20 MB page as on a small one:
// - Colours are set only on the blocks about to be painted, just before
//   the pane paints them, and taken off again once they leave the screen.
//   A colour moves no character, so a block keeps the lines it was laid
//   out in: setting colours never lays a block out again.
// - An idle pass, in slices of at most 5 ms, reads each block once and
//   keeps only the state it ends in (QTextBlock::userState), never
//   colours; it reads no further than 1,000 blocks below the screen, and
//   goes on from there when the screen comes down. A painted block whose
//   state above is not known yet is coloured from the nearest state known
//   at most 2,000 blocks up, else from outside everything, and painted
//   again when the pass gets there.
// - An edit marks its blocks and the one after them; the pass reads again
//   from there until the state carried to the next block stops changing.
// - A block longer than 20,000 characters is not coloured at all, and the
//   blocks after it start in the state the blocks before it ended in.
// - A long line held as several blocks is coloured as one line: each of
//   its blocks is read with the end of the one above and the start of the
//   one below (see editor/pagescanner/pagescanner.h).

#include "editor/pagescanner/pagescanner.h"

#include <QObject>
#include <QRect>
#include <QSize>
#include <QTimer>

#include <functional>

class QDeadlineTimer;
class QPlainTextEdit;
class QTextBlock;
class QTextDocument;

class PageColouring : public QObject {
    Q_OBJECT
public:
    // fileName gives the name of the file on show whenever the kind of
    // page matters (Open and Save As change it). Follows the pane's
    // document when Open replaces it (see editor/panedocument.h).
    PageColouring(QPlainTextEdit *pane, std::function<QString()> fileName);

    // Whether the end state of every block down to just below the screen
    // is known and no idle work is left.
    bool isComplete() const;

    // Colours the blocks from top to bottom, as for a paint of them (the
    // pane's paints do it; the benchmark times it).
    void colourBlocks(const QTextBlock &top, const QTextBlock &bottom);

    // A block this long is never coloured.
    static constexpr int kLongestColoured = 20000;

Q_SIGNALS:
    // The idle pass has read as far as the screen needs, after an edit,
    // an Open or a scroll.
    void completed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void bind(QTextDocument *document);
    void contentsChanged(int position, int removed, int added);
    void recolourEdit(const QTextBlock &first, const QTextBlock &last);
    bool checkLanguage();
    void startIdle();
    bool hasWork() const;
    void want(int lastShown);
    void followScreen();
    void stateSlice();
    int readStates(int until, const QDeadlineTimer &deadline);
    bool recolourScreen();
    void noteGuess(int block);
    int endState(const QTextBlock &block, int start) const;
    int lex(const QTextBlock &block, const QString &text, int start, QList<pagescanner::Range> *ranges) const;
    bool isKnown(int stored) const;
    int startState(const QTextBlock &block, bool *exact);
    void colourPainted(const QRect &rect);
    int colourBlock(const QTextBlock &block, int start, bool *changed = nullptr);
    void uncolour(int first, int last);

    QPlainTextEdit *m_pane;
    QTextDocument *m_doc;
    std::function<QString()> m_fileName;
    pagescanner::Language m_language = pagescanner::Language::Page;
    bool m_mayJoin = false;   // some block may continue the line above
    QTimer m_idle;
    int m_blockCount = 0;
    // Blocks [m_next, m_end) may hold end states not read since their
    // text or the state above them changed; all blocks above m_next hold
    // true ones, and every block from m_end on agrees with the one above.
    int m_next = 0;
    int m_end = 0;
    // The pass reads the blocks above this number only: the screen's and
    // some below it.
    int m_wanted = 0;
    // The block numbers that may have colours: the last screen.
    int m_colouredFirst = 0;
    int m_colouredLast = -1;
    // The top block of a paint coloured from a guessed state, or -1.
    int m_guessedFrom = -1;
    // What the screen showed when the rectangle m_fresh of it was last
    // coloured.
    struct Screen {
        int revision = -1;
        int scroll = -1;
        QSize size;
        int blocks = -1;
        bool operator==(const Screen &) const = default;
    } m_screen;
    QRect m_fresh;
    // The last guess, good while the document and the pass stay put.
    struct Guess {
        int block = -1;
        int revision = -1;
        int next = -1;
        int state = 0;
    } m_guess;
};
