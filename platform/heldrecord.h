#pragma once
// Records of unfinished work, one small file each in a folder of the state
// folder, each held under an flock lock by the process doing the work. A
// record nobody holds belongs to a process that has ended before finishing,
// and whoever finds it may finish or undo that work. flock, not fcntl: an
// fcntl lock goes at the first close of any descriptor of the file, in any
// part of the process.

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
    // tarm::Error with the input/output text of the failure.
    static Record create(const QString &folder, QByteArrayView text, bool durable);
    // The same under a name of the caller's (the record's file is
    // name.rec), from pieces one after the other.
    static Record create(const QString &folder, const QByteArray &name, const QList<QByteArrayView> &pieces,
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
    const QByteArray &path() const { return m_path; }
    // Into another folder (made when missing), still held; throws
    // tarm::Error.
    void moveInto(const QString &folder);
    // The work is done: the record goes.
    void remove();
    // Lets the record go and keeps it, as the destructor does.
    void release();

private:
    friend std::vector<Record> takeAbandoned(const QString &folder);
    int m_fd = -1;
    QByteArray m_path;
};

// Takes and holds each record in folder that no live process holds, and
// removes the ones half made by a process that ended.
std::vector<Record> takeAbandoned(const QString &folder);

// Calls handle for each record in folder that no live process holds, with
// the record held meanwhile; the record is removed when handle returns
// true. Records half made by a process that ended are removed.
void forEachAbandoned(const QString &folder, const std::function<bool(QByteArrayView text)> &handle);

} // namespace heldrecord
