// The line numbers' cost: a key at the end of the 20 MB page and a page
// down through it, with the gutter shown beside the same with it hidden.

#include "bench/figures.h"
#include "bench/measure.h"
#include "bench/program.h"

#include "app/mainwindow.h"
#include "editor/editorpane.h"
#include "editor/linenumbergutter.h"

#include <QTest>
#include <QTextBlock>

namespace bench {

namespace {

// The work timed with the gutter shown (the program's side) and hidden
// (the floor), round by round in turn. The floor hides only the gutter's
// widget and keeps its room: the text keeps its width, so no side lays the
// page out anew for the other, and the difference is the gutter's own
// work (its paints, and its following of the caret).
Medians withAndWithout(EditorPane *pane, int rounds, const std::function<void()> &prepare,
                       const std::function<void()> &work)
{
    pane->setLineNumbersShown(true);
    waitForIdleLayout();
    const auto side = [&](bool shown) {
        return Side{[pane, &prepare, shown] {
                        pane->lineNumbers()->setVisible(shown);
                        prepare();
                        showNow();
                        // The gutter shown again is painted whole once:
                        // here, not in the first timed key.
                        if (shown)
                            pane->lineNumbers()->repaint();
                    },
                    work};
    };
    const Medians m = timePair(rounds, side(true), side(false));
    pane->setLineNumbersShown(true);
    return m;
}

} // namespace

void lineNumberFigures(const Workspace &ws)
{
    showInProgram(ws.pagePath);
    EditorPane *pane = mainWindow()->RichEdit1;
    placeCaret(pane, pane->document()->lastBlock().position() + 10);
    waitForIdleLayout();
    const Side keys = alternateKeys(pane, Qt::Key_A, Qt::Key_Backspace);
    const Medians key = withAndWithout(pane, 41, [] {}, keys.timed);
    report(QStringLiteral("key_with_numbers"), key.program / key.floor, QStringLiteral("1.1"),
           both(key, QStringLiteral("ms"), 3));

    // Page down from the same place each round, a third of the way in.
    const int from = pane->document()->findBlockByNumber(pane->blockCount() / 3).position();
    const Medians scroll = withAndWithout(
        pane, 41, [pane, from] { placeCaret(pane, from); },
        [pane] {
            QTest::keyClick(pane, Qt::Key_PageDown);
            showNow();
        });
    report(QStringLiteral("scroll_with_numbers"), scroll.program / scroll.floor, QStringLiteral("1.2"),
           both(scroll, QStringLiteral("ms"), 3));
}

} // namespace bench
