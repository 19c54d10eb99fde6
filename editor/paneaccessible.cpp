/*
 * Answers screen readers for an EditorPane in offsets that leave out the separators where a long
 * line is cut into blocks. The toolkit gets a PaneAccessible from the factory, and its queries
 * turn offsets into document positions through a kept table of the joins, ask the pane or its
 * document, and turn the result back. A change of the document's contents marks the table stale,
 * and the next query builds it anew. Notices run the other way: the update handler has the pane's
 * interface rewrite their positions, then passes them on. Both hooks are put in by one call, which
 * must take effect once.
 */
#include "editor/paneaccessible.h"

#include "editor/editorpane.h"
#include "editor/pagetext/pagetext.h"
#include "ui/toolkitprivate.h"

#include <QAccessibleWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <memory>

namespace {

// How far around an offset a character or word is looked for in a long
// line: farther than any word.
constexpr int kAround = 256;

class PaneAccessible : public QAccessibleWidget,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface {
public:
    // The cache starts invalid and with no document, so the first query that needs the joins binds
    // it and fills it.
    explicit PaneAccessible(QPlainTextEdit *pane)
        : QAccessibleWidget(pane, QAccessible::EditableText), m_cache(std::make_shared<Cache>())
    {
    }
    // The watch is connected without a receiver object, so it would otherwise last as long as the
    // document does.
    ~PaneAccessible() override { QObject::disconnect(m_cache->watch); }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The result goes out as a void pointer, so each cast must name its exact base: with
        // several bases, their addresses within this object differ, and a plain this would point
        // at the wrong one.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    using QAccessibleWidget::text;
    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return text(0, characterCount());
        return QAccessibleWidget::text(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectableText = true;
        s.multiLine = true;
        if (pane()->isReadOnly())
            s.readOnly = true;
        else
            s.editable = true;
        return s;
    }

    // ---------------------------------------------------------- text
    int characterCount() const override { return document()->characterCount() - 1 - joins().count(); }

