// Parts done side by side: threads the system places, each part once, the
// caller doing the parts nobody has started rather than wait, and never
// stuck when the threads are busy, consumption in order and never far
// behind the work, a part held by a thread that lost its processor done
// again by the consumer, and a failure of the consumer coming out only
// once no work is running.

#include "platform/parallel.h"

#include <QtTest>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

namespace {

// One for each thread: the work of different parts shares nothing.
thread_local volatile unsigned g_sink;

// Some work that takes a while, and more for some parts than for others.
void busy(qsizetype k, unsigned times = 1)
{
    for (unsigned i = 0; i < 2000u * times * unsigned(k % 7 + 1); ++i)
        g_sink = g_sink + i;
}

} // namespace

class TestParallel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The threads are left to the system to place: each may run on any
    // processor the program may, so none waits on one another program
    // has taken while the others are free.
    void threadsMayRunAnywhere()
    {
#ifdef __linux__
        cpu_set_t allowed;
        QCOMPARE(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
        if (CPU_COUNT(&allowed) < 2)
            QSKIP("one processor: the pool has no threads");
        const std::thread::id caller = std::this_thread::get_id();
        std::mutex lock;
        std::set<std::thread::id> helpers;
        bool everywhere = true;
        parallel::forEachPart(4000, [&](qsizetype k) {
            busy(k, 4);
            if (std::this_thread::get_id() == caller)
                return;
            cpu_set_t mine;
            const bool same = ::pthread_getaffinity_np(pthread_self(), sizeof mine, &mine) == 0
                && CPU_EQUAL(&mine, &allowed);
            std::lock_guard guard(lock);
            helpers.insert(std::this_thread::get_id());
            everywhere = everywhere && same;
        });
        QVERIFY(everywhere);
        QVERIFY(!helpers.empty());
#else
        QSKIP("threads are placed by the system here");
#endif
    }

    // Parts another thread holds keep the caller from none of the others:
    // every part some other thread takes waits until the caller has done
    // all the rest, which only a caller that takes the parts nobody has
    // started ever does.
    void callerDoesThePartsNobodyStarted()
    {
        constexpr qsizetype parts = 200;
        const std::thread::id caller = std::this_thread::get_id();
        std::atomic<qsizetype> byCaller{0};
        std::atomic<qsizetype> held{0};
        std::atomic<bool> stuck{false};
        parallel::forEachPart(parts, [&](qsizetype k) {
            if (std::this_thread::get_id() == caller) {
                busy(k);
                ++byCaller;
                return;
            }
            ++held;
            QDeadlineTimer deadline(20000);
            while (byCaller.load() + held.load() < parts) {
                if (deadline.hasExpired()) {
                    stuck = true;
                    return;
                }
                std::this_thread::yield();
            }
        });
        QVERIFY2(!stuck, "the caller waited for parts nobody had started");
        QCOMPARE(byCaller.load() + held.load(), parts);
    }

    // The same for parts consumed in order: while another thread holds the
    // next part to consume, the caller does later ones.
    void consumerWorksWhileItsNextPartIsHeld()
    {
        constexpr qsizetype parts = 200;
        const std::thread::id caller = std::this_thread::get_id();
        std::atomic<qsizetype> byCaller{0};
        std::atomic<qsizetype> started{0};
        std::atomic<bool> stuck{false};
        std::vector<qsizetype> order;
        parallel::forEachPartInOrder(
            parts,
            [&](qsizetype k, int) {
                ++started;
                if (std::this_thread::get_id() == caller) {
                    busy(k);
                    ++byCaller;
                    return;
                }
                // Held until the caller has done a few more parts itself,
                // or none is left to start.
                const qsizetype from = byCaller.load();
                QDeadlineTimer deadline(20000);
                while (byCaller.load() < from + 2 && started.load() < parts) {
                    if (deadline.hasExpired()) {
                        stuck = true;
                        return;
                    }
                    std::this_thread::yield();
                }
            },
            [&](qsizetype k, int) { order.push_back(k); });
        QVERIFY2(!stuck, "the consumer waited while it could have worked");
        QCOMPARE(qsizetype(order.size()), parts);
        for (qsizetype k = 0; k < parts; ++k)
            QCOMPARE(order[size_t(k)], k);
    }

    // A thread that loses its processor while it holds the next part to
    // consume, and does not get it back until the job is over, holds up
    // nothing: the caller does that part again into a copy of its own and
    // consumes that one; the held copy still returns before the job does.
    void heldPartIsDoneAgainByTheConsumer()
    {
        constexpr qsizetype parts = 300;
        const std::thread::id caller = std::this_thread::get_id();
        std::atomic<qsizetype> consumed{0};
        std::atomic<int> running{0};
        std::atomic<bool> stuck{false};
        std::vector<std::atomic<bool>> held(parts);
        std::vector<std::atomic<bool>> worked[2] = {std::vector<std::atomic<bool>>(parts),
                                                    std::vector<std::atomic<bool>>(parts)};
        std::vector<qsizetype> order;
        bool consumedWhatWasWorked = true;
        bool consumedTheCallersCopy = true;
        parallel::forEachPartInOrder(
            parts,
            [&](qsizetype k, int copy) {
                ++running;
                // Every third part another thread takes stays with it until
                // every part is consumed.
                const bool holds = std::this_thread::get_id() != caller && k % 3 == 0;
                if (holds)
                    held[size_t(k)] = true;
                busy(k);
                if (holds) {
                    QDeadlineTimer deadline(20000);
                    while (consumed.load() < parts && !deadline.hasExpired())
                        std::this_thread::yield();
                    stuck = stuck || consumed.load() < parts;
                }
                worked[copy][size_t(k)] = true;
                --running;
            },
            [&](qsizetype k, int copy) {
                consumedWhatWasWorked = consumedWhatWasWorked && worked[copy][size_t(k)];
                consumedTheCallersCopy = consumedTheCallersCopy && (!held[size_t(k)] || copy == 1);
                order.push_back(k);
                consumed = k + 1;
            });
        QVERIFY2(!stuck, "the consumer waited for a part a thread held");
        QVERIFY(consumedWhatWasWorked);
        QVERIFY(consumedTheCallersCopy);
        QCOMPARE(running.load(), 0);
        QCOMPARE(qsizetype(order.size()), parts);
        for (qsizetype k = 0; k < parts; ++k)
            QCOMPARE(order[size_t(k)], k);
    }

    void everyPartOnceWhileAnotherCallerRuns()
    {
        constexpr qsizetype parts = 3000;
        std::vector<std::atomic<int>> a(parts), b(parts);
        // Two callers at once: one gets the threads, the other does its
        // parts itself.
        std::thread other([&] { parallel::forEachPart(parts, [&](qsizetype k) { busy(k); ++b[size_t(k)]; }); });
        parallel::forEachPart(parts, [&](qsizetype k) { busy(k); ++a[size_t(k)]; });
        other.join();
        for (qsizetype k = 0; k < parts; ++k) {
            QCOMPARE(a[size_t(k)].load(), 1);
            QCOMPARE(b[size_t(k)].load(), 1);
        }
    }

    void consumedInOrderAndNotFarBehind()
    {
        constexpr qsizetype parts = 1000;
        std::vector<std::atomic<bool>> worked(parts);
        std::atomic<qsizetype> consumed{0};
        std::atomic<qsizetype> mostAhead{0};
        std::vector<qsizetype> order;
        bool eachWorkedFirst = true;
        parallel::forEachPartInOrder(
            parts,
            [&](qsizetype k, int) {
                qsizetype ahead = k - consumed.load();
                for (qsizetype seen = mostAhead.load(); ahead > seen && !mostAhead.compare_exchange_weak(seen, ahead);) {
                }
                busy(k);
                worked[size_t(k)] = true;
            },
            [&](qsizetype k, int) {
                eachWorkedFirst = eachWorkedFirst && worked[size_t(k)];
                order.push_back(k);
                consumed = k + 1;
            });
        QVERIFY(eachWorkedFirst);
        QCOMPARE(qsizetype(order.size()), parts);
        for (qsizetype k = 0; k < parts; ++k)
            QCOMPARE(order[size_t(k)], k);
        // The work runs a window ahead, not through the whole job.
        QVERIFY2(mostAhead.load() < 64, qPrintable(QString::number(mostAhead.load())));
    }

    void consumerFailureWaitsForTheWork()
    {
        constexpr qsizetype parts = 1000;
        std::atomic<int> running{0};
        qsizetype lastConsumed = -1;
        bool threw = false;
        try {
            parallel::forEachPartInOrder(
                parts,
                [&](qsizetype k, int) {
                    ++running;
                    busy(k);
                    --running;
                },
                [&](qsizetype k, int) {
                    lastConsumed = k;
                    if (k == 100)
                        throw std::runtime_error("full");
                });
        } catch (const std::runtime_error &) {
            threw = true;
        }
        QVERIFY(threw);
        QCOMPARE(lastConsumed, qsizetype(100));
        QCOMPARE(running.load(), 0);
        // The threads take the next job as usual.
        std::atomic<qsizetype> sum{0};
        parallel::forEachPart(parts, [&](qsizetype k) { sum += k; });
        QCOMPARE(sum.load(), parts * (parts - 1) / 2);
    }
};

QTEST_GUILESS_MAIN(TestParallel)
#include "tst_parallel.moc"
