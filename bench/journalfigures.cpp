// The recovery journal's figures: what one write of the 20 MB page costs
// the interface thread (the copy out of the document's buffer, slice by
// slice; the encoding and writing go on on the journal's thread), beside
// toPlainText() of the same page, and the longest the window goes
// unanswered while a write runs during the idle work after an Open.

#include "bench/figures.h"
#include "bench/measure.h"
#include "bench/program.h"

#include "app/mainwindow.h"
#include "editor/documentcopy.h"
#include "editor/editorpane.h"
#include "platform/statepaths.h"
#include "recovery/recovery.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

namespace bench {

namespace {

Journal *programJournal() { return mainWindow()->findChild<Recovery *>()->journal(); }

// A change, so the journal has something to write; a journal write, to
// its end.
void changeAndJournal()
{
    EditorPane *pane = mainWindow()->RichEdit1;
    QTest::keyClick(pane, Qt::Key_A);
    QSignalSpy written(programJournal(), &Journal::written);
    programJournal()->writeNow();
    written.wait(20000);
}

bool journalHolds(qsizetype chars)
{
    const QStringList names = QDir(statepaths::recoveryFolder()).entryList({QStringLiteral("*.rec")}, QDir::Files);
    return names.size() == 1 && QFileInfo(QDir(statepaths::recoveryFolder()).filePath(names[0])).size() >= chars;
}

} // namespace

void journalFigure(const Workspace &ws)
{
    showInProgram(ws.pagePath);
    EditorPane *pane = mainWindow()->RichEdit1;
    changeAndJournal();
    const bool journaled = journalHolds(ws.page.size());
    // What the journal does on the interface thread for one write, slice
    // by slice, the last copy's memory reused as the journal reuses it.
    QString spare;
    const Side program{{}, [&] {
                           DocumentCopy copy(*pane->document(), std::move(spare));
                           while (!copy.copyMore(Journal::kSliceChars)) {
                           }
                           spare = copy.take().text;
                       }};
    const Side floor{{}, [&] { pane->toPlainText(); }};
    const Medians m = timePair(9, program, floor);
    report(QStringLiteral("journal_20mb"), m.program / m.floor, QStringLiteral("0.5"),
           both(m, QStringLiteral("ms"))
               + (journaled ? QString() : QStringLiteral("; the journal did not hold the page")));
    newPageInProgram();
}

void journalStallFigure(const Workspace &ws)
{
    QList<double> stalls;
    bool journaled = true;
    for (int i = 0; i < 3; ++i) {
        QSignalSpy written(programJournal(), &Journal::written);
        const IdleAfterOpen run = idleAfterOpen(ws, [] {
            QTest::keyClick(mainWindow()->RichEdit1, Qt::Key_A);
            programJournal()->writeNow();
        });
        journaled = journaled && (!written.isEmpty() || written.wait(20000));
        stalls << run.longestStall;
    }
    newPageInProgram();
    const double stall = median(stalls);
    report(QStringLiteral("max_stall_journal"), stall / 50, QStringLiteral("1.0"),
           QStringLiteral("longest stall %1 ms while a journal write of the page ran during the idle work")
                   .arg(stall, 0, 'f', 1)
               + (journaled ? QString() : QStringLiteral("; the journal was not written")));
}

} // namespace bench