    // Offsets out of range are clamped, and an empty or reversed range gives an empty string. An
    // empty range on a join comes out reversed in document positions, since start() goes past the
    // separator and end() stays before it, so the test has to be "not greater" and not just
    // "equal".
    QString text(int startOffset, int endOffset) const override
    {
        const int from = start(startOffset), to = end(endOffset);
        return to <= from ? QString() : pagetext::textBetween(*document(), from, to);
    }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset, int *endOffset) const override
    {
        return textOf(boundaries(offset, type), startOffset, endOffset);
    }
    // Finds the unit at the offset, then the unit that holds the character just before its start.
    // With nothing before it, the answer is empty at 0.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                             int *endOffset) const override
    {
        const QPair<int, int> at = boundaries(offset, type);
        if (at.first <= 0)
            return textOf({0, 0}, startOffset, endOffset);
        return textOf(boundaries(at.first - 1, type), startOffset, endOffset);
    }
    // Asks for the unit at the end of the current one. In "ab\ncd" the paragraph at 0 is 0 to 2,
    // and asking at 2 gives the same range again, so it asks at 3 and gets 3 to 5. When the
    // current unit reaches the end of the text, the answer is the empty range there.
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                            int *endOffset) const override
    {
        const QPair<int, int> at = boundaries(offset, type);
        const int count = characterCount();
        QPair<int, int> after = at.second < count ? boundaries(at.second, type) : QPair<int, int>(count, count);
        // A displayed line's end is still in it: the next one starts after.
        if (after == at && at.second < count)
            after = boundaries(at.second + 1, type);
        return textOf(after, startOffset, endOffset);
    }

    // ---------------------------------------------------- caret, selection
    int cursorPosition() const override { return offset(pane()->textCursor().position()); }
    void setCursorPosition(int position) override
    {
        // textCursor() hands out a copy, so the move shows only once the cursor is set back on the
        // pane. Moving without KeepAnchor also drops any selection.
        QTextCursor cursor = pane()->textCursor();
        cursor.setPosition(start(position));
        pane()->setTextCursor(cursor);
    }
    // The pane has one selection at most, so 0 is the one index the selection methods below
    // accept.
    int selectionCount() const override { return pane()->textCursor().hasSelection() ? 1 : 0; }
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0)
            return;
        const QTextCursor cursor = pane()->textCursor();
        *startOffset = offset(cursor.selectionStart());
        *endOffset = offset(cursor.selectionEnd());
    }
    // With room for a single selection, adding one replaces what was selected.
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex != 0)
            return;
        QTextCursor cursor = pane()->textCursor();
        cursor.clearSelection();
        pane()->setTextCursor(cursor);
    }
    // The anchor goes to the first offset and the caret to the second, so a reversed range leaves
    // the caret at its front. Whichever offset is lower is mapped with start() and the higher with
    // end().
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex != 0)
            return;
        // The selection holds no join it does not cross.
        const bool forward = startOffset <= endOffset;
        QTextCursor cursor = pane()->textCursor();
        cursor.setPosition(forward ? start(startOffset) : end(startOffset));
        cursor.setPosition(forward ? end(endOffset) : start(endOffset), QTextCursor::KeepAnchor);
        // Equal offsets on a join would leave the anchor after the separator and the caret before
        // it, a selection of the separator itself; this collapses it to a bare caret.
        if (startOffset == endOffset)
            cursor.setPosition(start(startOffset));
        pane()->setTextCursor(cursor);
    }

    // ------------------------------------------------------- geometry
    QRect characterRect(int offset) const override
    {
        // A cursor of its own on the document, so that measuring leaves the user's caret alone.
        QTextCursor cursor(document());
        cursor.setPosition(start(offset));
        QRect rect = pane()->cursorRect(cursor);
        const QChar c = document()->characterAt(cursor.position());
        // cursorRect() is as wide as a caret, so the width is taken from the character instead. A
        // block's end, the end of the page included, has none.
        rect.setWidth(c == QChar::ParagraphSeparator ? 0 : pane()->fontMetrics().horizontalAdvance(c));
        return QRect(pane()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint inViewport = pane()->viewport()->mapFromGlobal(point);
        // cursorForPosition() gives the nearest position for a point outside too, so such points
        // are turned away first.
        if (!pane()->viewport()->rect().contains(inViewport))
            return -1;
        return offset(pane()->cursorForPosition(inViewport).position());
    }
    void scrollToSubstring(int startIndex, int) override
    {
        // The pane scrolls by displayed lines: the one the substring
        // starts in goes to the top unless it is on show.
        QTextCursor cursor(document());
        cursor.setPosition(start(startIndex));
        if (pane()->viewport()->rect().contains(pane()->cursorRect(cursor)))
            return;
        const QTextBlock block = cursor.block();
        const QTextLayout *layout = block.layout();
        const int inBlock = cursor.positionInBlock();
        // A block not laid out yet has no lines, and its first one is used. Otherwise a block
        // whose first displayed line is 40, with the offset in its third, scrolls to 40 + 2 = 42.
        const int line = layout && layout->lineCount() > 0 ? layout->lineForTextPosition(inBlock).lineNumber() : 0;
        pane()->verticalScrollBar()->setValue(block.firstLineNumber() + std::max(line, 0));
    }
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        // The colours are the only formats, and say nothing to a reader.
        Q_UNUSED(offset);
        *startOffset = 0;
        *endOffset = characterCount();
        // An empty answer over the whole page tells the reader that there is one run of format,
        // with no further change to look for.
        return {};
    }

    // ------------------------------------------------------- notices
    // The toolkit's notice of a change of the pane's text, caret or
    // selection, in offsets of the text read; null when it needs none.
    std::unique_ptr<QAccessibleEvent> mapped(QAccessibleEvent *event) const
    {
        // The joins before the change, when still kept (a change's notice
        // comes before the cache hears of it), and now.
        const PageText *before = m_cache->valid && m_cache->document == document() ? &m_cache->joins : nullptr;
        // With no joins before or after the change, offsets equal document positions and the
        // toolkit's own event will do, without a walk for the joins.
        if ((!before || before->isEmpty()) && !pagetext::mayHaveJoins(*document()))
            return nullptr;
        // Built apart from the cache: joins() could return a table from before this change, or
        // overwrite the one that "before" points to.
        const PageText now(*document());
        QObject *pane = event->object();
        // The update, insert, remove and selection events all derive from the cursor event, so
        // that one must be tested last or it would catch them all.
        if (auto *update = dynamic_cast<QAccessibleTextUpdateEvent *>(event)) {
            const int at = update->changePosition();
            return std::make_unique<QAccessibleTextUpdateEvent>(pane, int(now.toText(at)),
                                                                removed(before, at, update->textRemoved()),
                                                                inserted(now, at, update->textInserted()));
        }
        if (auto *insert = dynamic_cast<QAccessibleTextInsertEvent *>(event)) {
            const int at = insert->changePosition();
            return std::make_unique<QAccessibleTextInsertEvent>(pane, int(now.toText(at)),
                                                                inserted(now, at, insert->textInserted()));
        }
        if (auto *remove = dynamic_cast<QAccessibleTextRemoveEvent *>(event)) {
            const int at = remove->changePosition();
            return std::make_unique<QAccessibleTextRemoveEvent>(pane, int(now.toText(at)),
                                                                removed(before, at, remove->textRemoved()));
        }
        if (auto *selection = dynamic_cast<QAccessibleTextSelectionEvent *>(event)) {
            const int start = selection->selectionStart();
            // A negative start is not a position, so it is passed on as -1 instead of being
            // mapped.
            return std::make_unique<QAccessibleTextSelectionEvent>(
                pane, start < 0 ? -1 : int(now.toText(start)), int(now.toText(selection->selectionEnd())));
        }
        if (auto *cursor = dynamic_cast<QAccessibleTextCursorEvent *>(event))
            return std::make_unique<QAccessibleTextCursorEvent>(pane, int(now.toText(cursor->cursorPosition())));
        return nullptr;
    }

    // ------------------------------------------------------- editing
    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, QString()); }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        // The edit goes straight to the document, which the pane's read-only setting does not
        // guard, so it is checked here.
        if (pane()->isReadOnly())
            return;
        // For an insertion on a join, start() lies one past end(); the maximum makes that an empty
        // range after the join, where the text goes in.
        pagetext::replace(*document(), {{start(startOffset), std::max(start(startOffset), end(endOffset)), text}});
    }

