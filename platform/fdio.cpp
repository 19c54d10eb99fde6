/*
 * Moves whole contents through raw descriptors, where one system call may transfer less than asked
 * or be interrupted. Both functions loop until all bytes are through, retry on EINTR and hand back
 * any other errno. writeAll moves the descriptor's offset; copyContents gives its own positions
 * and leaves both offsets alone.
 */
#include "platform/fdio.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <memory>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace fdio {

int writeAll(int fd, const QList<QByteArrayView> &pieces, bool halfOnly)
{
    std::vector<iovec> parts;
    parts.reserve(size_t(pieces.size()));
    for (const QByteArrayView piece : pieces)
        parts.push_back({const_cast<char *>(piece.data()), size_t(piece.size())});
    if (halfOnly && !parts.empty()) {
        // Five bytes become two. The loop writes them as usual, and ENOSPC is returned at the end.
        parts.resize(1);
        parts[0].iov_len /= 2;
    }
    size_t first = 0;
    while (first < parts.size()) {
        // writev refuses more than IOV_MAX pieces in a call, so a longer list goes out in several.
        const ssize_t w = ::writev(fd, parts.data() + first, int(std::min<size_t>(parts.size() - first, IOV_MAX)));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // Past what was written; a piece written in part goes on from there.
        size_t left = size_t(w);
        // With pieces of 3 and 5 bytes and 4 written, the first is passed and the second goes on
        // from its byte 1 with 4 left. Empty pieces are passed here too.
        while (first < parts.size() && left >= parts[first].iov_len) {
            left -= parts[first].iov_len;
            ++first;
        }
        if (left > 0) {
            parts[first].iov_base = static_cast<char *>(parts[first].iov_base) + left;
            parts[first].iov_len -= left;
        }
    }
    return halfOnly ? ENOSPC : 0;
}

int copyContents(int from, int to)
{
    constexpr size_t kChunk = 1 << 20;
    const std::unique_ptr<char[]> buffer(new char[kChunk]);
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(from, buffer.get(), kChunk, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::pwrite(to, buffer.get() + done, size_t(n - done), at + done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                return errno;
            done += w;
        }
        at += n;
    }
    // Cuts off what a longer old content leaves past the copied bytes.
    return ::ftruncate(to, at) == 0 ? 0 : errno;
}

} // namespace fdio
