#include "platform/backgroundjob.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace backgroundjob {

namespace {

QThreadPool &pool()
{
    // Made once and never deleted; its jobs are waited for when the
    // application goes, before the program's statics a job may be using
    // (the threads of parts, the codecs) are destroyed.
    static QThreadPool *const made = [] {
        auto *one = new QThreadPool;
        one->setMaxThreadCount(1);
        qAddPostRoutine([] { pool().waitForDone(); });
        return one;
    }();
    return *made;
}

} // namespace

void startOnThread(std::function<void()> job)
{
    pool().start(std::move(job));
}

} // namespace backgroundjob