private:
    // Held by a shared pointer so that the watch can refer to it weakly, and so that const queries
    // can refill it.
    struct Cache {
        // Becomes null when the document is deleted, so a new document at the same address is not
        // taken for the old one.
        QPointer<QTextDocument> document;
        QMetaObject::Connection watch;
        bool valid = false;
        PageText joins;
    };

    QPlainTextEdit *pane() const { return static_cast<QPlainTextEdit *>(widget()); }
    // Asked for anew each time, as the pane can be given another document while this interface
    // lives.
    QTextDocument *document() const { return pane()->document(); }

    // The joins of the current document. A change only marks them stale, so a run of edits between
    // two queries costs one rebuild. The reference holds the current joins until the next call
    // that rebuilds them.
    const PageText &joins() const
    {
        QTextDocument *doc = document();
        if (m_cache->document != doc) {
            // Changes of the document the pane had before must no longer mark the new one's joins
            // stale.
            QObject::disconnect(m_cache->watch);
            m_cache->document = doc;
            // The weak pointer keeps the connection from holding the cache alive, and makes a late
            // signal do nothing.
            m_cache->watch = QObject::connect(doc, &QTextDocument::contentsChange,
                                              [cache = std::weak_ptr<Cache>(m_cache)] {
                                                  if (const auto c = cache.lock())
                                                      c->valid = false;
                                              });
            m_cache->valid = false;
        }
        if (!m_cache->valid) {
            m_cache->joins = PageText(*doc);
            m_cache->valid = true;
        }
        return m_cache->joins;
    }
    int clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }
    // An offset's document position: a start after the joins on it, an
    // end before them.
    int start(int offset) const { return int(joins().toDocument(clamped(offset), PageText::Side::After)); }
    // With blocks of five characters each, joined, the separator is at position 5 and the second
    // block starts at 6. Offset 5 then gives 5 here and 6 from start(), while offset() turns both
    // positions back into 5.
    int end(int offset) const { return int(joins().toDocument(clamped(offset), PageText::Side::Before)); }
    int offset(int position) const { return int(joins().toText(position)); }

    // Text put in at a document position, without the separators of its
    // joins.
    static QString inserted(const PageText &joins, int at, QString text)
    {
        // Goes from the last join backwards, so that a removal does not shift the places still to
        // come. For 8 characters put in at 10 with separators at 12 and 20, the one at 20 lies
        // beyond the text and is passed over, and the one at 12 is removed at index 2.
        for (int i = joins.count() - 1; i >= joins.joinsBefore(at); --i) {
            const qsizetype inText = joins.separatorAt(i) - at;
            if (inText < text.size())
                text.remove(inText, 1);
        }
        return text;
    }
    // What the toolkit says was taken out (blanks as many as document
    // positions), less the joins that were in it when they are known.
    static QString removed(const PageText *joins, int at, QString text)
    {
        if (!joins)
            return text;
        int in = 0;
        for (int i = joins->joinsBefore(at); i < joins->count() && joins->separatorAt(i) < at + text.size(); ++i)
            ++in;
        // The characters are all blanks, so it does not matter which go: 8 taken out across one
        // join are reported as 7.
        text.chop(std::min<qsizetype>(in, text.size()));
        return text;
    }

    QString textOf(QPair<int, int> range, int *startOffset, int *endOffset) const
    {
        *startOffset = range.first;
        *endOffset = range.second;
        return text(range.first, range.second);
    }

    // The file line around a document position: its first and last blocks.
    static std::pair<QTextBlock, QTextBlock> lineAround(const QTextBlock &block)
    {
        QTextBlock first = block, last = block;
        // A block that continues a line belongs to the one before it, so the walk back ends at the
        // first block that does not, or at the top of the page. The walk forward ends where the
        // next block does not continue the line.
        while (pagetext::continuesLine(first) && first.previous().isValid())
            first = first.previous();
        while (pagetext::continuesLine(last.next()))
            last = last.next();
        return {first, last};
    }

    QPair<int, int> boundaries(int at, QAccessible::TextBoundaryType type) const
    {
        const int count = characterCount();
        at = clamped(at);
        if (type == QAccessible::NoBoundary)
            return {0, count};
        QTextCursor cursor(document());
        cursor.setPosition(start(at));
        if (type == QAccessible::ParagraphBoundary || type == QAccessible::SentenceBoundary) {
            const auto [first, last] = lineAround(cursor.block());
            // A block's length counts its separator, so one is taken off to end before it. A last
            // block at position 6 with five characters has length 6 and ends at 6 + 6 - 1 = 11,
            // which is offset 10 after one join.
            const QPair<int, int> line(offset(first.position()), offset(last.position() + last.length() - 1));
            return type == QAccessible::ParagraphBoundary ? line : sentence(line, at);
        }
        const QTextBlock block = cursor.block();
        // A block is part of a cut line if it continues the one before or is continued by the
        // next; the first piece shows only by the second test.
        const bool joined = pagetext::continuesLine(block) || pagetext::continuesLine(block.next());
        if (type == QAccessible::LineBoundary || !joined) {
            // The toolkit's helper works in document positions and within one block, which is
            // right for displayed lines and for uncut lines.
            const QPair<int, int> range = QAccessible::qAccessibleTextBoundaryHelper(cursor, type);
            return {offset(range.first), offset(range.second)};
        }
        return inJoinedLine(at, type);
    }

    // A character or word of a line held as several blocks: found as in
    // that line held whole, in a copy of the part of it around the offset
    // (the toolkit's word rules read the block's layout).
    QPair<int, int> inJoinedLine(int at, QAccessible::TextBoundaryType type) const
    {
        QTextCursor cursor(document());
        cursor.setPosition(start(at));
        const auto [first, last] = lineAround(cursor.block());
        // At offset 1000 of a line from 0 to 5000 the copy runs from 744 to 1256, and the offset
        // is at 256 in it. A word reaching beyond the copy is cut at its edge.
        const int from = std::max(offset(first.position()), at - kAround);
        // The line end too, which a character at the line's end reaches.
        const int to = std::min(offset(last.position() + last.length()), std::min(characterCount(), at + kAround));
        QTextDocument part;
        part.setPlainText(text(from, to));
        QTextCursor inPart(&part);
        inPart.setPosition(at - from);
        const QPair<int, int> range = QAccessible::qAccessibleTextBoundaryHelper(inPart, type);
        // The copy was read without the joins, so its positions are already offsets, counted from
        // its start.
        return {from + range.first, from + range.second};
    }

    // The sentence of the line that holds the offset.
    QPair<int, int> sentence(QPair<int, int> line, int at) const
    {
        const QString text = this->text(line.first, line.second);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, text);
        finder.setPosition(at - line.first);
        QPair<int, int> range = line;
        // On a sentence's first character, toPreviousBoundary() would go to the sentence before,
        // so that offset itself is kept as the start.
        const bool atStart = finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem;
        const qsizetype next = finder.toNextBoundary();
        // toNextBoundary() moved the finder, so it is set back before looking the other way.
        finder.setPosition(at - line.first);
        const qsizetype previous = atStart ? at - line.first : finder.toPreviousBoundary();
        // The finder gives -1 where it finds no boundary, and then the line's own end or start
        // stands.
        if (next >= 0)
            range.second = line.first + int(next);
        if (previous >= 0)
            range.first = line.first + int(previous);
        return range;
    }

    std::shared_ptr<Cache> m_cache;
};

