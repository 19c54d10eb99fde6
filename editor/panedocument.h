#pragma once
// The pane's document replaced whole: Open fills a document of its own on
// another thread while the page on show stays as it is, and the pane then
// takes it in place of its own (see editor/pageloader.h). Whatever follows
// the pane's document (the line count, the colouring, find, the journal)
// binds itself again to the new one when it is told.

#include <QMetaObject>
#include <QString>

#include <functional>
#include <memory>

class QObject;
class QPlainTextEdit;
class QTextDocument;
class QThread;

namespace panedocument {

// A document on its way into the pane: made on the pane's thread, filled
// on another, then given to the pane with replace().
//
// A QPlainTextEdit that takes a document lays the whole of it out afresh
// unless another view of it is already laid out at least as wide: on the
// 200 MB page of open_200mb that made a QTextLayout for every block: a
// stall of the interface thread and a peak of memory far over that
// figure's open_200mb_stall and open_200mb_memory. So a hidden view at the
// pane's width takes the document while it is still empty, and goes once
// the pane has it: the pane then lays out only what it shows. A change of
// its width meanwhile, or later, clears only the blocks laid out (see
// toolkitprivate::followPaneWidth).
class Incoming {
public:
    explicit Incoming(QPlainTextEdit &pane);
    ~Incoming();
    Incoming(const Incoming &) = delete;
    Incoming &operator=(const Incoming &) = delete;

    // Hands the document to the thread that fills it.
    void moveTo(QThread *thread);
    // On that thread: the page's text (lines separated by '\n') in place of
    // the document's, with pagetext::fill; false when `stopped` ended it.
    bool fill(const QString &text, const std::function<bool()> &stopped = {});
    // On that thread, for a page that is dropped: what went in goes there,
    // not on the pane's thread, which it would hold up.
    void empty();
    // On that thread: the document being filled.
    QTextDocument &document() { return *m_document; }
    // On that thread, filled or not: the document back to the pane's.
    void sendHome();

private:
    friend void replace(QPlainTextEdit &pane, std::unique_ptr<Incoming> incoming);

    std::unique_ptr<QTextDocument> m_document;
    std::unique_ptr<QPlainTextEdit> m_view;
    QThread *m_home;
    int m_width;
    // A text of one line: filled on the pane's thread (see fill()).
    QString m_onHome;
    bool m_fillOnHome = false;
};

// Gives the pane the document, deletes the one it had, and tells every
// follower. The pane becomes the document's parent.
void replace(QPlainTextEdit &pane, std::unique_ptr<Incoming> incoming);

// Calls `rebind` with the pane's new document after every replace(),
// while `receiver` lives.
QMetaObject::Connection onReplaced(QPlainTextEdit &pane, QObject *receiver,
                                   std::function<void(QTextDocument *)> rebind);

} // namespace panedocument
