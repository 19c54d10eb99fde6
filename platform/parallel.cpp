#include "platform/parallel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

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
constexpr auto kSpin = std::chrono::microseconds(200);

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

struct Job {
    const std::function<void(qsizetype)> *work;
    qsizetype parts;
    std::atomic<qsizetype> next{0};
    std::atomic<qsizetype> done{0};
    std::mutex mutex;
    std::condition_variable finished;

    Job(const std::function<void(qsizetype)> &w, qsizetype p) : work(&w), parts(p) {}

    // A thread that comes late finds no part left and never touches the
    // work, which lives only as long as the caller waits.
    void takeParts()
    {
        for (qsizetype k; (k = next.fetch_add(1)) < parts;) {
            (*work)(k);
            if (done.fetch_add(1) + 1 == parts) {
                std::lock_guard lock(mutex);
                finished.notify_all();
            }
        }
    }

    void wait()
    {
        if (spinUntil([&] { return done.load() == parts; }))
            return;
        std::unique_lock lock(mutex);
        finished.wait(lock, [&] { return done.load() == parts; });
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

    void run(qsizetype parts, const std::function<void(qsizetype)> &work)
    {
        // One job at a time; a second caller meanwhile does its own work.
        std::unique_lock caller(callers_, std::try_to_lock);
        if (!caller.owns_lock() || workers_.empty()) {
            for (qsizetype k = 0; k < parts; ++k)
                work(k);
            return;
        }
        auto job = std::make_shared<Job>(work, parts);
        {
            std::lock_guard lock(mutex_);
            job_ = job;
            generation_.fetch_add(1);
            if (sleepers_ > 0)
                wake_.notify_all();
        }
        job->takeParts();
        job->wait();
    }

private:
    Pool()
    {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned k = 1; k < std::min(cores, kMostThreads); ++k)
            workers_.emplace_back([this] { serve(); });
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

qsizetype partsFor(qsizetype bytes)
{
    // Small jobs never start the threads.
    if (bytes / g_bytesPerPart < 2)
        return 1;
    const qsizetype threads = Pool::instance().threads();
    return std::clamp(bytes / g_bytesPerPart, qsizetype(1), threads);
}

void setBytesPerPartForTests(qsizetype bytes)
{
    g_bytesPerPart = bytes > 0 ? bytes : kBytesPerPart;
}

void forEachPart(qsizetype parts, const std::function<void(qsizetype)> &work)
{
    if (parts <= 1) {
        if (parts == 1)
            work(0);
        return;
    }
    Pool::instance().run(parts, work);
}

} // namespace parallel
