#include "ui/toolkitprivate.h"

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QVariant>

#include <private/qabstracttextdocumentlayout_p.h>
#include <private/qguiapplication_p.h>
#include <private/qtextcursor_p.h>
#include <private/qtextdocument_p.h>
#include <private/qtextengine_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <qpa/qwindowsysteminterface.h>
#include <qpa/qwindowsysteminterface_p.h>

namespace toolkitprivate {

void setFormatsKeepingLines(QTextLayout *layout, const QList<QTextLayout::FormatRange> &formats)
{
    QTextEngine *engine = layout->engine();
    const QScriptLineArray lines = engine->lines;
    engine->setFormats(formats);
    engine->lines = lines;
}

void notifyDesktopBridge(QAccessibleEvent *event)
{
    if (QPlatformIntegration *platform = QGuiApplicationPrivate::platformIntegration()) {
        if (QPlatformAccessibility *bridge = platform->accessibility())
            bridge->notifyAccessibilityUpdate(event);
    }
}

void deliverKeyNow(QWindow *window, const SystemKey &key)
{
    const bool wasSynchronous = QWindowSystemInterfacePrivate::synchronousWindowSystemEvents;
    QWindowSystemInterface::setSynchronousWindowSystemEvents(true);
    QWindowSystemInterface::handleExtendedKeyEvent(window, key.timestamp, key.type, key.key, key.modifiers,
                                                   key.scanCode, key.virtualKey, key.nativeModifiers, key.text,
                                                   key.autoRepeat, key.count);
    QWindowSystemInterface::setSynchronousWindowSystemEvents(wasSynchronous);
}

namespace {

// The private part of Qt 6.4's QPlainTextDocumentLayout, which its header
// does not declare: the members in their order. followPaneWidth() checks
// three of them against what the public interface says before it believes
// the rest.
struct PlainLayoutPrivate : QAbstractTextDocumentLayoutPrivate {
    qreal width;
    qreal maximumWidth;
    int maximumWidthBlockNumber;
    int blockCount;
    void *mainViewPrivate;  // the view's QPlainTextEditPrivate
    bool blockUpdate;
    bool blockDocumentSizeChanged;
    int cursorWidth;
    int textLayoutFlags;
};

// The document's own list of its cursors, which its header keeps private:
// reached through an explicit instantiation, which the language lets name
// a private member, so that a change of the member's name or type in a new
// Qt fails the build.
struct CursorsOfDocument {
    using Type = QSet<QTextCursorPrivate *> QTextDocumentPrivate::*;
    friend Type member(CursorsOfDocument);
};
template <typename Tag, typename Tag::Type Member>
struct Reach {
    friend typename Tag::Type member(Tag) { return Member; }
};
template struct Reach<CursorsOfDocument, &QTextDocumentPrivate::cursors>;

// The pane's layout's private part, or null where the layout is not as
// this Qt builds it or the pane is not its main view.
PlainLayoutPrivate *plainLayoutOf(QPlainTextEdit &pane)
{
    QTextDocument *document = pane.document();
    auto *layout = qobject_cast<QPlainTextDocumentLayout *>(document->documentLayout());
    if (!layout)
        return nullptr;
    // The view's private part by its address alone: the sanitizer's checks
    // of a cast to its type would need type information the toolkit does
    // not export.
    void *view = QObjectPrivate::get(&pane);
    auto *d = static_cast<PlainLayoutPrivate *>(QObjectPrivate::get(layout));
    // A cursor width out of the ordinary tells this layout from a layout
    // whose members lie elsewhere.
    const int cursorWidth = layout->cursorWidth();
    layout->setCursorWidth(cursorWidth + 7);
    const bool known = d->cursorWidth == cursorWidth + 7 && d->blockCount == document->blockCount()
        && (d->mainViewPrivate == view || d->mainViewPrivate == nullptr);
    layout->setCursorWidth(cursorWidth);
    if (!known)
        return nullptr;
    d->mainViewPrivate = view;
    return d;
}

} // namespace

bool followPaneWidth(QPlainTextEdit &pane)
{
    PlainLayoutPrivate *d = plainLayoutOf(pane);
    if (!d)
        return false;
    QTextDocument *document = pane.document();
    auto *layout = static_cast<QPlainTextDocumentLayout *>(document->documentLayout());
    const qreal width = pane.viewport()->width();
    if (d->width == width)
        return true;
    d->width = d->maximumWidth = width;
    // The widest block is not known any more. Left as it was, the next
    // layout of that block, narrower than the new width, would have the
    // layout measure every block of the page for the widest, giving each
    // a layout object: what the toolkit's own relayout does too.
    d->maximumWidthBlockNumber = -1;
    // Clearing gives no block a layout object it did not have: 45 ms for
    // 2,000,000 blocks on a busy machine.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        block.clearLayout();
    Q_EMIT layout->update();
    return true;
}

void forgetWidestBlock(QPlainTextEdit &pane)
{
    QAbstractTextDocumentLayout *layout = pane.document()->documentLayout();
    // Checked once a layout: the check has the pane painted again.
    static constexpr char kChecked[] = "toolkitprivate.widestBlockKnown";
    QVariant known = layout->property(kChecked);
    if (!known.isValid()) {
        known = plainLayoutOf(pane) != nullptr;
        layout->setProperty(kChecked, known);
    }
    if (known.toBool())
        static_cast<PlainLayoutPrivate *>(QObjectPrivate::get(layout))->maximumWidthBlockNumber = -1;
}

void letCursorsGo(QTextDocument &document)
{
    QSet<QTextCursorPrivate *> &cursors = QTextDocumentPrivate::get(&document)->*member(CursorsOfDocument{});
    for (QTextCursorPrivate *cursor : std::as_const(cursors))
        cursor->priv = nullptr;
    cursors.clear();
}

} // namespace toolkitprivate
