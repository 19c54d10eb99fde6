#pragma once
// Work on big texts split into parts done side by side: the calling thread
// takes parts too, so the work finishes even when no other thread is free.

#include <QtGlobal>

#include <functional>

namespace parallel {

// How many parts a job of this many bytes is worth splitting into: one
// below a quarter of a megabyte, never more than the threads at hand.
qsizetype partsFor(qsizetype bytes);

// How many parts of the usual size a job of this many bytes makes when its
// parts are consumed in order (any number: they are done a window at a
// time).
qsizetype piecesFor(qsizetype bytes);

// Tests split small texts into many parts; 0 brings back the usual size.
void setBytesPerPartForTests(qsizetype bytes);

// Calls work(k) once for each k in [0, parts), on this thread and the
// shared pool's, and returns when every call has returned.
void forEachPart(qsizetype parts, const std::function<void(qsizetype)> &work);

// As forEachPart, and calls consume(k) on this thread for each k in
// order as soon as work(k) has returned; no work runs far ahead of what
// is consumed. When consume throws, no later part
// is consumed; the exception comes out once every work(k) has returned.
void forEachPartInOrder(qsizetype parts, const std::function<void(qsizetype)> &work,
                        const std::function<void(qsizetype)> &consume);

} // namespace parallel
