// The benchmarks: each figure of the program beside its floor, measured in
// the same run. Prints one line per figure and exits 0 whatever they say.
//
//   tarm_bench                   every figure
//   tarm_bench --only a,b        the named figures (open_20mb, save_20mb,
//                                preview_20mb, codec, utf8, koi8r, caret_text_end, insert_20mb,
//                                startup, rss_20mb, open_200mb, open_memory_shapes,
//                                open_cancel, long_line_key,
//                                long_line_20mb, cut_rows, max_stall,
//                                colour_screen, colour_idle_20mb,
//                                close_tag_20mb, pair_20mb,
//                                journal_20mb, max_stall_journal, find_20mb,
//                                replace_all_20mb, find_typing_stall,
//                                line_numbers, open_20mb_idle,
//                                replace_all_20mb_idle, live_update_20mb,
//                                live_typing_stall, check_20mb,
//                                resize_200mb, swap_200mb_stall,
//                                open_20mb_accessible)
//                                or by a figure of a group: decode_cp1251,
//                                detect_20mb, open_20mb_koi8r and so on
//   tarm_bench --caret-cost      the caret position text's cost by line
//
// Without a display it runs on Qt's offscreen platform.

#include "bench/figures.h"
#include "bench/pages.h"
#include "bench/program.h"

#include "platform/cp1251.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <functional>

using namespace bench;

