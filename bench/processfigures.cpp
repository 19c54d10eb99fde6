// The figures that need a fresh process each time: start-up, from the
// application object on, and peak memory. The bench runs itself again
// with --child and reads one number from the child's output.

#include "bench/figures.h"
#include "bench/measure.h"
#include "bench/pages.h"
#include "bench/program.h"

#include "app/mainwindow.h"
#include "editor/editorpane.h"
#include "app/startup.h"
#include "platform/cp1251.h"
#include "platform/datapaths.h"
#include "platform/shellopen.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>

#include <cstdio>

namespace bench {

namespace {

QList<double> childNumbers(const Workspace &ws, const QStringList &arguments)
{
    // The full path matters, as the child is started with the run's folder as its working
    // directory.
    return numbersOf(ws, QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + arguments);
}

// Runs this program as a child in the run's folder; its one number.
double child(const Workspace &ws, const QStringList &arguments)
{
    // A child that failed gives an empty list, which reads here as 0.
    return childNumbers(ws, arguments).value(0);
}

Medians children(const Workspace &ws, int rounds, const QStringList &program, const QStringList &floor)
{
    QList<double> p, f;
    for (int i = 0; i < rounds; ++i) {
        // The two sides take turns, so that a change in the machine's load during the rounds falls
        // on both medians.
        p << child(ws, program);
        f << child(ws, floor);
    }
    return {median(p), median(f)};
}

QString sizeArgument()
{
    // The main window must exist in this process: its size goes to the bare child, which has none
    // of the program's windows to measure.
    return QStringLiteral("%1x%2").arg(mainWindow()->width()).arg(mainWindow()->height());
}

QString paneSizeArgument()
{
    return QStringLiteral("%1x%2").arg(mainWindow()->RichEdit1->width()).arg(mainWindow()->RichEdit1->height());
}

QSize parseSize(const QString &text)
{
    // "800x600" gives 800 by 600. A part that is missing or no number reads as 0.
    const QStringList parts = text.split(u'x');
    return QSize(parts.value(0).toInt(), parts.value(1).toInt());
}

// Processes events until the widget has been painted once.
void waitUntilPainted(QWidget *widget)
{
    struct Watch : QObject {
        bool painted = false;
        bool eventFilter(QObject *, QEvent *event) override
        {
            // Once set, the flag stays set through later events. Returning false lets the paint go
            // on to the widget, so it has been handled by the time the loop looks at the flag.
            painted = painted || event->type() == QEvent::Paint;
            return false;
        }
    } watch;
    widget->installEventFilter(&watch);
    // There is no time limit, and a paint from before the call does not count: the widget must be
    // shown with a paint still to come. Callers pass the viewport, where a text pane does its
    // painting.
    while (!watch.painted)
        QCoreApplication::processEvents();
    widget->removeEventFilter(&watch);
}

int startupChild(bool program, const QString &size, int argc, char **argv)
{
    // The clock starts before the application object, so making that counts on both sides. Each
    // side prints before its window is destroyed, so closing down does not count.
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    if (program) {
        // What the program's start does, up to the first paint of its pane.
        startup::prepare();
        MainWindow window(datapaths::current(), shellopen::open);
        window.show();
        window.offerRecovery();
        waitUntilPainted(window.RichEdit1->viewport());
        std::printf("%f\n", double(clock.nsecsElapsed()) / 1e6);
        return 0;
    }
    QMainWindow window;
    // The window owns the pane and deletes it, so the pane is on the heap with no delete here.
    auto *pane = new QPlainTextEdit(&window);
    window.setCentralWidget(pane);
    window.resize(parseSize(size));
    window.show();
    waitUntilPainted(pane->viewport());
    std::printf("%f\n", double(clock.nsecsElapsed()) / 1e6);
    return 0;
}

int rssChild(bool program, const QString &path, const QString &size, int argc, char **argv)
{
    QApplication app(argc, argv);
    if (program) {
        startProgram();
        openInProgram(path);
        waitUntilPainted(mainWindow()->RichEdit1->viewport());
        // The peak is read after the idle layout, so that memory taken by that work counts as
        // well.
        waitForIdleLayout();
    } else {
        QPlainTextEdit pane;
        pane.setLineWrapMode(QPlainTextEdit::WidgetWidth);
        pane.resize(parseSize(size));
        pane.show();
        {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            // The file's bytes and the decoded text are temporaries, gone once this statement
            // ends, but the peak keeps what they took.
            pane.setPlainText(cp1251::decodeLines(file.readAll()));
        }
        waitUntilPainted(pane.viewport());
        std::printf("%f\n", peakRssMb());
        return 0;
    }
    std::printf("%f\n", peakRssMb());
    stopProgram();
    return 0;
}

// The pane's open of the page at path in a fresh process: the program's
// Open, from the command to the page on show, and its longest stall, peak
// memory and memory with the New page before it; or the bare pane's
// setPlainText of the same text, read and decoded before the clock starts.
int openBigChild(bool program, const QString &path, const QString &size, int argc, char **argv)
{
    QApplication app(argc, argv);
    if (!program) {
        QPlainTextEdit pane;
        pane.setLineWrapMode(QPlainTextEdit::WidgetWidth);
        pane.resize(parseSize(size));
        pane.show();
        // The first paint is over before the clock starts, so showing the empty pane is not part
        // of the time.
        waitUntilPainted(pane.viewport());
        QString text;
        {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            text = cp1251::decodeLines(file.readAll());
        }
        const double ms = timeMs([&] {
            pane.setPlainText(text);
            showNow();
        });
        std::printf("%f\n", ms);
        return 0;
    }
    startProgram();
    waitUntilPainted(mainWindow()->RichEdit1->viewport());
    // Taken before the Open, so that the parent can subtract it from the peak and keep only what
    // the Open added.
    const double before = residentMb();
    StallProbe probe;
    probe.start();
    const double ms = timeMs([&] {
        openInProgram(path);
        showNow();
    });
    const double stall = probe.longestMs();
    const bool opened = mainWindow()->currentFileName() == path;
    // The fourth number is also the sign of success: resident memory cannot be negative, so -1
    // says that another page, or none, is on show.
    std::printf("%f %f %f %f\n", ms, stall, peakRssMb(), opened ? before : -1);
    stopProgram();
    return 0;
}

} // namespace

QList<double> numbersOf(const Workspace &ws, const QString &program, const QStringList &arguments,
                        const QStringList &environment)
{
    QProcess process;
    process.setWorkingDirectory(ws.folder);
    // The child's messages go straight to the bench's error output, which leaves only numbers on
    // the output parsed below.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    // Pairs are NAME=value, split at the first equals sign only: A=b=c sets A to b=c. They replace
    // inherited variables of the same name.
    for (const QString &pair : environment)
        variables.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    process.setProcessEnvironment(variables);
    process.start(program, arguments);
    // Ten minutes at most. A child that does not start, runs over or exits with another status
    // than 0 gives an empty list, so callers check the size or read with value(). A child still
    // running is killed when process goes out of scope.
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        return {};
    QList<double> numbers;
    // simplified() turns the line end and runs of blanks into single blanks and trims the ends, so
    // "12.5 80\n" gives two numbers. A word that is no number becomes 0.
    for (const QByteArray &word : process.readAllStandardOutput().simplified().split(' '))
        numbers << word.toDouble();
    return numbers;
}

void openBigFigure(const Workspace &ws)
{
    // Ten times the 20 MB page: 2,000,000 lines.
    const QString path = QDir(ws.folder).filePath(QStringLiteral("page-200mb.html"));
    if (!writeFile(path, ws.page.repeated(10)))
        return;
    // Ten copies at two bytes a UTF-16 unit: a text of 20,000,000 units comes to about 381 MB.
    const double textMb = double(ws.text.size() + 1) * 10 * 2 / (1024 * 1024);
    QList<double> times, floors, stalls, peaks;
    bool opened = true;
    for (int i = 0; i < 3; ++i) {
        const QList<double> p = childNumbers(ws, {QStringLiteral("open-big-program"), path});
        // One failed round marks the whole figure. The size is tested first, as p[3] on a shorter
        // list would be out of range.
        opened = opened && p.size() == 4 && p[3] >= 0;
        times << p.value(0);
        stalls << p.value(1);
        peaks << p.value(2) - p.value(3);
        floors << child(ws, {QStringLiteral("open-big-bare"), path, paneSizeArgument()});
    }
    // Each child has ended by now, so none still needs the page.
    QFile::remove(path);
    const Medians m{median(times), median(floors)};
    const QString failed = opened ? QString() : QStringLiteral("; the page did not open");
    report(QStringLiteral("open_200mb"), m.program / m.floor, QStringLiteral("1.5"),
           both(m, QStringLiteral("ms")) + failed);
    // The median stall is set against 100 ms: 80 ms reads as 0.8.
    const double stall = median(stalls);
    report(QStringLiteral("open_200mb_stall"), stall / 100, QStringLiteral("1.0"),
           QStringLiteral("longest stall %1 ms while the page opened").arg(stall, 0, 'f', 1) + failed);
    const double peak = median(peaks);
    // A peak of 800 MB over the New page with 400 MB of text reads as 2.0.
    report(QStringLiteral("open_200mb_memory"), peak / textMb, QStringLiteral("3.0"),
           QStringLiteral("peak %1 MB over the New page's size, text %2 MB in UTF-16")
                   .arg(peak, 0, 'f', 0)
                   .arg(textMb, 0, 'f', 0)
               + failed);
}

void startupFigure(const Workspace &ws)
{
    // The bare child puts its pane in a main window, so it gets the whole window's size.
    const Medians m = children(ws, 9, {QStringLiteral("startup-program")},
                               {QStringLiteral("startup-bare"), sizeArgument()});
    report(QStringLiteral("startup"), m.program / m.floor, QStringLiteral("2.0"),
           both(m, QStringLiteral("ms")));
}

void rssFigure(const Workspace &ws)
{
    // Here the bare child shows a pane alone, so it gets the pane's size, to wrap lines at the
    // same width.
    const Medians m = children(ws, 3, {QStringLiteral("rss-program"), ws.pagePath},
                               {QStringLiteral("rss-bare"), ws.pagePath, paneSizeArgument()});
    report(QStringLiteral("rss_20mb"), m.program / m.floor, QStringLiteral("1.2"),
           both(m, QStringLiteral("MB")));
}

// --child startup-program | startup-bare WxH | rss-program PATH | rss-bare PATH WxH
//         | open-big-program PATH | open-big-bare PATH WxH
//         | open-memory PATH | open-cancel PATH SEED COUNT
int runChild(int argc, char **argv)
{
    // The caller must have made sure that a mode follows --child. No application object may exist
    // yet: the modes here make their own, and start-up is timed from before it.
    const QString mode = QString::fromLocal8Bit(argv[2]);
    const QString first = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    const QString second = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
    if (mode == u"startup-program" || mode == u"startup-bare")
        return startupChild(mode == u"startup-program", first, argc, argv);
    if (mode == u"rss-program" || mode == u"rss-bare")
        return rssChild(mode == u"rss-program", first, second, argc, argv);
    if (mode == u"open-big-program" || mode == u"open-big-bare")
        return openBigChild(mode == u"open-big-program", first, second, argc, argv);
    if (mode == u"open-memory")
        return openMemoryChild(first, argc, argv);
    // Without COUNT, 10 moments are tried. A seed that is no number becomes 0.
    if (mode == u"open-cancel")
        return openCancelChild(first, second.toUInt(), argc > 5 ? QString::fromLocal8Bit(argv[5]).toInt() : 10, argc, argv);
    // A negative status means that the mode was not taken there, and control goes on to the
    // message below.
    if (const int status = bigPageChild(mode, argc, argv); status >= 0)
        return status;
    std::fprintf(stderr, "unknown child %s\n", argv[2]);
    // Not 0, so numbersOf in the parent gives an empty list.
    return 2;
}

} // namespace bench
