// Open's memory by the shape of the page, beside the estimate the program
// refuses pages by, and Cancel of a big Open at random moments: how soon
// the load stops and how much memory it leaves. Each runs in a fresh
// process (see processfigures.cpp), whose peak is its own.

#include "bench/figures.h"
#include "bench/measure.h"
#include "bench/pages.h"
#include "bench/program.h"

#include "app/mainwindow.h"
#include "app/pageopening.h"
#include "editor/editorpane.h"
#include "editor/pageloader.h"
#include "editor/pagememory.h"
#include "platform/textfile.h"
#include "ui/modal.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QStringEncoder>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace bench {

namespace {

// A page of `size` bytes of the shape: `unit` repeated (after a mark or a
// declaration), or a sparse file of NUL bytes when there is no unit.
struct PageShape {
    const char *name;
    QByteArray mark;
    QByteArray unit;
};

QList<PageShape> shapes(const Workspace &ws)
{
    QString crlf = ws.text;
    crlf.replace(u'\n', QStringLiteral("\r\n"));
    QByteArray le(reinterpret_cast<const char *>(crlf.utf16()), crlf.size() * 2);
    QByteArray be = le;
    for (qsizetype i = 0; i + 1 < be.size(); i += 2)
        std::swap(be[i], be[i + 1]);
    // The encodings ICU decodes: their pages declare them.
    const auto declared = [](const char *label) {
        return QByteArray("<meta charset=\"") + label + "\">\r\n";
    };
    const auto in = [](const char *label, const QString &text) {
        QStringEncoder encoder(label);
        return QByteArray(encoder.encode(text));
    };
    const QString russianLine = QStringLiteral("<a href=\"#p\">ссылка</a><span class=\"c\">русский текст</span>");
    const QString russianItems = QStringLiteral("<li>пункт</li>\r\n");
    // Mostly text of two bytes a character, as Japanese pages are.
    const QString japaneseLine = QStringLiteral("<span class=\"c\">日本語の文章は漢字と仮名で書かれ、句読点も全角である。</span>");
    const QString japaneseItems = QStringLiteral("<li>日本語の項目</li>\r\n");
    return {
        {"one-line", {}, QByteArray("<a href=\"#p\">link</a><span class=\"c\">text</span>")},
        {"short-lines", {}, QByteArray("<li>item</li>\r\n")},
        {"nul", {}, {}},
        {"windows-1251", {}, ws.page},
        {"utf-8", {}, ws.utf8Page},
        {"utf-16le", QByteArray("\xFF\xFE", 2), le},
        {"utf-16be", QByteArray("\xFE\xFF", 2), be},
        {"koi8-r-one-line", declared("koi8-r"), in("KOI8-R", russianLine)},
        {"koi8-r-short-lines", declared("koi8-r"), in("KOI8-R", russianItems)},
        {"shift_jis-one-line", declared("shift_jis"), in("Shift_JIS", japaneseLine)},
        {"shift_jis-short-lines", declared("shift_jis"), in("Shift_JIS", japaneseItems)},
        {"iso-2022-jp-short-lines", declared("iso-2022-jp"), in("ISO-2022-JP", japaneseItems)},
    };
}

bool writeShape(const QString &path, const PageShape &shape, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (shape.unit.isEmpty())
        return file.resize(size);
    file.write(shape.mark);
    const QByteArray chunk = shape.unit.repeated(std::max<qsizetype>(1, (16 << 20) / shape.unit.size()));
    while (file.size() + chunk.size() <= size)
        file.write(chunk);
    for (qsizetype left = size - file.size(); left >= shape.unit.size(); left -= shape.unit.size())
        file.write(shape.unit);
    return file.error() == QFileDevice::NoError;
}

// What the program estimates for the file, in MB.
double estimateMb(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    const textcodec::Detected detected = textcodec::detect(bytes, false);
    return double(pagememory::peakBytes(pagememory::shapeOf(bytes, detected))) / (1 << 20);
}

QList<double> childNumbers(const Workspace &ws, const QStringList &arguments)
{
    return numbersOf(ws, QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + arguments);
}

// A cancelled loader goes once its thread has ended, deleted later: from
// the event loop the program runs, which the bench's loops stand in for.
bool loaderRunning()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return !QCoreApplication::instance()->findChildren<PageLoader *>().isEmpty();
}


} // namespace

