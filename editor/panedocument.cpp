#include "editor/panedocument.h"

#include "editor/pagetext/pagetext.h"
#include "ui/toolkitprivate.h"

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTextDocument>
#include <QThread>

namespace panedocument {

namespace {

// The characters from which a page the pane no longer shows is deleted on
// the retirer's thread: about 2 ms of deletion.
constexpr int kRetiredOnThread = 1 << 20;

// Tells the followers, a hidden child of the pane made at the first use.
class Notifier : public QObject {
    Q_OBJECT
public:
    explicit Notifier(QPlainTextEdit &pane) : QObject(&pane)
    {
        setObjectName(QStringLiteral("paneDocumentNotifier"));
    }

Q_SIGNALS:
    void replaced(QTextDocument *document);
};

Notifier &notifier(QPlainTextEdit &pane)
{
    auto *found = pane.findChild<Notifier *>(QString(), Qt::FindDirectChildrenOnly);
    return found ? *found : *new Notifier(pane);
}

// The thread that deletes the pane's old documents, a hidden child of the
// pane made at the first use.
class Retirer : public QObject {
    Q_OBJECT
public:
    explicit Retirer(QPlainTextEdit &pane) : QObject(&pane)
    {
        setObjectName(QStringLiteral("paneDocumentRetirer"));
        m_thread.setObjectName(QStringLiteral("tarm-retired-pages"));
        m_thread.start(QThread::LowPriority);
    }
    ~Retirer() override
    {
        // What is still to delete goes as the thread ends.
        m_thread.quit();
        m_thread.wait();
    }

    void retire(QTextDocument *document)
    {
        document->moveToThread(&m_thread);
        document->deleteLater();
    }

private:
    QThread m_thread;
};

Retirer &retirer(QPlainTextEdit &pane)
{
    auto *found = pane.findChild<Retirer *>(QString(), Qt::FindDirectChildrenOnly);
    return found ? *found : *new Retirer(pane);
}

} // namespace

Incoming::Incoming(QPlainTextEdit &pane)
    : m_document(std::make_unique<QTextDocument>()), m_home(pane.thread()), m_width(pane.viewport()->width())
{
    const QTextDocument &like = *pane.document();
    m_document->setDefaultFont(like.defaultFont());
    m_document->setDefaultTextOption(like.defaultTextOption());
    m_document->setDocumentMargin(like.documentMargin());
    // Two blocks: emptying them for the fill is then a change of the block
    // count, which the layout takes without laying out the block left. A
    // block laid out on the filling thread would keep fonts of that
    // thread's, which go when it ends.
    m_document->setPlainText(QStringLiteral("\n"));
    m_document->setDocumentLayout(new QPlainTextDocumentLayout(m_document.get()));
    m_view = std::make_unique<QPlainTextEdit>();
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setLineWrapMode(pane.lineWrapMode());
    // What the view lays out at is its viewport's width, set here as the
    // view is never shown.
    m_view->viewport()->resize(pane.viewport()->size());
    m_view->setDocument(m_document.get());
    // Nothing on the pane's thread is to hear of the fill: the view would
    // answer there while the text goes on changing on the other.
    QObjectList listeners = m_view->findChildren<QObject *>();
    listeners << m_view.get();
    for (const QObject *listener : std::as_const(listeners)) {
        m_document->disconnect(listener);
        m_document->documentLayout()->disconnect(listener);
    }
}

Incoming::~Incoming()
{
    // The view first: it lets the document's layout go as it goes.
    m_view.reset();
    m_document.reset();
}

void Incoming::moveTo(QThread *thread)
{
    m_document->moveToThread(thread);
}

bool Incoming::fill(const QString &text, const std::function<bool()> &stopped)
{
    // A block alone in the document is laid out at once as it changes: a
    // text that makes one block (one line, not cut in pieces) is left to
    // the pane's thread.
    if (!text.contains(u'\n') && !pagetext::hasLongLine(text)) {
        m_onHome = text;
        m_fillOnHome = true;
        return true;
    }
    return pagetext::fill(*m_document, text, stopped);
}

void Incoming::empty()
{
    m_onHome = QString();
    m_fillOnHome = false;
    m_document->clear();
}

void Incoming::sendHome()
{
    if (m_document->thread() != m_home)
        m_document->moveToThread(m_home);
}

void replace(QPlainTextEdit &pane, std::unique_ptr<Incoming> incoming)
{
    Notifier &tell = notifier(pane);
    if (incoming->m_fillOnHome)
        pagetext::fill(*incoming->m_document, std::exchange(incoming->m_onHome, QString()));
    QTextDocument *document = incoming->m_document.release();
    QTextDocument *old = pane.document();
    // Out of the pane's hands, so that its followers still have the old
    // document, whole, until they have bound themselves to the new one.
    old->setParent(nullptr);
    document->setParent(&pane);
    pane.setDocument(document);
    // The hidden view goes, and the layout has no view laid out but the
    // pane's; a pane that changed its width meanwhile takes the new width.
    const int width = incoming->m_width;
    incoming.reset();
    if (pane.viewport()->width() != width && !toolkitprivate::followPaneWidth(pane))
        pane.setDocument(document);
    // Laying out would have had it painted; the new page is painted all
    // the same.
    pane.viewport()->update();
    Q_EMIT tell.replaced(document);
    retire(pane, std::unique_ptr<QTextDocument>(old));
}

void replaceWithText(QPlainTextEdit &pane, const QString &text)
{
    // A small page takes the text in place: clearing it costs less than a
    // document of its own.
    if (pane.document()->characterCount() < kRetiredOnThread) {
        pane.setExtraSelections({});
        pane.setPlainText(text);
        return;
    }
    auto incoming = std::make_unique<Incoming>(pane);
    incoming->fill(text);
    replace(pane, std::move(incoming));
}

void retire(QPlainTextEdit &pane, std::unique_ptr<QTextDocument> document)
{
    Q_ASSERT(!document->parent() && document->thread() == pane.thread());
    // The marks shown over the old page (a tag's partner) are cursors into
    // it, and mean nothing on the new one.
    pane.setExtraSelections({});
    // A page of a few screens goes at once, without the thread.
    if (document->characterCount() < kRetiredOnThread)
        return;
    document->disconnect();
    for (QObject *child : document->findChildren<QObject *>())
        child->disconnect();
    toolkitprivate::letCursorsGo(*document);
    retirer(pane).retire(document.release());
}

QMetaObject::Connection onReplaced(QPlainTextEdit &pane, QObject *receiver,
                                   std::function<void(QTextDocument *)> rebind)
{
    return QObject::connect(&notifier(pane), &Notifier::replaced, receiver, std::move(rebind));
}

} // namespace panedocument

#include "panedocument.moc"