namespace {

bool prepare(Workspace &ws)
{
    ws.page = bigPage();
    ws.pagePath = QDir(ws.folder).filePath(QStringLiteral("page.html"));
    ws.text = cp1251::decodeLines(ws.page);
    ws.utf8Page = QString(ws.text).replace(u'\n', QStringLiteral("\r\n")).toUtf8() + "\r\n";
    ws.utf8Path = QDir(ws.folder).filePath(QStringLiteral("page-utf8.html"));
    ws.longLine = longLinePage();
    ws.longLinePath = QDir(ws.folder).filePath(QStringLiteral("minified.html"));
    ws.longLine20mb = longLinePage(20'000'000);
    ws.longLine20mbPath = QDir(ws.folder).filePath(QStringLiteral("minified-20mb.html"));
    // The program's state folder (records of unfinished saves) in the run's
    // folder too, for the program and the children it starts.
    qputenv("XDG_STATE_HOME", QFile::encodeName(QDir(ws.folder).filePath(QStringLiteral("state"))));
    // And its settings: the user's switches (line numbers, closing tags)
    // stay at their defaults whatever this machine's user last chose.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(QDir(ws.folder).filePath(QStringLiteral("config"))));
    return writeFile(ws.pagePath, ws.page) && writeFile(ws.utf8Path, ws.utf8Page)
        && writeFile(ws.longLinePath, ws.longLine) && writeFile(ws.longLine20mbPath, ws.longLine20mb);
}

void runFigures(const Workspace &ws, QPlainTextEdit *bare, const QStringList &only)
{
    const std::pair<const char *, std::function<void()>> figures[] = {
        {"open_20mb", [&] { openFigure(ws, bare); }},
        {"save_20mb", [&] { saveFigure(ws); }},
        {"preview_20mb", [&] { previewFigure(ws); }},
        {"codec", [&] { codecFigures(ws); }},
        {"utf8", [&] { utf8Figures(ws, bare); }},
        {"koi8r", [&] { koi8rFigures(ws, bare); }},
        {"caret_text_end", [&] { caretFigure(ws, bare); }},
        {"insert_20mb", [&] { insertFigure(ws, bare); }},
        {"startup", [&] { startupFigure(ws); }},
        {"rss_20mb", [&] { rssFigure(ws); }},
        {"open_200mb", [&] { openBigFigure(ws); }},
        {"open_memory_shapes", [&] { openMemoryFigure(ws); }},
        {"open_cancel", [&] { openCancelFigure(ws); }},
        {"long_line_key", [&] { longLineFigure(ws, bare); }},
        {"long_line_20mb", [&] { longLine20mbFigure(ws); }},
        {"cut_rows", [&] { cutRowsFigure(ws); }},
        {"max_stall", [&] { maxStallFigure(ws); }},
        {"colour_screen", [&] { colourScreenFigure(ws); }},
        {"colour_idle_20mb", [&] { colourIdleFigure(ws, bare); }},
        {"close_tag_20mb", [&] { closeTagFigure(ws); }},
        {"pair_20mb", [&] { pairFigure(ws); }},
        {"journal_20mb", [&] { journalFigure(ws); }},
        {"max_stall_journal", [&] { journalStallFigure(ws); }},
        {"find_20mb", [&] { findFigure(ws); }},
        {"replace_all_20mb", [&] { replaceAllFigure(ws, bare); }},
        {"find_typing_stall", [&] { findTypingStallFigure(ws); }},
        {"line_numbers", [&] { lineNumberFigures(ws); }},
        {"open_20mb_idle", [&] { openIdleFigure(ws, bare); }},
        {"replace_all_20mb_idle", [&] { replaceAllIdleFigure(ws, bare); }},
        {"live_update_20mb", [&] { liveUpdateFigure(ws); }},
        {"live_typing_stall", [&] { liveTypingStallFigure(ws); }},
        {"check_20mb", [&] { checkFigure(ws); }},
        {"resize_200mb", [&] { resizeBigFigure(ws); }},
        {"swap_200mb_stall", [&] { swapBigFigure(ws); }},
        {"open_20mb_accessible", [&] { openAccessibleFigure(ws); }},
    };
    // The groups' figures, asked for by name, run their group: a name
    // that selects nothing would print nothing.
    const std::pair<const char *, const char *> members[] = {
        {"decode_cp1251", "codec"},   {"encode_cp1251", "codec"},    {"open_20mb_utf8", "utf8"},
        {"detect_20mb", "utf8"},      {"save_20mb_utf8", "utf8"},    {"open_20mb_koi8r", "koi8r"},
        {"detect_20mb_koi8r", "koi8r"}, {"decode_koi8r", "koi8r"},   {"encode_koi8r", "koi8r"},
        {"cut_rows_in_words", "cut_rows"},
        {"resize_200mb_memory", "resize_200mb"},
    };
    QStringList selected = only;
    for (const auto &[member, group] : members) {
        if (only.contains(QLatin1String(member)))
            selected << QLatin1String(group);
    }
    for (const QString &asked : std::as_const(selected)) {
        const bool known = std::any_of(std::begin(figures), std::end(figures),
                                       [&](const auto &figure) { return asked == QLatin1String(figure.first); });
        const bool member = std::any_of(std::begin(members), std::end(members),
                                        [&](const auto &m) { return asked == QLatin1String(m.first); });
        if (!known && !member)
            std::fprintf(stderr, "no figure is called %s\n", qPrintable(asked));
    }
    for (const auto &[name, run] : figures) {
        if (only.isEmpty() || selected.contains(QLatin1String(name)))
            run();
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 2 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);

    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList arguments = QCoreApplication::arguments();
    const bool caretCostOnly = arguments.contains(QStringLiteral("--caret-cost"));
    const qsizetype onlyAt = arguments.indexOf(QStringLiteral("--only"));
    const QStringList only = onlyAt > 0 ? arguments.value(onlyAt + 1).split(u',') : QStringList();

    // The run's folder is the program's data directory, and holds the
    // pages and every file written.
    QTemporaryDir temp;
    const QString previous = QDir::currentPath();
    Workspace ws;
    ws.folder = temp.path();
    if (!temp.isValid() || !QDir::setCurrent(ws.folder) || !prepare(ws)) {
        std::fprintf(stderr, "cannot make the run's folder\n");
        return 0;
    }

    startProgram();
    {
        const std::unique_ptr<QPlainTextEdit> bare = barePane();
        if (caretCostOnly)
            caretCost(ws, bare.get());
        else
            runFigures(ws, bare.get(), only);
    }
    stopProgram();
    QDir::setCurrent(previous);
    return 0;
}
