#pragma once
// Work on big texts split into parts done side by side: the calling thread
// takes parts too, so the work finishes even when no other thread is free.

#include <QtGlobal>

#include <functional>

namespace parallel {

// How many parts a job of this many bytes is worth splitting into: one
// below a quarter of a megabyte, never more than the threads at hand.
qsizetype partsFor(qsizetype bytes);

// Tests split small texts into many parts; 0 brings back the usual size.
void setBytesPerPartForTests(qsizetype bytes);

// Calls work(k) once for each k in [0, parts), on this thread and the
// shared pool's, and returns when every call has returned.
void forEachPart(qsizetype parts, const std::function<void(qsizetype)> &work);

} // namespace parallel
