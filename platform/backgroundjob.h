#pragma once
// Work that would hold the window up (encoding a 20 MB page) done on a
// thread of the program's own, its result handed back on the thread of
// the object that asked for it. The work gets nothing of the asker's: what
// it reads it owns (a copy taken before), so the asker may change or go
// meanwhile; once the asker has gone, the result goes nowhere.

#include <QFutureWatcher>
#include <QObject>
#include <QPromise>

#include <functional>
#include <memory>

namespace backgroundjob {

// Runs the job on the thread: one, so the jobs run in the order given.
void startOnThread(std::function<void()> job);

// Runs work there, then done(its result) on the asker's thread, unless the
// asker has gone by then.
template <class Result>
void run(QObject *asker, std::function<Result()> work, std::function<void(Result)> done)
{
    auto promise = std::make_shared<QPromise<Result>>();
    auto *watcher = new QFutureWatcher<Result>(asker);
    QObject::connect(watcher, &QFutureWatcherBase::finished, asker, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        done(watcher->future().result());
    });
    watcher->setFuture(promise->future());
    startOnThread([promise, work = std::move(work)] {
        promise->start();
        promise->addResult(work());
        promise->finish();
    });
}

} // namespace backgroundjob
