/*
 * Times pairs of work against each other and prints the verdict as one line per figure. timePair()
 * feeds each side's runs through timeMs() and reduces them with median(); callers divide the two
 * medians and hand the ratio to report(), with both() wording the details. Memory readings come
 * from Linux's /proc, and StallProbe watches the event loop of the thread it lives on, so it needs
 * start() before longestMs().
 */
#include "bench/measure.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>

namespace bench {

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    // An even count averages the middle two: 1, 3, 5, 9 gives 4.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double timeMs(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return double(clock.nsecsElapsed()) / 1e6;
}

Medians timePair(int rounds, const Side &program, const Side &floor)
{
    QList<double> p, f, warmUp;
    const auto run = [](const Side &side, QList<double> &into) {
        if (side.prepare)
            side.prepare();
        into << timeMs(side.timed);
        if (side.check)
            side.check();
    };
    // One round untimed, so that neither side pays for first use.
    run(program, warmUp);
    run(floor, warmUp);
    for (int i = 0; i < rounds; ++i) {
        // An odd number of rounds lets the program lead once more: 5 of 9.
        if (i % 2) {
            run(floor, f);
            run(program, p);
        } else {
            run(program, p);
            run(floor, f);
        }
    }
    return {median(p), median(f)};
}

void report(const QString &name, double ratio, const QString &limit, const QString &details)
{
    // A zero floor makes the ratio infinite or NaN; neither passes this comparison, so the line
    // says FAIL.
    const bool ok = ratio <= limit.toDouble();
    std::printf("%s ratio=%.2f limit=%s %s  (%s)\n", qPrintable(name), ratio, qPrintable(limit),
                ok ? "ok" : "FAIL", qPrintable(details));
    std::fflush(stdout);
}

QString both(const Medians &m, const QString &unit, int decimals)
{
    return QStringLiteral("program %1 %3, floor %2 %3")
        .arg(m.program, 0, 'f', decimals)
        .arg(m.floor, 0, 'f', decimals)
        .arg(unit);
}

namespace {

// A figure of /proc/self/status given in kB ("VmHWM:"), in MB.
double statusMb(QByteArrayView field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // "VmHWM:   20480 kB" is trimmed to "20480 kB", whose first word gives 20 MB.
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

} // namespace

double peakRssMb()
{
    return statusMb("VmHWM:");
}

double residentMb()
{
    return statusMb("VmRSS:");
}

StallProbe::StallProbe()
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    });
}

void StallProbe::start()
{
    m_clock.start();
    m_last = m_longest = 0;
    m_timer.start();
}

double StallProbe::longestMs() const
{
    // The gap still open counts too: last turn at 40 ms, read at 95 ms, gives at least 55.
    return double(std::max(m_longest, m_clock.nsecsElapsed() - m_last)) / 1e6;
}

void showNow()
{
    QCoreApplication::sendPostedEvents();
}

} // namespace bench
