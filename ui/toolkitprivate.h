#pragma once
// What the program asks of the toolkit that only Qt's private interface
// gives, outside the document's buffer (see editor/pagetext/textbuffer.h):
// a new Qt touches this file and that one.

#include <QEvent>
#include <QList>
#include <QString>
#include <QTextLayout>

class QAccessibleEvent;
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

} // namespace toolkitprivate