// The notices go on to the handler installed before, or else to the
// desktop's screen reader bridge, as the toolkit would send them.
QAccessible::UpdateHandler nextHandler = nullptr;

void notify(QAccessibleEvent *event)
{
    // Owns the rewritten event for the length of this call, so the handler below gets a pointer
    // that lives until it returns.
    std::unique_ptr<QAccessibleEvent> mapped;
    if (QObject *object = event->object(); qobject_cast<EditorPane *>(object)) {
        // The interface may come from another factory; the cast then gives null, and the event
        // goes on as it came.
        if (auto *pane = dynamic_cast<PaneAccessible *>(QAccessible::queryAccessibleInterface(object)))
            mapped = pane->mapped(event);
    }
    QAccessibleEvent *out = mapped ? mapped.get() : event;
    if (nextHandler) {
        nextHandler(out);
    } else {
        toolkitprivate::notifyDesktopBridge(out);
    }
}

QAccessibleInterface *paneInterface(const QString &className, QObject *object)
{
    if (className == QLatin1String(EditorPane::staticMetaObject.className()) && object && object->isWidgetType())
        return new PaneAccessible(static_cast<QPlainTextEdit *>(object));
    // Null leaves the object to the toolkit's other factories.
    return nullptr;
}

} // namespace

namespace paneaccessible {

void install()
{
    // A static's initializer runs once, however often this is called. Installing a second time
    // would hand back notify itself as the handler before, and it would then call itself without
    // end.
    static const bool installed = [] {
        QAccessible::installFactory(paneInterface);
        nextHandler = QAccessible::installUpdateHandler(notify);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace paneaccessible
