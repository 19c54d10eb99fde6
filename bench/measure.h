#pragma once
// Timing with a floor: each figure runs the program's side and its floor
// alternately in the same run, several times, and compares the medians, so
// that a busy machine slows both alike.

#include <QElapsedTimer>
#include <QList>
#include <QTimer>
#include <QString>

#include <functional>

namespace bench {

double median(QList<double> values);

// Milliseconds one call takes.
double timeMs(const std::function<void()> &work);

struct Medians {
    double program = 0;
    double floor = 0;
};

// Runs prepare (untimed), the timed side, then check (untimed), `rounds`
// times for each side after one untimed round, alternating which side goes
// first.
struct Side {
    std::function<void()> prepare;
    std::function<void()> timed;
    std::function<void()> check = {};
};
Medians timePair(int rounds, const Side &program, const Side &floor);

// One output line: NAME ratio=R limit=L ok|FAIL  (details).
void report(const QString &name, double ratio, const QString &limit, const QString &details);

// "program 12.3 ms, floor 11.0 ms" and the like.
QString both(const Medians &m, const QString &unit, int decimals = 1);

// The process's peak resident memory so far, in MB.
double peakRssMb();
// The process's resident memory now, in MB.
double residentMb();

// The longest gap between the turns of a 1 ms timer since start(): how
// long the window went unanswered.
class StallProbe {
public:
    StallProbe();
    void start();
    double longestMs() const;

private:
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Delivers what is posted (layout and update requests, so every pending
// paint is done) without running timers: the program's idle work waits.
void showNow();

} // namespace bench
