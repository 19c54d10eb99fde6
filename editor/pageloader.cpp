#include "editor/pageloader.h"

#include "editor/pagefile.h"
#include "editor/rowsahead.h"
#include "platform/parallel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <exception>
#include <thread>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// The heap keeps what a thread of its own freed for the next use: a
// page's blocks, freed at once, are handed back to the system.
void giveBackFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// The heap's thresholds fixed before the first page is loaded. Left to
// themselves they rise once a big block (a page's bytes) is freed, to
// 32 MB for what is taken from the heap rather than mapped, and 64 MB for
// what a heap keeps free at its end; a thread's heap keeps that end even
// through malloc_trim, so a cancelled Open left some 30 MB behind for
// good. Fixed, a block of 4 MB and more is mapped and unmapped as it goes,
// and a heap gives back what lies free at its end beyond 4 MB.
void fixHeapThresholds()
{
#ifdef __GLIBC__
    static const bool fixed = [] {
        constexpr int kThreshold = 4 << 20;
        return mallopt(M_MMAP_THRESHOLD, kThreshold) == 1 && mallopt(M_TRIM_THRESHOLD, kThreshold) == 1;
    }();
    Q_UNUSED(fixed);
#endif
}

// A stopped load's text and what of it went into the document, let go
// side by side: the system takes about 0.1 ms to take back each megabyte
// on one thread, and a 256 MB page holds 512 MB of text in each. The
// text's pages go back in parts on the pool's threads (the heap's own
// header and the next block's lie outside the whole pages given back)
// while the document empties on this one, where it lives.
void dropBoth(QString &&text, panedocument::Incoming &incoming)
{
    std::thread other([dropped = std::move(text)]() mutable {
#ifdef __linux__
        const auto pageSize = quintptr(sysconf(_SC_PAGESIZE));
        const auto from = (quintptr(dropped.constData()) + pageSize - 1) / pageSize;
        const auto to = (quintptr(dropped.constData() + dropped.size())) / pageSize;
        if (to > from) {
            const auto pages = qsizetype(to - from);
            const qsizetype parts = std::min<qsizetype>(8, parallel::partsFor(pages * qsizetype(pageSize)));
            parallel::forEachPart(parts, [&](qsizetype k) {
                const quintptr first = from + quintptr(pages * k / parts);
                const quintptr last = from + quintptr(pages * (k + 1) / parts);
                madvise(reinterpret_cast<void *>(first * pageSize), (last - first) * pageSize, MADV_DONTNEED);
            });
        }
#endif
        dropped = QString();
    });
    incoming.empty();
    other.join();
}

} // namespace

// Shared with the thread, which may outlive an abandoned loader's wait.
struct PageLoader::State {
    QString path;
    std::optional<textcodec::Encoding> encoding;
    std::function<void()> beforeRead;
    std::atomic<bool> abandoned = false;
    // The caret panel's rows, counted beside the filling.
    std::unique_ptr<rowsahead::Counter> rows;
    // Written by the thread before it ends, read after.
    Loaded loaded;
    std::exception_ptr error;
};

PageLoader::PageLoader(const QString &path, QPlainTextEdit &pane, BeforeRead beforeRead,
                       std::optional<textcodec::Encoding> encoding, QObject *parent)
    : QObject(parent), m_state(std::make_shared<State>())
{
    fixHeapThresholds();
    m_state->path = path;
    m_state->encoding = encoding;
    m_state->beforeRead = std::move(beforeRead);
    m_state->rows = std::make_unique<rowsahead::Counter>(pane);
    m_state->loaded.document = std::make_unique<panedocument::Incoming>(pane);
    m_thread = QThread::create([state = m_state] {
        panedocument::Incoming &incoming = *state->loaded.document;
        const auto stopped = [&state] { return state->abandoned.load(std::memory_order_relaxed); };
        try {
            if (state->beforeRead)
                state->beforeRead();
            if (!stopped()) {
                pagefile::Page page = pagefile::read(state->path, stopped, state->encoding);
                state->loaded.detected = page.detected;
                state->rows->start(page.text, stopped);
                if (!stopped() && incoming.fill(page.text, stopped)) {
                    state->rows->apply(incoming.document(), stopped);
                }
                // Stopped at any point, filled or not, the page goes here,
                // where its document lives: once this thread has ended it
                // would go on the pane's.
                if (stopped() && !page.text.isEmpty()) {
                    // The count lets go of its share of the text first.
                    state->rows->stop();
                    dropBoth(std::move(page.text), incoming);
                }
            }
        } catch (...) {
            state->error = std::current_exception();
        }
        state->rows->stop();
        incoming.sendHome();
    });
    m_thread->setObjectName(QStringLiteral("PageLoader"));
    m_thread->setParent(this);
    m_state->loaded.document->moveTo(m_thread);
    connect(m_thread, &QThread::finished, this, &PageLoader::finished);
    m_thread->start();
}

PageLoader::~PageLoader()
{
    m_state->abandoned = true;
    m_thread->wait();
    const bool dropped = bool(m_state->loaded.document);
    delete m_thread;
    m_state.reset();
    if (dropped)
        giveBackFreedMemory();
}

bool PageLoader::wait(int ms)
{
    return m_thread->wait(ms < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(ms));
}

PageLoader::Loaded PageLoader::take()
{
    wait(-1);
    if (m_state->error)
        std::rethrow_exception(std::exchange(m_state->error, nullptr));
    return std::move(m_state->loaded);
}

void PageLoader::abandon(std::unique_ptr<PageLoader> loader)
{
    loader->m_state->abandoned = true;
    // Deleted once the thread ends; as the program quits at the latest,
    // waiting for it, while the hidden view can still go as a widget goes.
    PageLoader *left = loader.release();
    left->setParent(QCoreApplication::instance());
    connect(left, &PageLoader::finished, left, &QObject::deleteLater);
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, left, [left] { delete left; });
    if (left->m_thread->isFinished())
        left->deleteLater();
}
