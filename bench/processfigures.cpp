// The figures that need a fresh process each time: start-up, from the
// application object on, and peak memory. The bench runs itself again
// with --child and reads one number from the child's output.

#include "bench/figures.h"
#include "bench/measure.h"
#include "bench/program.h"

#include "app/mainwindow.h"
#include "editor/editorpane.h"
#include "app/startup.h"
#include "platform/cp1251.h"
#include "platform/datapaths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>

#include <cstdio>

namespace bench {

namespace {

// Runs this program as a child in the run's folder; its one number.
double child(const Workspace &ws, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(ws.folder);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(),
                  QStringList{QStringLiteral("--child")} + arguments);
    if (!process.waitForFinished(300000) || process.exitCode() != 0)
        return 0;
    return process.readAllStandardOutput().trimmed().toDouble();
}

Medians children(const Workspace &ws, int rounds, const QStringList &program, const QStringList &floor)
{
    QList<double> p, f;
    for (int i = 0; i < rounds; ++i) {
        p << child(ws, program);
        f << child(ws, floor);
    }
    return {median(p), median(f)};
}

QString sizeArgument()
{
    return QStringLiteral("%1x%2").arg(mainWindow()->width()).arg(mainWindow()->height());
}

QString paneSizeArgument()
{
    return QStringLiteral("%1x%2").arg(mainWindow()->RichEdit1->width()).arg(mainWindow()->RichEdit1->height());
}

QSize parseSize(const QString &text)
{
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
            painted = painted || event->type() == QEvent::Paint;
            return false;
        }
    } watch;
    widget->installEventFilter(&watch);
    while (!watch.painted)
        QCoreApplication::processEvents();
    widget->removeEventFilter(&watch);
}

int startupChild(bool program, const QString &size, int argc, char **argv)
{
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    if (program) {
        // What the program's start does, up to the first paint of its pane.
        startup::prepare();
        MainWindow window(datapaths::current());
        window.show();
        window.offerRecovery();
        waitUntilPainted(window.RichEdit1->viewport());
        std::printf("%f\n", double(clock.nsecsElapsed()) / 1e6);
        return 0;
    }
    QMainWindow window;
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
        waitForIdleLayout();
    } else {
        QPlainTextEdit pane;
        pane.setLineWrapMode(QPlainTextEdit::WidgetWidth);
        pane.resize(parseSize(size));
        pane.show();
        {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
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

} // namespace

void startupFigure(const Workspace &ws)
{
    const Medians m = children(ws, 9, {QStringLiteral("startup-program")},
                               {QStringLiteral("startup-bare"), sizeArgument()});
    report(QStringLiteral("startup"), m.program / m.floor, QStringLiteral("2.0"),
           both(m, QStringLiteral("ms")));
}

void rssFigure(const Workspace &ws)
{
    const Medians m = children(ws, 3, {QStringLiteral("rss-program"), ws.pagePath},
                               {QStringLiteral("rss-bare"), ws.pagePath, paneSizeArgument()});
    report(QStringLiteral("rss_20mb"), m.program / m.floor, QStringLiteral("1.2"),
           both(m, QStringLiteral("MB")));
}

// --child startup-program | startup-bare WxH | rss-program PATH | rss-bare PATH WxH
int runChild(int argc, char **argv)
{
    const QString mode = QString::fromLocal8Bit(argv[2]);
    const QString first = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    const QString second = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
    if (mode == u"startup-program" || mode == u"startup-bare")
        return startupChild(mode == u"startup-program", first, argc, argv);
    if (mode == u"rss-program" || mode == u"rss-bare")
        return rssChild(mode == u"rss-program", first, second, argc, argv);
    std::fprintf(stderr, "unknown child %s\n", argv[2]);
    return 2;
}

} // namespace bench
