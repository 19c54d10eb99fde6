#pragma once
// This instance's recovery journal: while the pane holds changes that are
// in no file, the page's whole text, with its file name, that file's
// identity, the encoding and the caret, in a file of its own in the state
// folder's recovery/ (see journalfile.h and journalschedule.h). Named by
// process id and start time and held under an flock lock from its first
// write, so that a journal nobody holds is one an ended run left. It goes
// when the page is saved, replaced unsaved, undone to its saved state, or
// the program closes normally.
//
// The text is copied from the document's buffer on the interface thread in
// slices of at most 4 MB, each in an event loop turn of its own, and
// encoded and written on a thread of the journal's own.

#include "editor/documentcopy.h"
#include "platform/fileidentity.h"

#include <QElapsedTimer>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QPlainTextEdit;
class QTextDocument;

namespace heldrecord {
class Record;
}

class Journal : public QObject {
    Q_OBJECT
public:
    // What the journal records of the page besides its text.
    struct Page {
        QString fileName;
        std::optional<fileidentity::Identity> identity;   // of the file when it was opened or saved
        QString encoding;
    };

    // Follows the pane's document when Open replaces it (see
    // editor/panedocument.h).
    Journal(QPlainTextEdit *pane, std::function<Page()> page, QObject *parent = nullptr);
    ~Journal() override;

    // The journal of an ended run, whose text the pane now holds, becomes
    // this instance's journal in place of its own.
    void adopt(heldrecord::Record &&record);
    // Starts a write at once rather than at its time, while the page holds
    // unsaved changes.
    void writeNow();
    // No copy or write under way.
    bool isIdle() const { return !m_copy && !m_writing; }

    // At most this many characters (4 MB) are copied in one turn.
    static constexpr qsizetype kSliceChars = 2 << 20;

Q_SIGNALS:
    // Writing failed ("Автосохранение невозможно: " and the input/output
    // text): told once, until a write works again.
    void failed(const QString &message);
    void resumed(const QString &failedMessage);
    // A write reached the disk.
    void written();

private:
    struct Worker;

    void bind(QTextDocument *document);
    void edited();
    void modificationChanged(bool modified);
    void schedule();
    void startCopy();
    void copySlice();
    void finished(const QString &error, QString spare);
    void removeRecord();

    QPlainTextEdit *m_pane;
    QTextDocument *m_document;
    std::function<Page()> m_page;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastEdit = -1;
    qint64 m_firstUnwritten = -1;
    qint64 m_lastWrite = -1;
    quint64 m_revision = 0;          // counts the document's changes
    quint64 m_copyRevision = 0;
    std::optional<DocumentCopy> m_copy;
    QString m_spare;                 // the last copy's memory, for the next
    bool m_writing = false;
    bool m_mayExist = false;         // a journal may be on the disk
    QString m_failure;               // the message shown while writes fail
    QThreadPool m_thread;
    std::shared_ptr<Worker> m_worker;
};
