#pragma once
// The pane's document replaced whole: Open fills a document of its own on
// another thread while the page on show stays as it is, and the pane then
// takes it in place of its own (see editor/pageloader.h). Whatever follows
// the pane's document (the line count, the colouring, find, the journal)
// binds itself again to the new one when it is told.

#include <QMetaObject>

#include <functional>

class QObject;
class QPlainTextEdit;
class QTextDocument;

namespace panedocument {

// Gives the pane `document`, which lives on the pane's thread and is laid
// out by a QPlainTextDocumentLayout, and deletes the one it had; then
// tells every follower. The pane becomes the document's parent.
void replace(QPlainTextEdit &pane, QTextDocument *document);

// Calls `rebind` with the pane's new document after every replace(),
// while `receiver` lives.
QMetaObject::Connection onReplaced(QPlainTextEdit &pane, QObject *receiver,
                                   std::function<void(QTextDocument *)> rebind);

} // namespace panedocument
