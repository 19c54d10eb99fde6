// The line numbers' cost: a key at the end of the 20 MB page and a page
// down through it, with the gutter shown beside the same with it hidden.

#include "bench/figures.h"
#include "bench/measure.h"
#include "bench/program.h"

#include "app/mainwindow.h"
#include "editor/editorpane.h"

#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

namespace bench {

namespace {

// The work timed with the gutter shown (the program's side) and hidden
// (the floor). Showing or hiding it changes the text's width, which lays
// the page out anew: each side runs in phases of its own, after the idle
// layout is done, two phases a side in turn.
Medians withAndWithout(EditorPane *pane, int rounds, const std::function<void()> &prepare,
                       const std::function<void()> &work)
{
    QList<double> shown, hidden;
    for (int phase = 0; phase < 4; ++phase) {
        const bool on = phase % 2 == 0;
        pane->setLineNumbersShown(on);
        waitForIdleLayout();
        for (int round = 0; round < rounds; ++round) {
            prepare();
            showNow();
            (on ? shown : hidden) << timeMs(work);
        }
    }
    return {median(shown), median(hidden)};
}

} // namespace

void lineNumberFigures(const Workspace &ws)
{
    showInProgram(ws.pagePath);
    EditorPane *pane = mainWindow()->RichEdit1;
    placeCaret(pane, pane->document()->lastBlock().position() + 10);
    waitForIdleLayout();
    const Side keys = alternateKeys(pane, Qt::Key_A, Qt::Key_Backspace);
    const Medians key = withAndWithout(pane, 20, [] {}, keys.timed);
    report(QStringLiteral("key_with_numbers"), key.program / key.floor, QStringLiteral("1.1"),
           both(key, QStringLiteral("ms"), 3));

    // Page down from the same place each round, a third of the way in.
    const int from = pane->document()->findBlockByNumber(pane->blockCount() / 3).position();
    const Medians scroll = withAndWithout(
        pane, 20, [pane, from] { placeCaret(pane, from); },
        [pane] {
            QTest::keyClick(pane, Qt::Key_PageDown);
            showNow();
        });
    report(QStringLiteral("scroll_with_numbers"), scroll.program / scroll.floor, QStringLiteral("1.2"),
           both(scroll, QStringLiteral("ms"), 3));
    pane->setLineNumbersShown(true);
}

} // namespace bench
