#include "editor/editorpane.h"

#include "editor/pagetext/pagetext.h"
#include "editor/linenumbergutter.h"
#include "ui/toolkitprivate.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>

// Lines are wrapped at word boundaries whatever their length: a line far
// longer than the screen is held in pieces of a few thousand characters
// from the start (Open fills them in so), and the toolkit's word wrapping,
// whose time grows with the square of a block without blanks, costs little
// on a piece. A key in the middle of a blank-free block costs, wrapped at
// words, about as much as wrapped anywhere at 4 K, nearly twice as much at 16 K,
// the longest a block gets, and six times as much at 64 K (the bench's
// long_line_key measures the key in a piece).

EditorPane::EditorPane(QWidget *parent)
    : QPlainTextEdit(parent)
{
    pagetext::keep(document());
}

void EditorPane::setLineNumbersShown(bool shown)
{
    if (shown && !m_lineNumbers)
        m_lineNumbers = new LineNumberGutter(this);
    if (m_lineNumbers)
        m_lineNumbers->setVisible(shown);
    placeLineNumbers();
}

bool EditorPane::lineNumbersShown() const
{
    return m_lineNumbers && !m_lineNumbers->isHidden();
}

int EditorPane::narrowingFor(int blockCount) const
{
    return lineNumbersShown() ? m_lineNumbers->widthFor(blockCount) - viewportMargins().left() : 0;
}

void EditorPane::placeLineNumbers()
{
    const int width = lineNumbersShown() ? m_lineNumbers->widthNeeded() : 0;
    if (viewportMargins().left() != width)
        setViewportMargins(width, 0, 0, 0);
    if (width > 0) {
        const QRect inside = contentsRect();
        m_lineNumbers->setGeometry(inside.left(), inside.top(), width, inside.height());
    }
}

void EditorPane::resizeEvent(QResizeEvent *event)
{
    // A new width is taken without the toolkit's relayout of every block
    // (see toolkitprivate::followPaneWidth); the toolkit then sees a
    // change of height alone, and sets its scroll bars.
    if (event->oldSize().width() != event->size().width() && toolkitprivate::followPaneWidth(*this)) {
        QResizeEvent heightAlone(event->size(), QSize(event->size().width(), event->oldSize().height()));
        QPlainTextEdit::resizeEvent(&heightAlone);
    } else {
        QPlainTextEdit::resizeEvent(event);
    }
    placeLineNumbers();
}

// Left and Right step over a join as over no character: the caret goes to
// its other side first and the toolkit moves on from there. Word moves and
// deletions go across it as one line's.
bool EditorPane::moveAcrossJoin(QKeyEvent *event)
{
    const QTextDocument &doc = *document();
    QTextCursor cursor = textCursor();
    const bool select = event->matches(QKeySequence::SelectNextChar) || event->matches(QKeySequence::SelectPreviousChar)
        || event->matches(QKeySequence::SelectNextWord) || event->matches(QKeySequence::SelectPreviousWord);
    const auto mode = select ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    const int at = cursor.position();
    const bool plainCaret = !cursor.hasSelection();
    if ((event->matches(QKeySequence::MoveToNextChar) && plainCaret) || event->matches(QKeySequence::SelectNextChar)
        || (event->matches(QKeySequence::Delete) && plainCaret)) {
        const auto anchor = event->matches(QKeySequence::Delete) ? QTextCursor::MoveAnchor : mode;
        cursor.setPosition(pagetext::acrossJoins(doc, at, true), anchor);
        setTextCursor(cursor);
        return false;
    }
    const bool backspace = event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier);
    if ((event->matches(QKeySequence::MoveToPreviousChar) && plainCaret)
        || event->matches(QKeySequence::SelectPreviousChar) || (backspace && plainCaret)) {
        cursor.setPosition(pagetext::acrossJoins(doc, at, false), backspace ? QTextCursor::MoveAnchor : mode);
        setTextCursor(cursor);
        return false;
    }
    const bool nextWord = event->matches(QKeySequence::MoveToNextWord) || event->matches(QKeySequence::SelectNextWord)
        || event->matches(QKeySequence::DeleteEndOfWord);
    const bool previousWord = event->matches(QKeySequence::MoveToPreviousWord)
        || event->matches(QKeySequence::SelectPreviousWord) || event->matches(QKeySequence::DeleteStartOfWord);
    if (!nextWord && !previousWord)
        return false;
    const QTextBlock block = cursor.block();
    if (!pagetext::isJoined(block) && !pagetext::isJoined(doc.findBlock(pagetext::acrossJoins(doc, at, nextWord))))
        return false;
    const int target = pagetext::wordMove(doc, at, nextWord);
    if (target < 0)
        return false;
    if (event->matches(QKeySequence::DeleteEndOfWord) || event->matches(QKeySequence::DeleteStartOfWord)) {
        if (!cursor.hasSelection())
            cursor.setPosition(target, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    } else {
        cursor.setPosition(target, mode);
    }
    setTextCursor(cursor);
    return true;
}

