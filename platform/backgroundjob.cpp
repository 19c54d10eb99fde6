#include "platform/backgroundjob.h"

#include <QThreadPool>

namespace backgroundjob {

void startOnThread(std::function<void()> job)
{
    // Left when the program ends until its last job is done.
    static QThreadPool pool;
    pool.setMaxThreadCount(1);
    pool.start(std::move(job));
}

} // namespace backgroundjob
