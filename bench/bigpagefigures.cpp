// The 200 MB page in fresh processes: a change of the pane's width, and
// the page replaced by another; and Open of the 20 MB page with a screen
// reader's bus running, beside the same Open without it.

#include "bench/figures.h"
#include "bench/measure.h"
#include "bench/pages.h"
#include "bench/program.h"

#include "app/mainwindow.h"
#include "editor/displaylines.h"
#include "editor/editorpane.h"

#include <QAccessible>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cstdio>

namespace bench {

namespace {

// Ten times the 20 MB page: 2,000,000 lines.
QString writeBigPage(const Workspace &ws)
{
    const QString path = QDir(ws.folder).filePath(QStringLiteral("page-200mb.html"));
    return writeFile(path, ws.page.repeated(10)) ? path : QString();
}

QStringList childArguments(const QStringList &arguments)
{
    return QStringList{QCoreApplication::applicationFilePath(), QStringLiteral("--child")} + arguments;
}

// Processes events until `done`, with the probe's timer turning.
void runUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void runFor(int milliseconds)
{
    const QDeadlineTimer until(milliseconds);
    runUntil([&] { return until.hasExpired(); });
}

// The program with the page at path open and every count done; the
// window's width less 160 px; the longest stall until the count is done
// again at the new width, and resident memory before and after.
int resizeChild(const QString &path, int argc, char **argv)
{
    QApplication app(argc, argv);
    startProgram();
    openInProgram(path);
    waitForIdleLayout();
    runFor(200);
    QWidget *viewport = mainWindow()->RichEdit1->viewport();
    const int width = viewport->width();
    const double before = residentMb();
    StallProbe probe;
    probe.start();
    runFor(20);
    mainWindow()->resize(mainWindow()->width() - 160, mainWindow()->height());
    runUntil([&] { return viewport->width() != width && programLines()->isComplete(); });
    runFor(200);
    const double stall = probe.longestMs();
    const double after = residentMb();
    const bool exact = lineCountsExact() && mainWindow()->currentFileName() == path;
    std::printf("%f %f %f %d\n", stall, before, after, exact ? 1 : 0);
    stopProgram();
    return 0;
}

// The program with the page at path open; the longest stall of New, and
// of Open of the small page at `other` after the page opened again.
int swapChild(const QString &path, const QString &other, int argc, char **argv)
{
    QApplication app(argc, argv);
    startProgram();
    const auto stallOf = [](const std::function<void()> &replace) {
        waitForIdleLayout();
        runFor(200);
        StallProbe probe;
        probe.start();
        runFor(20);
        replace();
        waitForIdleLayout();
        runFor(300);
        return probe.longestMs();
    };
    openInProgram(path);
    const double onNew = stallOf([] { newPageInProgram(); });
    const bool wasNew = mainWindow()->currentFileName().isEmpty();
    openInProgram(path);
    const double onOpen = stallOf([&] { openInProgram(other); });
    const bool opened = wasNew && mainWindow()->currentFileName() == other;
    std::printf("%f %f %d\n", onNew, onOpen, opened ? 1 : 0);
    stopProgram();
    return 0;
}

// Open of the page at path until nothing is left to do, the median of
// five; with `accessible`, once the screen reader's bridge is on.
int openIdleChild(const QString &path, bool accessible, int argc, char **argv)
{
    QApplication app(argc, argv);
    startProgram();
    if (accessible) {
        const QDeadlineTimer until(30000);
        runUntil([&] { return QAccessible::isActive() || until.hasExpired(); });
        if (!QAccessible::isActive()) {
            std::fprintf(stderr, "the screen reader's bridge never came on\n");
            return 1;
        }
    }
    QList<double> times;
    for (int i = 0; i < 5; ++i) {
        newPageInProgram();
        waitForIdleLayout();
        times << timeMs([&] {
            openInProgram(path);
            waitForIdleLayout();
        });
    }
    const bool opened = mainWindow()->currentFileName() == path;
    std::printf("%f %d\n", median(times), opened ? 1 : 0);
    stopProgram();
    return 0;
}

// A session bus, a window system and the screen reader's bus of its own
// for the child: the bridge of the toolkit needs all three.
QList<double> runWithBridge(const Workspace &ws, const QStringList &arguments, bool accessible)
{
    const QString launcher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
    if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).isEmpty() || !QFile::exists(launcher)) {
        std::fprintf(stderr, "open_20mb_accessible needs xvfb-run, dbus-run-session and at-spi2-core\n");
        return {};
    }
    // The launcher registers the bus, the reader asks for the events and
    // says when it listens; then the child, which waits for the bridge to
    // come on. Without the reader the bridge sends nothing.
    const QString ready = QDir(ws.folder).filePath(QStringLiteral("reader-ready"));
    QFile::remove(ready);
    const QString reader = accessible ? QStringLiteral("\"$1\" --child screen-reader '%1' >&2 & reader=$!; n=0; "
                                                       "while [ ! -e '%1' ] && [ $n -lt 300 ]; do sleep 0.1; "
                                                       "n=$((n + 1)); done; ")
                                            .arg(ready)
                                      : QString();
    // What the buses and the registry print goes with the errors: the
    // child's one line is the figure's.
    const QString script = QStringLiteral("%1 --launch-immediately >&2 & launcher=$!; %2\"$@\"; status=$?; "
                                          "kill $launcher ${reader:-}; exit $status")
                               .arg(launcher, reader);
    QStringList environment = {QStringLiteral("QT_QPA_PLATFORM=xcb")};
    if (accessible)
        environment << QStringLiteral("QT_ACCESSIBILITY=1") << QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");
    else
        environment << QStringLiteral("NO_AT_BRIDGE=1");
    return numbersOf(ws, QStringLiteral("xvfb-run"),
               QStringList{QStringLiteral("-a"), QStringLiteral("dbus-run-session"), QStringLiteral("--"),
                           QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh")}
                   + childArguments(arguments),
               environment);
}

} // namespace