// A key that would leave its block longer than the longest piece, by
// typing or by joining two lines, is made an edit block of its own, so that
// cutting the block goes into the same undo step (see
// pagetext::inOneStep). The pane makes the edit itself: inside an edit
// block the toolkit's key handling would ask the layout for a caret place
// not laid out yet.
bool EditorPane::editInOneStep(QKeyEvent *event)
{
    QTextCursor cursor = textCursor();
    const QTextBlock block = cursor.block();
    const QString text = event->text();
    const bool typed = !text.isEmpty() && text.at(0).isPrint()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (typed) {
        const int kept = block.length() - 1 - (cursor.selectionEnd() - cursor.selectionStart());
        if (kept + text.size() <= pagetext::kLongestPiece)
            return false;
        pagetext::inOneStep(cursor, [&] { cursor.insertText(text); });
    } else {
        const bool backspace = event->key() == Qt::Key_Backspace && event->modifiers() == Qt::NoModifier
            && cursor.atBlockStart();
        const bool del = event->matches(QKeySequence::Delete) && cursor.atBlockEnd();
        const QTextBlock other = backspace ? block.previous() : block.next();
        if (cursor.hasSelection() || (!backspace && !del) || !other.isValid()
            || block.length() + other.length() - 2 <= pagetext::kLongestPiece)
            return false;
        pagetext::inOneStep(cursor, [&] { backspace ? cursor.deletePreviousChar() : cursor.deleteChar(); });
    }
    setTextCursor(cursor);
    ensureCursorVisible();
    return true;
}

// Backspace or Delete that takes the line end of an empty block (an empty
// line, or a piece emptied by deletions) is a removal from a block's start
// into the next block, which the toolkit would give the next block's
// format: an empty piece before a line would join that line onto the one
// above, an empty line before a piece would lose its line end. The pane
// removes it keeping the marks (see pagetext::removeSelection).
bool EditorPane::deleteEmptyBlockEnd(QKeyEvent *event)
{
    QTextCursor cursor = textCursor();
    const bool backspace = event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier);
    if (cursor.hasSelection() || (!backspace && !event->matches(QKeySequence::Delete)))
        return false;
    const int from = backspace ? cursor.position() - 1 : cursor.position();
    const QTextBlock block = document()->findBlock(from);
    if (from < 0 || block.position() != from || block.length() != 1 || !block.next().isValid())
        return false;
    cursor.setPosition(from);
    cursor.setPosition(from + 1, QTextCursor::KeepAnchor);
    pagetext::removeSelection(cursor);
    setTextCursor(cursor);
    ensureCursorVisible();
    return true;
}

// Enter over a selection goes in as text put in by the program: the
// toolkit's own line break over a selection that ends after a join was
// seen to take the join's mark off and leave the selection in place.
bool EditorPane::breakOverSelection(QKeyEvent *event)
{
    QTextCursor cursor = textCursor();
    const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !(event->modifiers() & ~Qt::KeypadModifier);
    if (!enter || !cursor.hasSelection())
        return false;
    pagetext::insertText(cursor, QStringLiteral("\n"));
    setTextCursor(cursor);
    ensureCursorVisible();
    return true;
}

