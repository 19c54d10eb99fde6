// Working in the pane: key presses, a snippet insertion, and how long the
// window goes unanswered while a fresh page is laid out.

#include "bench/figures.h"
#include "bench/measure.h"
#include "bench/program.h"

#include "app/mainwindow.h"
#include "editor/displaylines.h"
#include "editor/editorpane.h"
#include "editor/pagetext/pagetext.h"
#include "colouring/pagecolouring.h"
#include "platform/cp1251.h"
#include "snippets/snippetstore.h"

#include <QAction>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

namespace bench {

namespace {

// Takes out what the last round put in, as an edit of its own: the next
// round finds the page as before, with an edit to undo as a page being
// worked on has (so the Undo command does not change state on the way).
void takeOut(QPlainTextEdit *pane, int at, qsizetype length, bool *pending)
{
    if (*pending) {
        QTextCursor cursor(pane->document());
        cursor.setPosition(at);
        cursor.setPosition(at + int(length), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    *pending = false;
}

// Whether the pane holds the text as the user's, joins read as nothing.
bool openedAsText(EditorPane *pane, const QString &text)
{
    const QTextDocument &doc = *pane->document();
    return pagetext::textBetween(doc, 0, doc.characterCount() - 1) == text;
}

} // namespace

void caretFigure(const Workspace &ws, QPlainTextEdit *bare)
{
    showInProgram(ws.pagePath);
    EditorPane *pane = mainWindow()->RichEdit1;
    const int caret = pane->document()->lastBlock().position() + 10;
    placeCaret(pane, caret);
    waitForIdleLayout();
    bare->setPlainText(ws.text);
    placeCaret(bare, caret);
    const Medians m = timePair(41, alternateKeys(pane, Qt::Key_Left, Qt::Key_Right),
                               alternateKeys(bare, Qt::Key_Left, Qt::Key_Right));
    const QString expected = QStringLiteral("%1 : ").arg(pane->document()->lastBlock().firstLineNumber());
    const bool exact = mainWindow()->panelText(2).startsWith(expected);
    report(QStringLiteral("caret_text_end"), m.program / m.floor, QStringLiteral("1.2"),
           both(m, QStringLiteral("ms"), 3) + QStringLiteral(", panel \"%1\"").arg(mainWindow()->panelText(2))
               + (exact ? QString() : QStringLiteral("; expected line %1").arg(expected)));
}

void insertFigure(const Workspace &ws, QPlainTextEdit *bare)
{
    showInProgram(ws.pagePath);
    EditorPane *pane = mainWindow()->RichEdit1;
    const int middle = pane->document()->findBlockByNumber(pane->blockCount() / 2).position() + 7;
    mainWindow()->snippetStore()->ensureControls();
    const QString snippet = mainWindow()->snippetStore()->templateText(QStringLiteral("Edit4"));
    const QString users = QStringLiteral("текст пользователя");
    QClipboard *clipboard = QGuiApplication::clipboard();
    bool programPending = false, floorPending = false, inserted = true;
    int before = 0;
    const Side program{[&] {
                           takeOut(pane, middle, snippet.size(), &programPending);
                           clipboard->setText(users);
                           // The snippet goes in only while the pane has the focus.
                           mainWindow()->activateWindow();
                           if (!QTest::qWaitForWindowActive(mainWindow()))
                               qWarning("the main window is not active");
                           pane->setFocus();
                           placeCaret(pane, middle);
                           waitForIdleLayout();
                           before = pane->document()->characterCount();
                       },
                       [&] {
                           mainWindow()->control<QAction>(QStringLiteral("but4"))->trigger();
                           showNow();
                           programPending = true;
                       },
                       // Outside the timing: the snippet went in and the
                       // user's clipboard was left alone.
                       [&] {
                           inserted = inserted && pane->document()->characterCount() == before + snippet.size()
                               && clipboard->text() == users;
                       }};
    const Side floor{[&] {
                         takeOut(bare, middle, snippet.size(), &floorPending);
                         clipboard->setText(snippet);
                         placeCaret(bare, middle);
                     },
                     [&] {
                         bare->paste();
                         showNow();
                         floorPending = true;
                     }};
    bare->setPlainText(ws.text);
    const Medians m = timePair(15, program, floor);
    takeOut(pane, middle, snippet.size(), &programPending);
    takeOut(bare, middle, snippet.size(), &floorPending);
    report(QStringLiteral("insert_20mb"), m.program / m.floor, QStringLiteral("1.2"),
           both(m, QStringLiteral("ms"), 3)
               + (inserted ? QString()
                           : QStringLiteral("; the snippet was not inserted, or the clipboard changed")));
}

void longLineFigure(const Workspace &ws, QPlainTextEdit *bare)
{
    EditorPane *pane = mainWindow()->RichEdit1;
    showInProgram(ws.longLinePath);
    // The line is held in pieces (see editor/pagetext/pagetext.h), one line to the
    // user.
    const QString text = cp1251::decodeLines(ws.longLine);
    const bool opened = openedAsText(pane, text);
    const int middle = pane->document()->characterCount() / 2;
    placeCaret(pane, middle);
    waitForIdleLayout();
    bare->setPlainText(text);
    placeCaret(bare, middle);
    // Typing a letter and taking it back: the bare pane lays the whole
    // paragraph out again on each, the program its piece.
    const Medians m = timePair(12, alternateKeys(pane, Qt::Key_A, Qt::Key_Backspace),
                               alternateKeys(bare, Qt::Key_A, Qt::Key_Backspace));
    report(QStringLiteral("long_line_key"), m.program / m.floor, QStringLiteral("0.1"),
           both(m, QStringLiteral("ms"), 2) + (opened ? QString() : QStringLiteral("; the page did not open")));
}

// A 20 MB page of one line: Open against 2 s, a key in its middle against
// 50 ms, the worse of the two the ratio.
void longLine20mbFigure(const Workspace &ws)
{
    EditorPane *pane = mainWindow()->RichEdit1;
    const QString text = cp1251::decodeLines(ws.longLine20mb);
    QList<double> opens;
    bool opened = true;
    for (int i = 0; i < 3; ++i) {
        newPageInProgram();
        waitForIdleLayout();
        QElapsedTimer clock;
        clock.start();
        openInProgram(ws.longLine20mbPath);
        showNow();
        opens << double(clock.nsecsElapsed()) / 1e6;
        opened = opened && openedAsText(pane, text);
    }
    waitForIdleLayout();
    placeCaret(pane, pane->document()->characterCount() / 2);
    waitForIdleLayout();
    const Side keys = alternateKeys(pane, Qt::Key_A, Qt::Key_Backspace);
    QList<double> presses;
    for (int i = 0; i < 12; ++i) {
        QElapsedTimer clock;
        clock.start();
        keys.timed();
        presses << double(clock.nsecsElapsed()) / 1e6;
    }
    const double open = median(opens), key = median(presses);
    report(QStringLiteral("long_line_20mb"), std::max(open / 2000, key / 50), QStringLiteral("1.0"),
           QStringLiteral("open %1 ms of 2000, key %2 ms of 50").arg(open, 0, 'f', 1).arg(key, 0, 'f', 2)
               + (opened ? QString() : QStringLiteral("; the page did not open")));
}

// The longest gap between the turns of a 1 ms timer, from the page on show
// to the end of all its idle work, and when the line count and the
// colouring's states were done.
IdleAfterOpen idleAfterOpen(const Workspace &ws, const std::function<void()> &atShow)
{
    newPageInProgram();
    waitForIdleLayout();
    openInProgram(ws.pagePath);
    showNow();
    StallProbe probe;
    QElapsedTimer clock;
    IdleAfterOpen out;
    QEventLoop loop;
    const auto done = [&](double *at) {
        *at = double(clock.nsecsElapsed()) / 1e6;
        if (programLines()->isComplete() && programColouring()->isComplete())
            loop.quit();
    };
    QObject::connect(programLines(), &DisplayLines::completed, &loop, [&] { done(&out.linesDone); });
    QObject::connect(programColouring(), &PageColouring::completed, &loop, [&] { done(&out.colouringDone); });
    clock.start();
    probe.start();
    if (atShow)
        atShow();
    if (!programLines()->isComplete() || !programColouring()->isComplete())
        loop.exec();
    out.longestStall = probe.longestMs();
    return out;
}

void maxStallFigure(const Workspace &ws)
{
    QList<double> stalls, totals;
    for (int i = 0; i < 3; ++i) {
        const IdleAfterOpen run = idleAfterOpen(ws);
        stalls << run.longestStall;
        totals << run.linesDone;
    }
    const double stall = median(stalls);
    report(QStringLiteral("max_stall"), stall / 50, QStringLiteral("1.0"),
           QStringLiteral("longest stall %1 ms, idle layout done in %2 s")
               .arg(stall, 0, 'f', 1)
               .arg(median(totals) / 1000, 0, 'f', 1));
}

} // namespace bench