void resizeBigFigure(const Workspace &ws)
{
    const QString path = writeBigPage(ws);
    if (path.isEmpty())
        return;
    QList<double> stalls, growths, befores, afters;
    bool exact = true;
    for (int i = 0; i < 3; ++i) {
        const QList<double> p = numbersOf(ws, QCoreApplication::applicationFilePath(),
                                    {QStringLiteral("--child"), QStringLiteral("resize-200mb"), path});
        exact = exact && p.size() == 4 && p[3] == 1;
        stalls << p.value(0);
        growths << (p.value(1) > 0 ? p.value(2) / p.value(1) : 0);
        befores << p.value(1);
        afters << p.value(2);
    }
    QFile::remove(path);
    const QString failed = exact ? QString() : QStringLiteral("; a block's count differs from its layout");
    const double stall = median(stalls);
    report(QStringLiteral("resize_200mb"), stall / 100, QStringLiteral("1.0"),
           QStringLiteral("longest stall %1 ms from the width change to the count done again").arg(stall, 0, 'f', 1)
               + failed);
    report(QStringLiteral("resize_200mb_memory"), median(growths), QStringLiteral("1.1"),
           QStringLiteral("resident %1 MB after the width change, %2 MB before")
                   .arg(median(afters), 0, 'f', 0)
                   .arg(median(befores), 0, 'f', 0)
               + failed);
}

void swapBigFigure(const Workspace &ws)
{
    const QString path = writeBigPage(ws);
    if (path.isEmpty())
        return;
    const QString small = QDir(ws.folder).filePath(QStringLiteral("small.html"));
    if (!writeFile(small, "<html>\r\n<body>\r\n</body>\r\n</html>\r\n"))
        return;
    QList<double> onNew, onOpen;
    bool replaced = true;
    for (int i = 0; i < 3; ++i) {
        const QList<double> p = numbersOf(ws, QCoreApplication::applicationFilePath(),
                                    {QStringLiteral("--child"), QStringLiteral("swap-200mb"), path, small});
        replaced = replaced && p.size() == 3 && p[2] == 1;
        onNew << p.value(0);
        onOpen << p.value(1);
    }
    QFile::remove(path);
    const double stall = std::max(median(onNew), median(onOpen));
    report(QStringLiteral("swap_200mb_stall"), stall / 50, QStringLiteral("1.0"),
           QStringLiteral("longest stall: New %1 ms, Open of another page %2 ms")
                   .arg(median(onNew), 0, 'f', 1)
                   .arg(median(onOpen), 0, 'f', 1)
               + (replaced ? QString() : QStringLiteral("; the page was not replaced")));
}

void openAccessibleFigure(const Workspace &ws)
{
    QList<double> with, without;
    bool opened = true;
    for (int i = 0; i < 2; ++i) {
        const QList<double> a = runWithBridge(ws, {QStringLiteral("open-idle-accessible"), ws.pagePath}, true);
        const QList<double> b = runWithBridge(ws, {QStringLiteral("open-idle-plain"), ws.pagePath}, false);
        opened = opened && a.size() == 2 && a[1] == 1 && b.size() == 2 && b[1] == 1;
        with << a.value(0);
        without << b.value(0);
    }
    const Medians m{median(with), median(without)};
    report(QStringLiteral("open_20mb_accessible"), m.floor > 0 ? m.program / m.floor : 0, QStringLiteral("1.2"),
           QStringLiteral("open until idle with a screen reader's bus %1 ms, without %2 ms")
                   .arg(m.program, 0, 'f', 1)
                   .arg(m.floor, 0, 'f', 1)
               + (opened ? QString() : QStringLiteral("; the page did not open")));
}

int bigPageChild(const QString &mode, int argc, char **argv)
{
    const QString first = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    const QString second = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
    if (mode == u"resize-200mb")
        return resizeChild(first, argc, argv);
    if (mode == u"swap-200mb")
        return swapChild(first, second, argc, argv);
    if (mode == u"screen-reader")
        return screenReaderChild(first, argc, argv);
    if (mode == u"open-idle-accessible" || mode == u"open-idle-plain")
        return openIdleChild(first, mode == u"open-idle-accessible", argc, argv);
    return -1;
}

} // namespace bench
