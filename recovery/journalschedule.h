#pragma once
// When the journal is written: 2 s after the last edit, and at least every
// 30 s while the edits go on; a page over 64 MB at most once a minute,
// since each write copies it whole. Times in milliseconds on one clock.

#include <QtGlobal>

#include <algorithm>

namespace journalschedule {

constexpr qint64 kQuietMs = 2000;
constexpr qint64 kAtLeastEveryMs = 30000;
constexpr qint64 kBigPageChars = 64ll << 20;
constexpr qint64 kBigPageEveryMs = 60000;

// How long from now until the next write. firstUnwritten: the first change
// the journal does not hold yet; lastEdit: the last edit since the last
// write began, -1 for none (after a failed write: it is tried again 30 s
// later, or 2 s after the next edit); lastWrite: when the last write
// began, -1 for never.
inline qint64 delay(qint64 now, qint64 lastEdit, qint64 firstUnwritten, qint64 lastWrite, qint64 pageChars)
{
    qint64 due = firstUnwritten + kAtLeastEveryMs;
    if (lastEdit >= 0)
        due = std::min(due, lastEdit + kQuietMs);
    if (pageChars > kBigPageChars && lastWrite >= 0)
        due = std::max(due, lastWrite + kBigPageEveryMs);
    return std::max<qint64>(0, due - now);
}

} // namespace journalschedule