void EditorPane::keyPressEvent(QKeyEvent *event)
{
    Q_EMIT keyDown();
    // Tab belongs to the window for moving between controls; the pane never
    // types a tab character, even when there is nowhere else to go.
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab && tabChangesFocus() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        event->ignore();
        return;
    }
    // The document may have been swapped for one filled elsewhere.
    pagetext::keep(document());
    toolkitprivate::forgetWidestBlock(*this);
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection() && pagetext::onlyJoins(*document(), cursor.selectionStart(), cursor.selectionEnd())) {
        cursor.setPosition(cursor.position());
        setTextCursor(cursor);
    }
    const pagetext::SelectionMark mark(textCursor());
    if (moveAcrossJoin(event)) {
        event->accept();
        return;
    }
    if (!isReadOnly() && (deleteEmptyBlockEnd(event) || breakOverSelection(event) || editInOneStep(event))) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// The toolkit's own edits of a selection (a key typed over it, Delete, a
// cut, a drop, the context menu's Delete, an input method's text) keep the
// mark of the block the selection starts in (see pagetext::removeSelection).
void EditorPane::inputMethodEvent(QInputMethodEvent *event)
{
    const pagetext::SelectionMark mark(textCursor());
    toolkitprivate::forgetWidestBlock(*this);
    QPlainTextEdit::inputMethodEvent(event);
}

void EditorPane::dropEvent(QDropEvent *event)
{
    const pagetext::SelectionMark mark(textCursor());
    QPlainTextEdit::dropEvent(event);
}

void EditorPane::contextMenuEvent(QContextMenuEvent *event)
{
    const pagetext::SelectionMark mark(textCursor());
    QPlainTextEdit::contextMenuEvent(event);
}

void EditorPane::cutSelection()
{
    const pagetext::SelectionMark mark(textCursor());
    cut();
}

void EditorPane::mouseMoveEvent(QMouseEvent *event)
{
    // A drag of the selection starts here and, moved to another window,
    // takes the selection away before it returns.
    const pagetext::SelectionMark mark(textCursor());
    QPlainTextEdit::mouseMoveEvent(event);
}

void EditorPane::mousePressEvent(QMouseEvent *event)
{
    QPlainTextEdit::mousePressEvent(event);
    // A triple click selects the text line and its end, which the toolkit
    // takes to be the block's: a line held in pieces is selected whole.
    QTextCursor cursor = textCursor();
    const QTextBlock block = document()->findBlock(cursor.selectionStart());
    if (!(event->modifiers() & Qt::ShiftModifier) && cursor.hasSelection() && pagetext::isJoined(block)
        && cursor.selectionStart() <= block.position()
        && cursor.selectionEnd() >= block.position() + block.length() - 1) {
        QTextBlock first = block, last = block;
        while (pagetext::continuesLine(first))
            first = first.previous();
        while (pagetext::continuesLine(last.next()))
            last = last.next();
        cursor.setPosition(first.position());
        cursor.setPosition(std::min(last.position() + last.length(), document()->characterCount() - 1),
                           QTextCursor::KeepAnchor);
        setTextCursor(cursor);
    }
    Q_EMIT mouseDown();
}

// A word that a join cuts in two is selected whole.
void EditorPane::mouseDoubleClickEvent(QMouseEvent *event)
{
    QPlainTextEdit::mouseDoubleClickEvent(event);
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection() || !pagetext::isJoined(cursor.block()))
        return;
    const auto [from, to] = pagetext::wordAround(*document(), cursor.selectionStart(), cursor.selectionEnd());
    if (from == cursor.selectionStart() && to == cursor.selectionEnd())
        return;
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

QMimeData *EditorPane::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    auto *mime = new QMimeData;
    mime->setText(pagetext::textBetween(*document(), cursor.selectionStart(), cursor.selectionEnd()));
    return mime;
}

void EditorPane::insertFromMimeData(const QMimeData *source)
{
    pagetext::keep(document());
    if (isReadOnly() || !source || !source->hasText() || !pagetext::hasLongLine(source->text())) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QTextCursor cursor = textCursor();
    pagetext::insertText(cursor, source->text());
    setTextCursor(cursor);
    ensureCursorVisible();
}
