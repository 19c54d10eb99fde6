#pragma once
// Faults that a test makes the writing of files meet, so that the failure
// paths can be driven on a machine whose disk has room: a full disk, a
// failed putting back of the old bytes, a look at the new copy the moment
// it is made. The program itself passes none. A test owns one, hands it
// to what writes (atomicfile::write, the page document, a settings file,
// a dialog that saves) and arms it before the command; each fault armed
// is met by the next write that takes it, and then is gone.

#include <QByteArray>

#include <functional>
#include <utility>

class WriteFaults {
public:
    // The next write throws as if it ran out of space after writing half of
    // its bytes.
    void failNextWrite() { m_fullDisk = true; }
    // The next time old bytes are put back after a failed write in place,
    // putting them back fails.
    void failNextRestore() { m_restoreFails = true; }
    // Called with each new copy's descriptor and path right after it is
    // made, before anything else is done to it; empty to stop.
    void setCreatedHook(std::function<void(int fd, const QByteArray &path)> hook) { m_created = std::move(hook); }

    // For the writers: whether the fault is met now (it is then used up).
    bool takeFullDisk() { return std::exchange(m_fullDisk, false); }
    bool takeRestoreFailure() { return std::exchange(m_restoreFails, false); }
    void created(int fd, const QByteArray &path) const
    {
        if (m_created)
            m_created(fd, path);
    }

private:
    bool m_fullDisk = false;
    bool m_restoreFails = false;
    std::function<void(int, const QByteArray &)> m_created;
};
