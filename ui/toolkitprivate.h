#pragma once
// What the program asks of the toolkit that only Qt's private interface
// gives, outside the document's buffer (see editor/pagetext/textbuffer.h):
// a new Qt touches this file and that one.

#include <QEvent>
#include <QList>
#include <QString>
#include <QTextLayout>

class QAccessibleEvent;
class QPlainTextEdit;
class QTextDocument;
class QWindow;

namespace toolkitprivate {

// Sets the layout's formats, keeping the lines it has laid out.
// QTextLayout::setFormats throws the block's lines away (the pane would lay
// the block out again before painting it) and records a change of the
// whole block in the document, which the next edit's change notice then
// reports as its own. The layout's engine takes the formats alone.
void setFormatsKeepingLines(QTextLayout *layout, const QList<QTextLayout::FormatRange> &formats);

// Sends the notice to the desktop's screen reader bridge, as the toolkit
// does when no handler of the program's is installed; nothing where the
// platform has no bridge.
void notifyDesktopBridge(QAccessibleEvent *event);

// A key as the window system gives it.
struct SystemKey {
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    quint32 scanCode, virtualKey, nativeModifiers;
    QString text;
    bool autoRepeat;
    ushort count;
    ulong timestamp;
};
// Delivers the key to the window at once, in order with the events around
// it, back through the window system's door: shortcuts, the keyboard
// layout's Latin keys for them and the key press itself are then what they
// would have been.
void deliverKeyNow(QWindow *window, const SystemKey &key);

// Has the pane's plain text layout lay its blocks out at the width of the
// pane's viewport from now on, as a change of the pane's width does, but
// without the toolkit's walk that gives every block of the page a layout
// object and resets its line count: 650 MB and half a second for a page
// of 2,000,000 lines. Only the blocks laid out already are cleared, to be
// laid out again at the new width when shown; the others keep the line
// counts they had, which the idle count corrects (see displaylines.h).
// False, and nothing done, where the pane is not its layout's main view
// or the layout is not as this Qt builds it: the toolkit's own relayout
// is then the caller's to do.
bool followPaneWidth(QPlainTextEdit &pane);

// The layout forgets which block is the widest. When the block it names
// gets narrower, the toolkit measures every block of the page for the
// widest, giving each a layout object: 70 ms for a key typed into the
// first line of a 20 MB page. A pane that wraps its lines never scrolls
// sideways, so the widest width may stay as it is. Nothing where the
// layout is not as this Qt builds it.
void forgetWidestBlock(QPlainTextEdit &pane);

// Every cursor into the document becomes a null cursor, as when the
// document is deleted: done on the document's thread before the document
// is deleted on another, so that no cursor kept here (an extra selection,
// a word a double click selected) is changed from there.
void letCursorsGo(QTextDocument &document);

} // namespace toolkitprivate