void openMemoryFigure(const Workspace &ws)
{
    const qint64 available = textfile::availableMemory();
    // TARM_BENCH_SHAPES=koi8-r-one-line,nul measures only those.
    const QStringList only = qEnvironmentVariable("TARM_BENCH_SHAPES").split(u',', Qt::SkipEmptyParts);
    for (const PageShape &shape : shapes(ws)) {
        if (!only.isEmpty() && !only.contains(QLatin1String(shape.name)))
            continue;
        for (const qint64 mb : {64, 256, 1024}) {
            const QString name = QStringLiteral("open_memory_shapes/%1-%2mb").arg(QLatin1String(shape.name)).arg(mb);
            const QString path = QDir(ws.folder).filePath(QStringLiteral("shape.html"));
            // Room for the page three times over, the machine being shared:
            // told first by the least any page of the size takes, before
            // the file is written or read to be estimated, then by the
            // estimate itself.
            const double least = double(mb) * pagememory::kLeastPeakPerByte;
            const double freeMb = double(available) / (1 << 20);
            if (least * 3 > freeMb) {
                std::printf("%s skipped: a page of %lld MB needs at least %.0f MB, and %.0f MB are free\n",
                            qPrintable(name), static_cast<long long>(mb), least, freeMb);
                continue;
            }
            if (!shape.unit.isEmpty() && QStorageInfo(ws.folder).bytesAvailable() < 2 * (mb << 20)) {
                std::printf("%s skipped: not enough free disk for the page\n", qPrintable(name));
                continue;
            }
            if (!writeShape(path, shape, mb << 20)) {
                QFile::remove(path);
                continue;
            }
            const double estimate = estimateMb(path);
            if (estimate * 3 > freeMb) {
                std::printf("%s skipped: the estimate, %.0f MB, needs more memory than is free\n",
                            qPrintable(name), estimate);
                QFile::remove(path);
                continue;
            }
            const QList<double> n = childNumbers(ws, {QStringLiteral("open-memory"), path});
            QFile::remove(path);
            const bool opened = n.size() == 3 && n[2] > 0;
            const double peak = n.value(1) - n.value(0);
            const double ratio = opened && peak > 0 ? estimate / peak : 99;
            // Below 1 the estimate fell short of the peak: as bad as above.
            report(name, ratio >= 1 ? ratio : 99, QStringLiteral("1.5"),
                   QStringLiteral("estimate %1 MB, peak %2 MB over %3 MB before Open%4")
                       .arg(estimate, 0, 'f', 0)
                       .arg(peak, 0, 'f', 0)
                       .arg(n.value(0), 0, 'f', 0)
                       .arg(opened ? QString() : QStringLiteral("; the page did not open")));
        }
    }
}

void openCancelFigure(const Workspace &ws)
{
    // A Windows-1251 page, one that ICU reads a piece at a time, and one
    // of UTF-16, which is decoded whole.
    struct Case {
        const char *shape;
        const char *suffix;
        const char *count;
    };
    for (const Case &c : {Case{"windows-1251", "", "9"}, Case{"shift_jis-short-lines", "_shift_jis", "4"},
                          Case{"utf-16le", "_utf16", "4"}}) {
        const QList<PageShape> all = shapes(ws);
        const auto shape = std::find_if(all.begin(), all.end(), [&](const PageShape &s) { return qstrcmp(s.name, c.shape) == 0; });
        const QString path = QDir(ws.folder).filePath(QStringLiteral("cancel-256mb.html"));
        if (shape == all.end() || !writeShape(path, *shape, qint64(256) << 20))
            return;
        const QList<double> n = childNumbers(ws, {QStringLiteral("open-cancel"), path, QStringLiteral("20260103"),
                                                  QLatin1String(c.count)});
        QFile::remove(path);
        const bool ran = n.size() == 5 && n[3] > 0;
        const QString failed = ran ? QString() : QStringLiteral("; no Open was cancelled");
        // A figure that measured nothing fails rather than reads 0.
        const auto measured = [&](double value) { return ran ? value : 99; };
        const auto name = [&](const char *figure) { return QLatin1String(figure) + QLatin1String(c.suffix); };
        report(name("open_cancel_latency"), measured(n.value(0) / 500), QStringLiteral("1.0"),
               QStringLiteral("longest %1 ms from Escape to the load's end, median %2 ms, %3 cancels at moments "
                              "all through a 256 MB Open and just before its end (%4)")
                       .arg(n.value(0), 0, 'f', 1)
                       .arg(n.value(1), 0, 'f', 1)
                       .arg(n.value(3), 0, 'f', 0)
                       .arg(QLatin1String(c.shape))
                   + failed);
        report(name("open_cancel_memory"), measured(n.value(2)), QStringLiteral("1.1"),
               QStringLiteral("resident memory after the cancel over before Open, at most") + failed);
        report(name("open_cancel_stall"), measured(n.value(4) / 50), QStringLiteral("1.0"),
               QStringLiteral("the window's thread held at most %1 ms at a time from Escape to the load's end "
                              "(against max_stall's 50 ms)")
                       .arg(n.value(4), 0, 'f', 1)
                   + failed);
    }
}

