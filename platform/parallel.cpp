#include "platform/parallel.h"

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

using Work = std::function<void(qsizetype, int)>;
using Consume = std::function<void(qsizetype, int)>;

// A job of fewer parts than this is done on the calling thread alone:
// waking the threads would cost more than they save.
constexpr qsizetype kLeastParts = 4;
// Parts consumed in order come in pieces of this many parts' worth.
constexpr qsizetype kPartsPerPiece = 4;
constexpr unsigned kMostThreads = 8;

// Between two jobs a thread keeps looking for the next one this long before
// it sleeps: a text done piece by piece sends jobs closer together than a
// sleeping thread takes to wake. Short, since a thread that spins on a busy
// machine spends the turn the next part needs.
constexpr auto kSpin = std::chrono::microseconds(200);

// Longer than 64 pauses take by far: the thread was not running.
constexpr auto kLostTurn = std::chrono::microseconds(50);

inline void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// Spins until ready() or the time is up; true when ready. A thread that
// finds it has lost its processor meanwhile stops at once: on a machine
// that busy a spinning thread takes turns from the threads doing the work
// (the system shares a processor between programs, not threads).
template <typename Ready>
bool spinUntil(Ready ready)
{
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    const auto until = last + kSpin;
    for (int n = 0;; ++n) {
        if (ready())
            return true;
        relax();
        if ((n & 63) == 63) {
            const auto now = Clock::now();
            if (now > until || now - last > kLostTurn)
                return false;
            last = now;
        }
    }
}

// A job's parts are taken in order by whoever comes first, the caller
// among them: a thread the system has not given a turn takes none, and
// what it would have done the others do. A job whose parts are consumed in
// order lets the work run only a window of parts ahead of the consumer, so
// its memory is a few parts' worth, reused, and not the whole result.
struct Job {
    enum Take { Took, Wait, NoneLeft };
    using Clock = std::chrono::steady_clock;

    const Work *work;
    qsizetype parts;
    std::atomic<qsizetype> next{0};
    std::atomic<qsizetype> limit;
    std::atomic<qsizetype> done{0};
    std::unique_ptr<std::atomic<bool>[]> ready;
    // When each part was taken, and how long the parts done so far took
    // together: what tells the consumer that the thread holding its next
    // part has lost its turn.
    std::unique_ptr<std::atomic<Clock::rep>[]> takenAt;
    std::atomic<Clock::rep> workTime{0};
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<int> sleeping{0};

    Job(const Work &w, qsizetype p, qsizetype window)
        : work(&w), parts(p), limit(window), ready(new std::atomic<bool>[size_t(p)]),
          takenAt(new std::atomic<Clock::rep>[size_t(p)])
    {
        for (qsizetype k = 0; k < p; ++k) {
            ready[k] = false;
            takenAt[k] = 0;
        }
    }

    static Clock::rep now() { return Clock::now().time_since_epoch().count(); }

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
        const Clock::rep start = now();
        takenAt[k] = start;
        (*work)(k, 0);
        workTime.fetch_add(now() - start);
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

    // Waits until ready() or the clock passes `until`; true when ready.
    template <typename Ready>
    bool waitUntil(Ready isReady, Clock::rep until)
    {
        const auto late = [&] { return now() >= until; };
        if (spinUntil([&] { return isReady() || late(); }))
            return isReady();
        std::unique_lock lock(mutex);
        sleeping.fetch_add(1);
        changed.wait_until(lock, Clock::time_point(Clock::duration(until)), isReady);
        sleeping.fetch_sub(1);
        return isReady();
    }

    // A thread's share: parts until none is left. Ahead of the consumer
    // by the whole window, it waits until the consumer moves on.
    void takeParts()
    {
        for (;;) {
            qsizetype seen = 0;
            const Take took = takeOne(&seen);
            if (took == NoneLeft)
                return;
            if (took == Wait)
                waitFor([&] { return limit.load() != seen; });
        }
    }

    void allowUpTo(qsizetype k)
    {
        limit.store(std::min(k, parts));
        notify();
    }

    void waitForAll()
    {
        waitFor([&] { return done.load() == parts; });
    }

