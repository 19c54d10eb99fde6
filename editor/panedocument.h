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

// Gives the pane the document, tells every follower, and has the one it
// had deleted on a thread of its own (see retire()). The pane becomes the
// document's parent.
void replace(QPlainTextEdit &pane, std::unique_ptr<Incoming> incoming);

// The text (lines separated by '\n') in place of the pane's, as
// setPlainText() does; a large page is not cleared but replaced, with a
// document made here: New's page in place of the page on show.
void replaceWithText(QPlainTextEdit &pane, const QString &text);

// Deletes a document the pane no longer shows on a thread kept for it,
// where its memory goes back to the system: 170 ms on the interface
// thread for a page of 2,000,000 lines. Safe as the document is nobody's
// now: it has no parent, nothing hears its signals or its children's any
// more, every cursor into it is a null cursor (see
// toolkitprivate::letCursorsGo), and it and its children (its layout, its
// join keeper, its frame) belong to that thread before it is deleted
// there. What it still shares with the interface thread (fonts, formats,
// the text's pieces) is shared through atomic counts. The pane waits for
// the thread as it goes.
void retire(QPlainTextEdit &pane, std::unique_ptr<QTextDocument> document);

// Calls `rebind` with the pane's new document after every replace(),
// while `receiver` lives.
QMetaObject::Connection onReplaced(QPlainTextEdit &pane, QObject *receiver,
                                   std::function<void(QTextDocument *)> rebind);

} // namespace panedocument
