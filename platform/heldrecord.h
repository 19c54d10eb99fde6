#pragma once
// Records of unfinished work, one small file each in a folder of the state
// folder, each held under an flock lock by the process doing the work. A
// record nobody holds belongs to a process that has ended before finishing,
// and whoever finds it may finish or undo that work. flock, not fcntl: an
// fcntl lock goes at the first close of any descriptor of the file, in any
// part of the process. Every record is reached through its folder's
// descriptor (see statefiles.h), and one found abandoned is taken only when
// it may be believed.

#include "platform/statefiles.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <QList>

#include <functional>
#include <vector>

namespace heldrecord {

class Record {
public:
    Record() = default;
    Record(Record &&other) noexcept;
    Record &operator=(Record &&other) noexcept;
    Record(const Record &) = delete;
    Record &operator=(const Record &) = delete;
    // Lets the record go without removing it: it is then found by the next
    // look for abandoned records.
    ~Record();

    // Writes text as a new record in folder, which is made when missing,
    // and holds it. durable: on the disk before this returns. Throws
    // tarm::Error with the input/output text of the failure, or why the
    // folder is not used.
    static Record create(statepaths::Folder folder, QByteArrayView text, bool durable);
    // The same under a name of the caller's (the record's file is
    // name.rec), from pieces one after the other.
    static Record create(statepaths::Folder folder, const QByteArray &name, const QList<QByteArrayView> &pieces,
                         bool durable);

    bool isHeld() const { return m_fd >= 0; }
    // Writes bytes over the record's own at offset, in one write; durable:
    // on the disk before this returns.
    void overwrite(qint64 offset, QByteArrayView bytes, bool durable = false);
    // A whole new content: a new copy, held before it takes the record's
    // name, so that no look for abandoned records ever finds it free. The
    // record is as it was when this throws.
    void replace(const QList<QByteArrayView> &pieces, bool durable);
    // Up to length bytes from offset, fewer at the end of the record.
    QByteArray read(qint64 offset, qint64 length) const;
    qint64 size() const;   // -1 when not held
    QByteArray path() const { return m_folder.nativePathOf(m_name); }
    // Into another folder (made when missing), still held; throws
    // tarm::Error.
    void moveInto(statepaths::Folder folder);
    // The work is done: the record goes.
    void remove();
    // Lets the record go and keeps it, as the destructor does.
    void release();

private:
    friend std::vector<Record> takeAbandoned(statepaths::Folder folder, statefiles::SizeCheck sized);
    int m_fd = -1;
    statefiles::Folder m_folder;
    QByteArray m_name;
};

// Takes and holds each record in folder that no live process holds and
// that may be believed (its size passing sized), and removes the ones half made
// by a process that ended. A missing folder is not made; one that may not
// be used is said, and gives nothing.
std::vector<Record> takeAbandoned(statepaths::Folder folder, statefiles::SizeCheck sized = statefiles::recordSized);

// Calls handle for each record in folder that no live process holds, with
// the record held meanwhile; the record is removed when handle returns
// true. Records half made by a process that ended are removed.
void forEachAbandoned(statepaths::Folder folder, const std::function<bool(QByteArrayView text)> &handle);

} // namespace heldrecord