// --child open-memory PATH: the resident memory before Open, the peak and
// whether the page came in.
int openMemoryChild(const QString &path, int argc, char **argv)
{
    QApplication app(argc, argv);
    startProgram();
    const double before = residentMb();
    openInProgram(path);
    showNow();
    const bool opened = mainWindow()->currentFileName() == path;
    std::printf("%f %f %d\n", before, peakRssMb(), opened ? 1 : 0);
    stopProgram();
    return 0;
}

// --child open-cancel PATH SEED COUNT: Escape on the progress dialog at
// moments of the Open of path (a whole Open first tells how long one
// takes): one at random in each of COUNT even stretches of it, so that
// every stage is met, and three just before its end, where the document
// holds nearly the whole page and letting it go takes longest; an Open
// that comes in before its moment tells the length again, and the moment
// is tried on the next (at most twice). TARM_BENCH_CANCEL_EVERY=100:
// every 100 ms of a whole Open instead, to find the worst moment; each
// cancel is told on the error output. The longest and
// the median time from Escape until the loader is gone, the most resident
// memory after it over before Open, how many Opens were cancelled, and the
// longest the window's thread was held at a time meanwhile.
int openCancelChild(const QString &path, quint32 seed, int count, int argc, char **argv)
{
    QApplication app(argc, argv);
    startProgram();
    mainWindow()->setOpeningPolicy({.waitedBytes = 0, .dialogMs = 0, .beforeRead = {}});
    // An error box (a page that no longer fits in memory on a crowded
    // machine) is said and closed: nobody is there to answer it.
    const auto closeErrorBoxes = [] {
        modal::setResponder([](QDialog &dialog) {
            if (auto *box = qobject_cast<QMessageBox *>(&dialog))
                std::fprintf(stderr, "open-cancel: an error box: %s\n", qPrintable(box->text()));
            return int(QDialog::Rejected);
        });
    };
    QElapsedTimer clock;
    clock.start();
    startOpenInProgram(path);
    closeErrorBoxes();
    while (mainWindow()->isOpening())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    qint64 wholeMs = clock.elapsed();
    newPageInProgram();
    QRandomGenerator random(seed);
    // Each moment as a share of a whole Open.
    QList<double> moments;
    if (const qint64 every = qEnvironmentVariableIntValue("TARM_BENCH_CANCEL_EVERY"); every > 0) {
        for (qint64 moment = 0; moment < wholeMs; moment += every)
            moments << double(moment) / double(wholeMs);
    } else {
        for (int i = 0; i < count; ++i)
            moments << (i + random.generateDouble()) / count;
        moments << 0.95 << 0.98 << 0.995;
    }
    QList<double> latencies;
    double worstMemory = 0;
    double longestStall = 0;
    for (qsizetype i = 0, tries = 0; i < moments.size(); ++i) {
        while (loaderRunning())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        const double before = residentMb();
        const qint64 moment = qint64(moments[i] * double(wholeMs));
        QElapsedTimer wait;
        wait.start();
        startOpenInProgram(path);
        closeErrorBoxes();
        while (wait.elapsed() < moment && mainWindow()->isOpening())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        auto *dialog = mainWindow()->findChild<QProgressDialog *>(QStringLiteral("OpenProgress"));
        if (!mainWindow()->isOpening() || !dialog) {
            // The page came in first: the machine is less busy than when
            // the whole Open was timed. The moment again, of this Open.
            const bool early = !mainWindow()->isOpening() && wait.elapsed() < moment;
            if (early && tries < 2) {
                ++tries;
                wholeMs = wait.elapsed();
                --i;
            } else {
                tries = 0;
            }
            newPageInProgram();
            continue;
        }
        tries = 0;
        QElapsedTimer stop;
        stop.start();
        QTest::keyClick(dialog, Qt::Key_Escape);
        // How long the window's thread is held at a time meanwhile: each
        // turn of the loop is an event loop's turn.
        qint64 turn = stop.nsecsElapsed();
        while (loaderRunning()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            const qint64 now = stop.nsecsElapsed();
            longestStall = std::max(longestStall, double(now - turn) / 1e6);
            turn = now;
        }
        latencies << double(stop.nsecsElapsed()) / 1e6;
        std::fprintf(stderr, "%s: Escape at %lld ms of %lld ms, the load ended %.1f ms later\n",
                     qPrintable(QFileInfo(path).fileName()), static_cast<long long>(moment),
                     static_cast<long long>(wholeMs), latencies.last());
        worstMemory = std::max(worstMemory, residentMb() / before);
    }
    const double longest = latencies.isEmpty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
    std::printf("%f %f %f %d %f\n", longest, median(latencies), worstMemory, int(latencies.size()), longestStall);
    stopProgram();
    return 0;
}

} // namespace bench
