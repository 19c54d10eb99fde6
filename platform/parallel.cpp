#include "platform/parallel.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace parallel {

namespace {

constexpr qsizetype kBytesPerPart = 256 * 1024;
constexpr unsigned kMostThreads = 8;
qsizetype g_bytesPerPart = kBytesPerPart;

// Between two jobs a thread keeps looking for the next one this long before
// it sleeps: a text done piece by piece sends jobs far closer together
// than a sleeping thread takes to wake.
constexpr auto kSpin = std::chrono::microseconds(1000);

inline void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// Spins until ready() or the time is up; true when ready.
template <typename Ready>
bool spinUntil(Ready ready)
{
    const auto until = std::chrono::steady_clock::now() + kSpin;
    for (int n = 0;; ++n) {
        if (ready())
            return true;
        relax();
        if ((n & 63) == 63 && std::chrono::steady_clock::now() > until)
            return false;
    }
}

// A job's parts are taken in order. A job whose parts are consumed in
// order lets the threads run only a window of parts ahead of the consumer,
// so its memory is a few parts' worth, reused, and not the whole result.
struct Job {
    enum Take { Took, Wait, NoneLeft };

    const std::function<void(qsizetype)> *work;
    qsizetype parts;
    std::atomic<qsizetype> next{0};
    std::atomic<qsizetype> limit;
    std::atomic<qsizetype> done{0};
    std::unique_ptr<std::atomic<bool>[]> ready;
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<int> sleeping{0};
    int callerCpu = -1;   // the processor the caller started on

    Job(const std::function<void(qsizetype)> &w, qsizetype p, qsizetype window)
        : work(&w), parts(p), limit(window), ready(new std::atomic<bool>[size_t(p)])
    {
        for (qsizetype k = 0; k < p; ++k)
            ready[k] = false;
    }

    // Nobody asleep, nobody to wake: the common case costs no system call.
    void notify()
    {
        if (sleeping.load() == 0)
            return;
        std::lock_guard lock(mutex);
        changed.notify_all();
    }

    // A thread that comes late finds no part left and never touches the
    // work, which lives only as long as the caller waits.
    Take takeOne(qsizetype *limitSeen = nullptr)
    {
        qsizetype k = next.load();
        do {
            if (k >= parts)
                return NoneLeft;
            const qsizetype upTo = limit.load();
            if (k >= upTo) {
                if (limitSeen)
                    *limitSeen = upTo;
                return Wait;
            }
        } while (!next.compare_exchange_weak(k, k + 1));
        (*work)(k);
        ready[k] = true;
        done.fetch_add(1);
        notify();
        return Took;
    }

    template <typename Ready>
    void waitFor(Ready isReady)
    {
        if (!spinUntil(isReady))
            sleepUntil(isReady);
    }

    template <typename Ready>
    void sleepUntil(Ready isReady)
    {
        std::unique_lock lock(mutex);
        sleeping.fetch_add(1);
        changed.wait(lock, isReady);
        sleeping.fetch_sub(1);
    }

    void takeParts()
    {
        for (;;) {
            qsizetype seen = 0;
            const Take took = takeOne(&seen);
            if (took == NoneLeft)
                return;
            // Ahead of the consumer by the whole window: until it moves on.
            if (took == Wait)
                waitFor([&] { return limit.load() != seen; });
        }
    }

    void allowUpTo(qsizetype k)
    {
        limit.store(k);
        notify();
    }

    void waitForAll()
    {
        waitFor([&] { return done.load() == parts; });
    }
};

class Pool {
public:
    static Pool &instance()
    {
        static Pool pool;
        return pool;
    }

    unsigned threads() const { return unsigned(workers_.size()) + 1; }

    // Without consume, takes parts itself and returns when every part is
    // done; with it, makes the first part and then consumes each part in
    // order on this thread as the threads finish them.
    void run(qsizetype parts, const std::function<void(qsizetype)> &work,
             const std::function<void(qsizetype)> *consume)
    {
        // One job at a time; a second caller meanwhile does its own work.
        std::unique_lock caller(callers_, std::try_to_lock);
        if (!caller.owns_lock() || workers_.empty()) {
            for (qsizetype k = 0; k < parts; ++k) {
                work(k);
                if (consume)
                    (*consume)(k);
            }
            return;
        }
        const qsizetype window = consume ? 4 * qsizetype(threads()) : parts;
        auto job = std::make_shared<Job>(work, parts, window);
#ifdef __linux__
        job->callerCpu = ::sched_getcpu();
#endif
        {
            std::lock_guard lock(mutex_);
            job_ = job;
            generation_.fetch_add(1);
            if (sleepers_ > 0)
                wake_.notify_all();
        }
        if (!consume) {
            job->takeParts();
            job->waitForAll();
            return;
        }
        try {
            // The consumer makes the first part itself while the threads
            // wake, and then leaves the parts to them: what it consumes
            // waits less than it would for a part it took itself.
            while (!job->ready[0] && job->takeOne() == Job::Took) {
            }
            for (qsizetype k = 0; k < parts; ++k) {
                job->waitFor([&] { return job->ready[k].load(); });
                (*consume)(k);
                job->allowUpTo(k + 1 + window);
            }
        } catch (...) {
            job->allowUpTo(parts);
            job->takeParts();
            job->waitForAll();
            throw;
        }
    }

private:
    Pool()
    {
        const std::vector<int> cpus = processors();
        const size_t count = std::min<size_t>(cpus.size(), kMostThreads);
        // Each thread keeps to a processor of its own. Woken together at
        // the start of a job, threads left to the scheduler were often put
        // two to a processor (and on the one the caller runs on), so the
        // part everybody waited for took twice as long. Another instance
        // of the program starts further along the list.
        const size_t offset = cpus.size() > count ? size_t(QCoreApplication::applicationPid()) % cpus.size() : 0;
        for (size_t k = 1; k < count; ++k) {
            const int cpu = cpus.empty() ? -1 : cpus[(offset + k) % cpus.size()];
            workers_.emplace_back([this, cpu] { serve(cpu); });
        }
    }

