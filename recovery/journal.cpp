#include "recovery/journal.h"

#include "editor/pagetext/pagetext.h"
#include "editor/panedocument.h"
#include "platform/errors.h"
#include "platform/heldrecord.h"
#include "platform/statepaths.h"
#include "recovery/journalfile.h"
#include "recovery/journalschedule.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPlainTextEdit>
#include <QTextDocument>

// Used on the journal's thread alone, one task after the other.
struct Journal::Worker {
    heldrecord::Record record;
    QByteArray name;
};

Journal::Journal(QPlainTextEdit *pane, std::function<Page()> page, QObject *parent)
    : QObject(parent), m_pane(pane), m_document(pane->document()), m_page(std::move(page)),
      m_worker(std::make_shared<Worker>())
{
    m_worker->name = QByteArray::number(QCoreApplication::applicationPid()) + '-'
                     + QByteArray::number(QDateTime::currentMSecsSinceEpoch());
    // One thread, made at the first write: tasks run in the order given,
    // so a removal never overtakes the write before it.
    m_thread.setMaxThreadCount(1);
    m_timer.setSingleShot(true);
    m_clock.start();
    connect(&m_timer, &QTimer::timeout, this, &Journal::startCopy);
    connect(m_document, &QTextDocument::contentsChange, this, &Journal::edited);
    connect(m_document, &QTextDocument::modificationChanged, this, &Journal::modificationChanged);
    panedocument::onReplaced(*pane, this, [this](QTextDocument *document) { bind(document); });
}

// Open put a document of its own in the pane: a copy of the old one under
// way stops, and the journal goes or stays by the new one's modified mark,
// as after a change of it.
void Journal::bind(QTextDocument *document)
{
    disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    connect(m_document, &QTextDocument::contentsChange, this, &Journal::edited);
    connect(m_document, &QTextDocument::modificationChanged, this, &Journal::modificationChanged);
    m_copy.reset();
    ++m_revision;
    modificationChanged(m_document->isModified());
}

Journal::~Journal()
{
    // A normal close: the journal goes with the program.
    m_copy.reset();
    removeRecord();
    m_thread.waitForDone();
}

void Journal::edited()
{
    ++m_revision;
    if (!m_document->isModified())
        return;
    m_lastEdit = m_clock.elapsed();
    if (m_firstUnwritten < 0)
        m_firstUnwritten = m_lastEdit;
    schedule();
}

void Journal::modificationChanged(bool modified)
{
    if (modified) {
        edited();
        return;
    }
    m_timer.stop();
    m_copy.reset();
    m_firstUnwritten = m_lastEdit = -1;
    m_spare = QString();
    removeRecord();
}

void Journal::schedule()
{
    // A copy or write under way: the next is scheduled when it ends.
    if (!isIdle() || m_firstUnwritten < 0)
        return;
    m_timer.start(int(journalschedule::delay(m_clock.elapsed(), m_lastEdit, m_firstUnwritten, m_lastWrite,
                                             m_document->characterCount())));
}

void Journal::writeNow()
{
    m_timer.stop();
    startCopy();
}

void Journal::startCopy()
{
    if (!isIdle() || !m_document->isModified())
        return;
    m_lastWrite = m_clock.elapsed();
    m_firstUnwritten = m_lastEdit = -1;
    m_copy.emplace(*m_document, std::move(m_spare));
    m_copyRevision = m_revision;
    copySlice();
}

void Journal::copySlice()
{
    if (!m_copy)
        return;
    if (m_copyRevision != m_revision) {
        // An edit came between two slices: the copy starts again.
        m_copy.emplace(*m_document, m_copy->take().text);
        m_copyRevision = m_revision;
    }
    if (!m_copy->copyMore(kSliceChars)) {
        QTimer::singleShot(0, this, &Journal::copySlice);
        return;
    }
    journalfile::Header header;
    const Page page = m_page();
    header.written = QDateTime::currentDateTime();
    header.fileName = page.fileName;
    header.identity = page.identity;
    header.encoding = page.encoding;
    // Counted in the text, which is what the journal holds: the restored
    // page may be cut in pieces elsewhere.
    header.caret = int(PageText(*m_pane->document()).toText(m_pane->textCursor().position()));
    auto copied = std::make_shared<DocumentCopy::Copied>(m_copy->take());
    m_copy.reset();
    m_writing = true;
    m_mayExist = true;
    m_thread.start([this, worker = m_worker, copied, header]() mutable {
        QString text = DocumentCopy::finish(std::move(*copied));
        const QByteArray utf8 = text.toUtf8();
        header.textBytes = utf8.size();
        const QByteArray head = journalfile::header(header);
        QString error;
        try {
            if (worker->record.isHeld())
                worker->record.replace({head, utf8}, true);
            else
                worker->record = heldrecord::Record::create(statepaths::Folder::Recovery, worker->name,
                                                            {head, utf8}, true);
        } catch (const tarm::Error &e) {
            error = e.text();
        }
        QMetaObject::invokeMethod(this, [this, error, spare = std::move(text)]() mutable {
            finished(error, std::move(spare));
        }, Qt::QueuedConnection);
    });
}

void Journal::finished(const QString &error, QString spare)
{
    m_writing = false;
    if (m_document->isModified())
        m_spare = std::move(spare);
    if (!error.isEmpty()) {
        // Tried again 30 s from now, or 2 s after the next edit.
        if (m_firstUnwritten < 0)
            m_firstUnwritten = m_clock.elapsed();
        if (m_failure.isEmpty()) {
            m_failure = QStringLiteral("Автосохранение невозможно: ") + error;
            Q_EMIT failed(m_failure);
        }
    } else {
        if (!m_failure.isEmpty())
            Q_EMIT resumed(std::exchange(m_failure, QString()));
        Q_EMIT written();
    }
    schedule();
}

void Journal::adopt(heldrecord::Record &&record)
{
    auto adopted = std::make_shared<heldrecord::Record>(std::move(record));
    m_mayExist = true;
    m_thread.start([worker = m_worker, adopted] {
        worker->record.remove();
        worker->record = std::move(*adopted);
    });
}

void Journal::removeRecord()
{
    if (!m_mayExist)
        return;
    m_mayExist = false;
    m_thread.start([worker = m_worker] { worker->record.remove(); });
}
