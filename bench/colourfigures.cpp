// Colouring: one screenful of dense markup coloured, beside laying those
// blocks out; the idle pass over the whole 20 MB page (the screen taken to
// its end), beside setPlainText of the page.

#include "bench/figures.h"
#include "bench/measure.h"
#include "bench/program.h"

#include "app/mainwindow.h"
#include "editor/editorpane.h"
#include "colouring/pagecolouring.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

namespace bench {

namespace {

// Fifty lines of a page's table: a tag every few characters, attributes,
// references, a comment; each wraps once in the program's pane.
QString denseScreen()
{
    QStringList lines;
    for (int i = 0; i < 50; ++i)
        lines << QStringLiteral("<tr><td class=\"n\" align=right>&nbsp;%1</td><td><a href=\"/news/2004/%1.html\" "
                                "title='Новости'>Новости&nbsp;сайта</a> <!-- %1 --></td></tr>")
                     .arg(i);
    return lines.join(u'\n');
}

} // namespace

void colourScreenFigure(const Workspace &)
{
    const QPlainTextEdit *model = mainWindow()->RichEdit1;
    QPlainTextEdit pane;
    pane.setFont(model->font());
    pane.resize(model->size());
    PageColouring colouring(&pane, [] { return QStringLiteral("screen.html"); });
    QTextDocument *doc = pane.document();
    const QString screen = denseScreen();
    const qreal width = model->viewport()->width() - 2 * doc->documentMargin();
    bool coloured = true;
    int lines = 0;
    // Fresh blocks each round, with neither colours nor lines.
    const Side program{[&] { pane.setPlainText(screen); },
                       [&] { colouring.colourBlocks(doc->firstBlock(), doc->lastBlock()); },
                       [&] {
                           for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next())
                               coloured = coloured && b.layout()->formats().size() > 10;
                       }};
    const Side floor{{}, [&] {
                         lines = 0;
                         for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next()) {
                             QTextLayout layout(b);
                             layout.setTextOption(doc->defaultTextOption());
                             layout.beginLayout();
                             for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
                                 line.setLineWidth(width);
                             layout.endLayout();
                             lines += layout.lineCount();
                         }
                     }};
    const Medians m = timePair(41, program, floor);
    const QString problem = coloured ? QString() : QStringLiteral("; a block was not coloured");
    report(QStringLiteral("colour_screen"), m.program / m.floor, QStringLiteral("0.5"),
           both(m, QStringLiteral("ms"), 3)
               + QStringLiteral("; %1 blocks in %2 displayed lines").arg(doc->blockCount()).arg(lines) + problem);
    report(QStringLiteral("colour_screen_ms"), m.program / 2.0, QStringLiteral("1.0"),
           QStringLiteral("program %1 ms, at most 2 ms").arg(m.program, 0, 'f', 3) + problem);
}

void colourIdleFigure(const Workspace &ws, QPlainTextEdit *bare)
{
    QList<double> colouring, lines, stalls, floors;
    // The pass reads only as far as the screen: the scroll bar dragged to
    // the end as the page comes on show has it read the whole page.
    const auto toTheEnd = [] {
        QScrollBar *bar = mainWindow()->RichEdit1->verticalScrollBar();
        bar->setValue(bar->maximum());
    };
    for (int i = 0; i < 3; ++i) {
        const IdleAfterOpen run = idleAfterOpen(ws, toTheEnd);
        colouring << run.colouringDone;
        lines << run.linesDone;
        stalls << run.longestStall;
        // Beside filling a bare pane with the page, the floor of open_20mb:
        // the line count, once its floor, is made while the page goes in.
        bare->setPlainText(QStringLiteral("<html>"));
        showNow();
        floors << timeMs([&] {
            bare->setPlainText(ws.text);
            showNow();
        });
    }
    // Every block's end state was read by the end.
    const QTextDocument *doc = mainWindow()->RichEdit1->document();
    const bool read = doc->lastBlock().userState() >= 0 && doc->findBlockByNumber(doc->blockCount() / 2).userState() >= 0;
    const Medians m{median(colouring), median(floors)};
    report(QStringLiteral("colour_idle_20mb"), m.program / m.floor, QStringLiteral("2.0"),
           QStringLiteral("colouring's states done in %1 s, line count in %2 s, setPlainText %3 s")
                   .arg(m.program / 1000, 0, 'f', 2)
                   .arg(median(lines) / 1000, 0, 'f', 2)
                   .arg(m.floor / 1000, 0, 'f', 2)
               + (read ? QString() : QStringLiteral("; blocks left unread")));
    report(QStringLiteral("colour_idle_stall"), median(stalls) / 50, QStringLiteral("1.0"),
           QStringLiteral("longest stall %1 ms until both were done").arg(median(stalls), 0, 'f', 1));
}

} // namespace bench
