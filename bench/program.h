#pragma once
// The real program as a user drives it (its forms, commands and file
// dialogs answered in place of the user), and the bare pane that stands
// for what the toolkit does alone.

#include "bench/measure.h"

#include <QList>
#include <QString>

#include <memory>

class DisplayLines;
class MainWindow;
class PageColouring;
class QPlainTextEdit;
class QWidget;

namespace bench {

// The program's windows, the main window shown with its New page.
void startProgram();
void stopProgram();
MainWindow *mainWindow();

// The program's File > Open of the page at path, the dialog answered,
// until the page is in.
void openInProgram(const QString &path);
// The same Open, the file dialog answered, returning as soon as it began.
void startOpenInProgram(const QString &path);
// The page at path on show, as opened and laid out: opened again unless
// it is already, unchanged.
void showInProgram(const QString &path);
// File > New, without the question about the page on show.
void newPageInProgram();
// File > Save of the page on show under its own name.
void saveInProgram();

DisplayLines *programLines();
PageColouring *programColouring();
// Lets the idle work of the program's pane (the line count, the
// colouring's states) run to its end.
void waitForIdleLayout();

// A QPlainTextEdit as the program's pane is set up (size, font face and
// size, wrapping, scroll bars) and nothing more, shown in a window of its
// own.
std::unique_ptr<QPlainTextEdit> barePane();

// Puts the caret at position and the pane's view on it.
void placeCaret(QPlainTextEdit *pane, int position);

// A key press on each turn, then the window repainted: `first` and
// `second` in turn, two keys that undo each other.
Side alternateKeys(QPlainTextEdit *pane, Qt::Key first, Qt::Key second);

// Whether the displayed lines the idle count wrote for the program's
// blocks are those of the pane's own layout, for a sample over the page.
bool lineCountsExact();

// Types the letters into the widget as key presses, letter i followed by
// a pause of gaps[i] ms; the longest the window went unanswered meanwhile.
double typeWithPauses(QWidget *target, const QString &letters, const QList<int> &gaps);

} // namespace bench
