#pragma once
// The program's own thread for background jobs (platform/backgroundjob.h)
// held until open() or the end of the scope: whatever is started on it
// meanwhile is on its way, deterministically, while the test acts.

#include "platform/backgroundjob.h"

#include <QSemaphore>

#include <memory>

namespace testsupport {

class HeldThread {
public:
    HeldThread() { backgroundjob::startOnThread([s = m_semaphore] { s->acquire(); }); }
    ~HeldThread() { open(); }
    HeldThread(const HeldThread &) = delete;
    HeldThread &operator=(const HeldThread &) = delete;

    void open()
    {
        if (!m_open)
            m_semaphore->release();
        m_open = true;
    }

private:
    std::shared_ptr<QSemaphore> m_semaphore = std::make_shared<QSemaphore>();
    bool m_open = false;
};

} // namespace testsupport
