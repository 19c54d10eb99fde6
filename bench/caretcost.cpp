// How the caret position text's cost depends on where the caret is: on
// the 20 MB page laid out, at its first, middle and last text lines, the
// lookup alone, a whole key press, and a count of the lines from the top
// for comparison.

#include "bench/figures.h"
#include "bench/measure.h"
#include "bench/pages.h"
#include "bench/program.h"

#include "app/mainwindow.h"
#include "editor/displaylines.h"
#include "editor/editorpane.h"

#include <QTextBlock>
#include <QTextLayout>

#include <cstdio>

namespace bench {

namespace {

// The lines above the block, added up block by block from the counts the
// document keeps: the least a count from the top can cost.
int countFromTop(QTextDocument *doc, const QTextBlock &target)
{
    int lines = 0;
    for (QTextBlock b = doc->begin(); b.isValid() && b != target; b = b.next())
        lines += b.lineCount();
    return lines;
}

} // namespace

void caretCost(const Workspace &ws, QPlainTextEdit *bare)
{
    showInProgram(ws.pagePath);
    EditorPane *pane = mainWindow()->RichEdit1;
    DisplayLines *lines = programLines();
    QTextDocument *doc = pane->document();
    bare->setPlainText(ws.text);
    for (int line : {0, kBigPageLines / 2, kBigPageLines - 1}) {
        const QTextBlock block = doc->findBlockByNumber(line);
        const int position = block.position() + 5;
        QList<double> lookups, walks;
        for (int i = 0; i < 201; ++i) {
            lookups << timeMs([&] { lines->lineAndColumn(position); }) * 1000;
            if (i % 20 == 0)
                walks << timeMs([&] { countFromTop(doc, block); });
        }
        placeCaret(pane, position);
        placeCaret(bare, position);
        const Medians keys = timePair(41, alternateKeys(pane, Qt::Key_Left, Qt::Key_Right),
                                      alternateKeys(bare, Qt::Key_Left, Qt::Key_Right));
        std::printf("caret_cost line=%d lookup=%.2f us  key_press=%.3f ms (bare pane %.3f ms)  "
                    "count_from_top=%.2f ms  panel \"%s\"\n",
                    line, median(lookups), keys.program, keys.floor, median(walks),
                    qPrintable(mainWindow()->panelText(2)));
    }
}

} // namespace bench
