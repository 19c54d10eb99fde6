#pragma once
// What the program asks of the toolkit that only Qt's private interface
// gives, outside the document's buffer (see editor/pagetext/textbuffer.h):
// a new Qt touches this file and that one.

#include <QList>
#include <QTextLayout>

class QAccessibleEvent;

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

} // namespace toolkitprivate
