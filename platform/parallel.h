#pragma once
// Work on big texts split into parts done side by side: the calling thread
// takes parts too, so the work finishes even when no other thread is free.

#include <QtGlobal>

#include <functional>
#include <vector>

namespace parallel {

// How big a job's parts are. The usual size suits every job: small enough
// that a part held up on a processor another program has taken costs
// little beside the whole job, large enough that taking a part costs
// nothing beside doing it. Tests split small texts into many parts.
struct Split {
    qsizetype bytesPerPart = 64 * 1024;
};

// How many parts a job of this many bytes is worth splitting into: one
// below four parts' worth, and otherwise many more than there are
// threads, so that a thread held up elsewhere holds up only a small part
// and the others, the caller among them, do the rest.
qsizetype partsFor(qsizetype bytes, Split split = {});

// How many parts of four parts' worth a job of this many bytes makes when
// its parts are consumed in order (any number: they are done a window at
// a time).
qsizetype piecesFor(qsizetype bytes, Split split = {});

// How many threads a job's parts go to, this one among them: 1 where the
// process may run on one processor only, so that a job can skip what only
// splitting it needs.
unsigned threads();

// Where each of `parts` parts of n units starts, and n at the end: even
// shares after a first one of `first` units (none when 0), each start moved
// on while splitsUnit(at) says a part must not start at `at` (inside a
// character, or between the two halves of a line break). Every job that
// goes to the threads is split here.
std::vector<qsizetype> partStarts(qsizetype n, qsizetype parts, qsizetype first,
                                  const std::function<bool(qsizetype at)> &splitsUnit);

// Calls work(k) once for each k in [0, parts), on this thread and the
// shared pool's, and returns when every call has returned. This thread
// takes parts until none is left, so it never waits for a part nobody has
// started: however busy the machine, the job takes no longer than on this
// thread alone, but for the last parts others are still doing.
void forEachPart(qsizetype parts, const std::function<void(qsizetype)> &work);

// As forEachPart, and calls consume(k, copy) on this thread for each k in
// order as soon as work(k, copy) has returned; no work runs far ahead of
// what is consumed. This thread does part k itself when nobody has started
// it, and a later part while somebody else does k. With nothing else to do
// it waits for k no longer than a part takes: the thread holding it has
// lost its processor, and this one does k again as copy 1 (the first is
// copy 0) and consumes that. The two copies of a part run at the same time,
// so each must write to a place of its own; both have returned before
// forEachPartInOrder does. When consume throws, no later part is consumed;
// the exception comes out once every work has returned.
void forEachPartInOrder(qsizetype parts, const std::function<void(qsizetype k, int copy)> &work,
                        const std::function<void(qsizetype k, int copy)> &consume);

} // namespace parallel
