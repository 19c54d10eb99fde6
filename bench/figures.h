#pragma once
// The figures, each printed as one line (see measure.h).

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QString>

#include <functional>

class QPlainTextEdit;

namespace bench {

// What the figures share: the folder of the run (the program's data
// directory, and where the pages and saved files go) and the pages.
struct Workspace {
    QString folder;
    QByteArray page;      // the 20 MB page's bytes
    QString pagePath;
    QString text;         // the same, decoded as the pane holds it
    QByteArray utf8Page;  // the same text in UTF-8
    QString utf8Path;
    QByteArray longLine;  // the minified page
    QString longLinePath;
    QByteArray longLine20mb;  // a minified page of 20 MB
    QString longLine20mbPath;
};

// In this process, with the program started and a bare pane beside it.
void openFigure(const Workspace &ws, QPlainTextEdit *bare);
void saveFigure(const Workspace &ws);
void previewFigure(const Workspace &ws);
void utf8Figures(const Workspace &ws, QPlainTextEdit *bare);
void koi8rFigures(const Workspace &ws, QPlainTextEdit *bare);
void codecFigures(const Workspace &ws);
void caretFigure(const Workspace &ws, QPlainTextEdit *bare);
void insertFigure(const Workspace &ws, QPlainTextEdit *bare);
void longLineFigure(const Workspace &ws, QPlainTextEdit *bare);
void longLine20mbFigure(const Workspace &ws);
void maxStallFigure(const Workspace &ws);
void findFigure(const Workspace &ws);
void replaceAllFigure(const Workspace &ws, QPlainTextEdit *bare);
void findTypingStallFigure(const Workspace &ws);
// The live preview: an edit to the served bytes beside encoding as Save
// does, and the longest stall while typing with a browser connected; the
// page check's first message and the longest stall until it.
void liveUpdateFigure(const Workspace &ws);
void liveTypingStallFigure(const Workspace &ws);
void checkFigure(const Workspace &ws);
// key_with_numbers, scroll_with_numbers: the gutter shown beside hidden.
void lineNumberFigures(const Workspace &ws);

// The rows a long line's joins end early on screen, 1,000 px wide:
// cut_rows, and cut_rows_in_words of them inside a word or a number.
void cutRowsFigure(const Workspace &ws);

// Colouring: a screenful of dense markup beside laying it out, and the
// idle pass over the 20 MB page beside setPlainText of it.
void colourScreenFigure(const Workspace &ws);
void colourIdleFigure(const Workspace &ws, QPlainTextEdit *bare);

// Typing "</" and moving the caret into a tag's name at the end of the
// 20 MB page.
void closeTagFigure(const Workspace &ws);
void pairFigure(const Workspace &ws);

// Open of the 20 MB page and the program's idle work after it: the
// longest the window went unanswered, and when the line count and the
// colouring's states were done (ms from the page on show).
struct IdleAfterOpen {
    double longestStall = 0;
    double linesDone = 0;
    double colouringDone = 0;
};
// atShow: called as the clock starts, with the page on show.
IdleAfterOpen idleAfterOpen(const Workspace &ws, const std::function<void()> &atShow = {});

// Open and Replace All of the 20 MB page until nothing is left to do, the
// caret panel exact: beside the floors of open_20mb and replace_all_20mb.
void openIdleFigure(const Workspace &ws, QPlainTextEdit *bare);
void replaceAllIdleFigure(const Workspace &ws, QPlainTextEdit *bare);

// The journal: the interface thread's part of one write of the 20 MB page
// beside toPlainText() of it, and the longest stall while one runs.
void journalFigure(const Workspace &ws);
void journalStallFigure(const Workspace &ws);

// The caret position text's cost at the top, middle and end of the 20 MB
// page, beside a count from the top.
void caretCost(const Workspace &ws, QPlainTextEdit *bare);

// Runs the program in the run's folder with the variables (NAME=value)
// added; the numbers it prints on its one line, none when it failed.
QList<double> numbersOf(const Workspace &ws, const QString &program, const QStringList &arguments,
                        const QStringList &environment = {});

// In fresh processes: this program run again with --child.
void startupFigure(const Workspace &ws);
void rssFigure(const Workspace &ws);
// Open of a 200 MB page: its time beside setPlainText of its text, the
// longest the window went unanswered, and the peak memory beside the
// text's size.
void openBigFigure(const Workspace &ws);
int runChild(int argc, char **argv);

// The 200 MB page: the longest stall and the memory of a change of the
// pane's width, and the longest stall as New or Open replaces it; Open of
// the 20 MB page with a screen reader's bus beside without one (see
// bigpagefigures.cpp). The child's mode, or -1 when it is not one of these.
void resizeBigFigure(const Workspace &ws);
void swapBigFigure(const Workspace &ws);
void openAccessibleFigure(const Workspace &ws);
int bigPageChild(const QString &mode, int argc, char **argv);
// The screen reader's stand-in: creates readyFile once it listens.
int screenReaderChild(const QString &readyFile, int argc, char **argv);

// Open's peak memory beside its estimate, by the shape of the page, and
// Cancel of a 256 MB Open at random moments (see openmemoryfigures.cpp).
void openMemoryFigure(const Workspace &ws);
void openCancelFigure(const Workspace &ws);
int openMemoryChild(const QString &path, int argc, char **argv);
int openCancelChild(const QString &path, quint32 seed, int count, int argc, char **argv);

} // namespace bench
