#include "editor/panedocument.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocument>

namespace panedocument {

namespace {

// Tells the followers, a hidden child of the pane made at the first use.
// It also keeps the document the pane was made with: EditorPane watches
// the line lengths of that one (it binds its watch once, in its
// constructor), so that document, emptied, passes on what every later
// document of the pane announces.
class Notifier : public QObject {
    Q_OBJECT
public:
    explicit Notifier(QPlainTextEdit &pane) : QObject(&pane), m_first(pane.document())
    {
        setObjectName(QStringLiteral("paneDocumentNotifier"));
    }

    QTextDocument *first() const { return m_first; }

Q_SIGNALS:
    void replaced(QTextDocument *document);

private:
    QPointer<QTextDocument> m_first;
};

Notifier &notifier(QPlainTextEdit &pane)
{
    auto *found = pane.findChild<Notifier *>(QString(), Qt::FindDirectChildrenOnly);
    return found ? *found : *new Notifier(pane);
}

} // namespace

void replace(QPlainTextEdit &pane, QTextDocument *document)
{
    Notifier &tell = notifier(pane);
    QTextDocument *old = pane.document();
    // Out of the pane's hands, so that its followers still have the old
    // document, whole, until they have bound themselves to the new one.
    old->setParent(nullptr);
    document->setParent(&pane);
    pane.setDocument(document);
    Q_EMIT tell.replaced(document);
    if (old != tell.first()) {
        delete old;
    } else {
        old->setParent(&tell);
        // Its text goes; what it held is nobody's any more.
        const QSignalBlocker quiet(old);
        old->clear();
        old->setUndoRedoEnabled(false);
    }
    if (QTextDocument *first = tell.first()) {
        QObject::connect(document, &QTextDocument::contentsChange, first, &QTextDocument::contentsChange);
        // The whole text is new: the pane decides its wrapping afresh.
        Q_EMIT first->contentsChange(0, 0, document->characterCount());
    }
}

QMetaObject::Connection onReplaced(QPlainTextEdit &pane, QObject *receiver,
                                   std::function<void(QTextDocument *)> rebind)
{
    return QObject::connect(&notifier(pane), &Notifier::replaced, receiver, std::move(rebind));
}

} // namespace panedocument

#include "panedocument.moc"
