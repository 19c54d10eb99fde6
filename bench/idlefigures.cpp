// Open of the 20 MB page until the program has nothing left to do: the
// caret panel exact (every block's displayed lines counted) and the
// colouring's states read, beside the floor of open_20mb. Replace All's
// is with the find bar's figures.

#include "bench/figures.h"
#include "bench/measure.h"
#include "bench/program.h"

#include "app/mainwindow.h"
#include "editor/editorpane.h"

#include <QPlainTextEdit>

namespace bench {

void openIdleFigure(const Workspace &ws, QPlainTextEdit *bare)
{
    const Side program{[] {
                           newPageInProgram();
                           waitForIdleLayout();
                       },
                       [&] {
                           openInProgram(ws.pagePath);
                           waitForIdleLayout();
                       }};
    const Side floor{[&] {
                         bare->setPlainText(QStringLiteral("<html>"));
                         showNow();
                     },
                     [&] {
                         bare->setPlainText(ws.text);
                         showNow();
                     }};
    const Medians m = timePair(5, program, floor);
    const bool exact = lineCountsExact();
    report(QStringLiteral("open_20mb_idle"), m.program / m.floor, QStringLiteral("1.5"),
           both(m, QStringLiteral("ms")) + (exact ? QString() : QStringLiteral("; a block's count differs from its layout")));
}

} // namespace bench