    // When the thread holding part k has had twice as long as a part takes
    // on average (a while for the first parts, whose time is not known
    // yet): by then a thread that still has its processor is done.
    Clock::rep giveUpOn(qsizetype k) const
    {
        const qsizetype finished = done.load();
        const Clock::rep average = finished > 0 ? workTime.load() / finished
                                                : Clock::rep(std::chrono::duration_cast<Clock::duration>(kSpin).count());
        // Taken a moment ago, by a thread that has yet to say when.
        const Clock::rep taken = takenAt[k].load();
        return (taken != 0 ? taken : now()) + 2 * average;
    }

    // Part k done, by the caller itself when nobody has started it; while
    // somebody else does it, the caller takes a later part rather than
    // wait. With nothing else to take it waits for the part no longer than
    // a part takes, and then does it again itself: the thread holding it
    // has lost its processor, and may not get it back before the caller
    // would have done the whole job alone. Returns which copy of the part
    // to consume.
    int waitForPart(qsizetype k)
    {
        while (!ready[k].load()) {
            if (takeOne() == Took)
                continue;
            if (waitUntil([&] { return ready[k].load(); }, giveUpOn(k)))
                return 0;
            (*work)(k, 1);
            return 1;
        }
        return 0;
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
    // done; with it, consumes each part in order on this thread, doing
    // parts itself whenever the one it needs next is not done.
    void run(qsizetype parts, const Work &work, const Consume *consume)
    {
        // One job at a time; a second caller meanwhile does its own work.
        std::unique_lock caller(callers_, std::try_to_lock);
        if (!caller.owns_lock() || workers_.empty()) {
            for (qsizetype k = 0; k < parts; ++k) {
                work(k, 0);
                if (consume)
                    (*consume)(k, 0);
            }
            return;
        }
        const qsizetype window = consume ? 4 * qsizetype(threads()) : parts;
        auto job = std::make_shared<Job>(work, parts, window);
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
            for (qsizetype k = 0; k < parts; ++k) {
                const int copy = job->waitForPart(k);
                (*consume)(k, copy);
                job->allowUpTo(k + 1 + window);
            }
            // A part done again here may still be running where it was
            // first taken: that copy writes to the caller's memory.
            job->waitForAll();
        } catch (...) {
            job->allowUpTo(parts);
            job->takeParts();
            job->waitForAll();
            throw;
        }
    }

private:
    // The threads are left to the system to place: one kept to a
    // processor waits there for whatever else runs on it, and the part it
    // holds keeps the job waiting.
    Pool()
    {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const unsigned count = std::min(allowedProcessors(cores), kMostThreads);
        for (unsigned k = 1; k < count; ++k)
            workers_.emplace_back([this] { serve(); });
    }

    // How many processors this process may run on.
    static unsigned allowedProcessors(unsigned cores)
    {
#ifdef __linux__
        cpu_set_t set;
        CPU_ZERO(&set);
        if (::sched_getaffinity(0, sizeof set, &set) == 0)
            return unsigned(std::max(1, CPU_COUNT(&set)));
#endif
        return cores;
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

    void serve()
    {
#ifdef __linux__
        pthread_setname_np(pthread_self(), "tarm-parts");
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

qsizetype partsFor(qsizetype bytes, Split split)
{
    // Small jobs never start the threads.
    const qsizetype parts = bytes / std::max(qsizetype(1), split.bytesPerPart);
    return parts < kLeastParts ? 1 : parts;
}

qsizetype piecesFor(qsizetype bytes, Split split)
{
    return std::max(qsizetype(1), bytes / (kPartsPerPiece * std::max(qsizetype(1), split.bytesPerPart)));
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

unsigned threads()
{
    return Pool::instance().threads();
}

namespace {

void runJob(qsizetype parts, const Work &work, const Consume *consume)
{
    // One part needs no threads (and does not start them).
    if (parts == 1) {
        work(0, 0);
        if (consume)
            (*consume)(0, 0);
    } else if (parts > 1) {
        Pool::instance().run(parts, work, consume);
    }
}

} // namespace

void forEachPart(qsizetype parts, const std::function<void(qsizetype)> &work)
{
    runJob(parts, [&](qsizetype k, int) { work(k); }, nullptr);
}

void forEachPartInOrder(qsizetype parts, const std::function<void(qsizetype k, int copy)> &work,
                        const std::function<void(qsizetype k, int copy)> &consume)
{
    runJob(parts, work, &consume);
}

} // namespace parallel
