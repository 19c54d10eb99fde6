// The rows a long line's joins end early on screen (see cutrows.h), in the
// program's window 1,000 px wide: the bench's minified page, a minified
// style sheet and script of its own, and the frameworks Debian ships where
// they are installed (libjs-bootstrap5, libjs-jquery).

#include "bench/cutrows.h"
#include "bench/figures.h"
#include "bench/measure.h"
#include "bench/pages.h"
#include "bench/program.h"

#include "app/mainwindow.h"
#include "editor/editorpane.h"

#include <QDir>
#include <QFileInfo>

namespace bench {

void cutRowsFigure(const Workspace &ws)
{
    MainWindow *window = mainWindow();
    const QSize size = window->size();
    window->resize(1000, size.height());
    showNow();
    const QString styleSheet = QDir(ws.folder).filePath(QStringLiteral("minified.css"));
    const QString script = QDir(ws.folder).filePath(QStringLiteral("minified.js"));
    writeFile(styleSheet, minifiedStyleSheet(200'000).toUtf8());
    writeFile(script, minifiedScript(90'000).toUtf8());
    QStringList pages{ws.longLinePath, styleSheet, script};
    for (const QString &installed : {QStringLiteral("/usr/share/javascript/bootstrap5/css/bootstrap.min.css"),
                                     QStringLiteral("/usr/share/javascript/jquery/jquery.min.js")}) {
        if (QFileInfo(installed).isFile())
            pages << installed;
    }
    RowCuts all;
    QStringList details;
    for (const QString &page : std::as_const(pages)) {
        showInProgram(page);
        const RowCuts cuts = rowCuts(*window->RichEdit1);
        all += cuts;
        details << QFileInfo(page).fileName() + QStringLiteral(": ") + describe(cuts);
    }
    window->resize(size);
    showNow();
    const QString where = details.join(QStringLiteral("; "));
    report(QStringLiteral("cut_rows"), double(all.earlyEnds.size()), QStringLiteral("0"), where);
    report(QStringLiteral("cut_rows_in_words"), double(all.insideWords), QStringLiteral("0"),
           QStringLiteral("of %1 rows the joins end early or late").arg(all.earlyEnds.size() + all.laterEnds.size()));
}

} // namespace bench