    // The processors this process may run on, in order.
    static std::vector<int> processors()
    {
        std::vector<int> cpus;
#ifdef __linux__
        cpu_set_t set;
        CPU_ZERO(&set);
        if (::sched_getaffinity(0, sizeof set, &set) == 0) {
            for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
                if (CPU_ISSET(cpu, &set))
                    cpus.push_back(cpu);
            }
            return cpus;
        }
#endif
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned k = 0; k < cores; ++k)
            cpus.push_back(-1);
        return cpus;
    }

    ~Pool()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            generation_.fetch_add(1);
            wake_.notify_all();
        }
        for (std::thread &t : workers_)
            t.join();
    }

    void serve(int cpu)
    {
#ifdef __linux__
        pthread_setname_np(pthread_self(), "tarm-parts");
        if (cpu >= 0) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(cpu, &set);
            ::pthread_setaffinity_np(pthread_self(), sizeof set, &set);
        }
#else
        Q_UNUSED(cpu);
#endif
        quint64 seen = 0;
        for (;;) {
            spinUntil([&] { return generation_.load() != seen; });
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(mutex_);
                if (generation_.load() == seen) {
                    ++sleepers_;
                    wake_.wait(lock, [&] { return generation_.load() != seen; });
                    --sleepers_;
                }
                if (stopping_)
                    return;
                seen = generation_.load();
                job = job_;
            }
            // The thread kept to the caller's processor leaves the job to
            // the others, where there are others: the two would only take
            // turns there, and the part it held kept everybody waiting.
            if (cpu >= 0 && cpu == job->callerCpu && workers_.size() > 1)
                continue;
            job->takeParts();
        }
    }

    std::mutex callers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::shared_ptr<Job> job_;
    std::atomic<quint64> generation_{0};
    int sleepers_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

} // namespace

qsizetype partsFor(qsizetype bytes)
{
    // Small jobs never start the threads.
    if (bytes / g_bytesPerPart < 2)
        return 1;
    const qsizetype threads = Pool::instance().threads();
    return std::clamp(bytes / g_bytesPerPart, qsizetype(1), threads);
}

qsizetype piecesFor(qsizetype bytes)
{
    return std::max(qsizetype(1), bytes / g_bytesPerPart);
}

std::vector<qsizetype> partStarts(qsizetype n, qsizetype parts, qsizetype first,
                                  const std::function<bool(qsizetype at)> &splitsUnit)
{
    parts = std::max(qsizetype(1), parts);
    first = std::clamp(first, qsizetype(0), n);
    std::vector<qsizetype> starts;
    starts.reserve(size_t(parts) + 2);
    starts.push_back(0);
    const qsizetype rest = n - first;
    for (qsizetype k = first > 0 ? 0 : 1; k < parts; ++k) {
        qsizetype at = std::max(starts.back(), first + qsizetype(qint64(rest) * k / parts));
        while (at > 0 && at < n && splitsUnit(at))
            ++at;
        starts.push_back(at);
    }
    starts.push_back(n);
    return starts;
}

void setBytesPerPartForTests(qsizetype bytes)
{
    g_bytesPerPart = bytes > 0 ? bytes : kBytesPerPart;
}

namespace {

void runJob(qsizetype parts, const std::function<void(qsizetype)> &work,
            const std::function<void(qsizetype)> *consume)
{
    // One part needs no threads (and does not start them).
    if (parts == 1) {
        work(0);
        if (consume)
            (*consume)(0);
    } else if (parts > 1) {
        Pool::instance().run(parts, work, consume);
    }
}

} // namespace

void forEachPart(qsizetype parts, const std::function<void(qsizetype)> &work)
{
    runJob(parts, work, nullptr);
}

void forEachPartInOrder(qsizetype parts, const std::function<void(qsizetype)> &work,
                        const std::function<void(qsizetype)> &consume)
{
    runJob(parts, work, &consume);
}

} // namespace parallel
