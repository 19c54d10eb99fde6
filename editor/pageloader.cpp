#include "editor/pageloader.h"

#include "editor/pagefile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <exception>

namespace {

std::function<void()> &beforeRead()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

// Shared with the thread, which may outlive an abandoned loader's wait.
struct PageLoader::State {
    QString path;
    std::function<void()> beforeRead;
    std::atomic<bool> abandoned = false;
    // Written by the thread before it ends, read after.
    Loaded loaded;
    std::exception_ptr error;
};

PageLoader::PageLoader(const QString &path, QPlainTextEdit &pane, QObject *parent)
    : QObject(parent), m_state(std::make_shared<State>())
{
    m_state->path = path;
    m_state->beforeRead = beforeRead();
    m_state->loaded.document = std::make_unique<panedocument::Incoming>(pane);
    m_thread = QThread::create([state = m_state] {
        panedocument::Incoming &incoming = *state->loaded.document;
        try {
            if (state->beforeRead)
                state->beforeRead();
            if (!state->abandoned) {
                pagefile::Page page = pagefile::read(state->path);
                state->loaded.detected = page.detected;
                if (!state->abandoned)
                    incoming.fill(page.text);
            }
        } catch (...) {
            state->error = std::current_exception();
        }
        incoming.sendHome();
    });
    m_thread->setParent(this);
    m_state->loaded.document->moveTo(m_thread);
    connect(m_thread, &QThread::finished, this, &PageLoader::finished);
    m_thread->start();
}

PageLoader::~PageLoader()
{
    m_state->abandoned = true;
    m_thread->wait();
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

void PageLoader::setBeforeReadForTests(std::function<void()> hook)
{
    beforeRead() = std::move(hook);
}
