#pragma once
// Writing a file in place (where its folder takes no new file, or where
// other names or another owner share it) without ever losing the old bytes:
// a whole copy of them is first put in the state folder's backup/, on the
// disk, with a record of the file it belongs to; the new bytes go into the
// file and onto the disk; only then do the copy and its record go. A failed
// write puts the old bytes back. A program killed while writing leaves the
// record, and the next start puts the old bytes back into the torn file,
// unless the file has been changed since.

#include "platform/heldrecord.h"
#include "platform/statefiles.h"
#include "platform/writefaults.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace inplacewrite {

class Writer {
public:
    // Opens the existing file for writing and keeps the copy of its bytes.
    // Throws tarm::Error with the input/output text of the failure, the
    // file unchanged, when the file cannot be opened, or when the copy
    // cannot be made ("Не удалось сохранить резервную копию в %s: " and
    // why). Faults, where a test passes them, are met by this writer.
    explicit Writer(const QByteArray &target, WriteFaults *faults = nullptr);
    // Not committed: the old bytes are put back.
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    // Throws tarm::Error after putting the old bytes back (or, where that
    // fails too, an error that says where the copy is).
    void write(const QList<QByteArrayView> &pieces, bool halfOnly);
    // The new bytes cut to length and on the disk; the copy goes.
    void commit();
    int descriptor() const { return m_fd; }

private:
    void keepUntilSoon();
    [[noreturn]] void putBack(int err);
    bool restore();

    QByteArray m_target;
    statefiles::Folder m_backup;
    QByteArray m_copyName;
    QByteArray m_copyPath;   // for messages
    int m_fd = -1;
    int m_copy = -1;
    qint64 m_oldModifiedNs = 0;
    qint64 m_until = 0;
    qint64 m_written = 0;
    heldrecord::Record m_record;
    WriteFaults *m_faults = nullptr;
};

// At start-up: the old bytes put back into every file a killed program
// left torn. One line for the status bar per file found, saying what was
// done ("Файл %s восстановлен после сбоя.").
QStringList recoverAbandoned();

} // namespace inplacewrite
