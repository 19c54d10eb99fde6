// Parts done side by side: each thread on a processor of its own (and not
// the caller's), each part once, the caller never stuck when the
// threads are busy, consumption in order and never far behind the work, and
// a failure of the consumer coming out only once no work is running.

#include "platform/parallel.h"

#include <QtTest>

#include <atomic>
#include <map>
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
    // Each of the pool's threads keeps to a processor of its own, so two
    // of them never take turns on one while the others wait.
    void threadsKeepToProcessorsOfTheirOwn()
    {
#ifdef __linux__
        std::mutex lock;
        std::map<std::thread::id, std::set<int>> seen;
        const std::thread::id caller = std::this_thread::get_id();
        for (int round = 0; round < 10; ++round) {
            // Long enough between jobs for the threads to sleep: each job
            // wakes them anew.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            parallel::forEachPart(400, [&](qsizetype k) {
                busy(k, 4);
                const int cpu = ::sched_getcpu();
                busy(k, 4);
                std::lock_guard guard(lock);
                seen[std::this_thread::get_id()].insert(cpu);
            });
        }
        seen.erase(caller);
        cpu_set_t allowed;
        QCOMPARE(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
        if (CPU_COUNT(&allowed) < 2)
            QSKIP("one processor: the pool has no threads");
        QVERIFY(!seen.empty());
        std::set<int> taken;
        for (const auto &[thread, cpus] : seen) {
            QCOMPARE(cpus.size(), size_t(1));
            QVERIFY2(taken.insert(*cpus.begin()).second, "two threads on one processor");
        }

        // A caller on one of those processors does without its thread,
        // where there are others.
        if (taken.size() < 2)
            return;
        const int shared = *taken.begin();
        cpu_set_t only;
        CPU_ZERO(&only);
        CPU_SET(shared, &only);
        QCOMPARE(::pthread_setaffinity_np(pthread_self(), sizeof only, &only), 0);
        std::set<int> helpers;
        // Long enough for the system to give that thread its turn.
        parallel::forEachPart(6000, [&](qsizetype k) {
            busy(k, 4);
            if (std::this_thread::get_id() != caller) {
                std::lock_guard guard(lock);
                helpers.insert(::sched_getcpu());
            }
        });
        QCOMPARE(::pthread_setaffinity_np(pthread_self(), sizeof allowed, &allowed), 0);
        QVERIFY(!helpers.empty());
        QVERIFY(!helpers.count(shared));
#else
        QSKIP("threads are placed by the system here");
#endif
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
            [&](qsizetype k) {
                qsizetype ahead = k - consumed.load();
                for (qsizetype seen = mostAhead.load(); ahead > seen && !mostAhead.compare_exchange_weak(seen, ahead);) {
                }
                busy(k);
                worked[size_t(k)] = true;
            },
            [&](qsizetype k) {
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
                [&](qsizetype k) {
                    ++running;
                    busy(k);
                    --running;
                },
                [&](qsizetype k) {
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
