#include "editor/pagetext/linejoins.h"
#include "editor/pagetext/textbuffer.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

#include <functional>
#include <vector>

namespace pagetext {

namespace {

const QString kName = QStringLiteral("linejoins::Keeper");

// The document tells a new edit from undo and redo by undoCommandAdded(),
// which comes before the edit's contentsChange() and never for undo or
// redo. What the keeper changes goes into the edit's undo step by
// joinPreviousEditBlock(), which joins an edit block only: a lone command
// (a character typed or deleted, text put in with no line break and no
// selection) stays a step of its own. So the keeper changes only what
// edit blocks did: those that made blocks or replaced text, and those the
// pane opens for a key that would make a block too long (see inOneStep).
class Keeper : public QObject {
public:
    explicit Keeper(QTextDocument *document)
        : QObject(document), m_document(document)
    {
        setObjectName(kName);
        connect(document, &QTextDocument::undoCommandAdded, this, [this] { m_newEdit = !m_fixing; });
        connect(document, &QTextDocument::contentsChange, this, &Keeper::noteChange);
        connect(document, &QTextDocument::contentsChanged, this, &Keeper::fix);
        // Told after contentsChanged(), and for a document no pane shows
        // too, which hears of no contents change.
        connect(document, &QTextDocument::blockCountChanged, this, [this](int count) { m_blockCount = count; });
    }

    // While set, the edits are one edit block that the keeper may join.
    bool inStep = false;
    // While set, the edits are the keeper's own, made right as they go.
    bool fixing() const { return m_fixing; }
    void setFixing(bool fixing)
    {
        m_fixing = fixing;
        m_newEdit = m_pending = false;
        m_blockCount = m_document->blockCount();
        m_bufferSize = bufferSize();
    }

private:
    void noteChange(int position, int removed, int added)
    {
        if (m_fixing)
            return;
        m_pending = true;
        m_from = position;
        m_to = position + added;
        const bool madeBlocks = m_document->blockCount() > m_blockCount;
        // Text put in goes to the end of the document's buffer; a change of
        // formats alone (the toolkit sets the block format of an empty
        // block before a line break typed in it) writes nothing there, and
        // makes no block.
        const qsizetype written = bufferSize();
        const bool wroteText = written != m_bufferSize;
        m_writtenFrom = m_bufferSize;
        m_bufferSize = written;
        m_madeLines = madeBlocks || (removed > 0 && added > 0 && wroteText);
        // Blocks merged by a removal may make a block too long. A removal
        // of a selection is an edit block; Backspace or Delete that would
        // merge pieces into a block too long the pane makes one (see
        // inOneStep), and shorter merges need nothing.
        const bool merged = m_document->blockCount() < m_blockCount;
        m_joinable = inStep || m_madeLines || merged;
    }

    // Whether the separator at the position was written by this edit: new
    // text goes to the end of the document's buffer, and what the edit's
    // range also covers (formats set on whole blocks, text moved by a
    // removal) lies before where the edit began writing.
    bool writtenByTheEdit(int position) const
    {
        const qsizetype index = bufferIndexAt(*m_document, position);
        return index >= 0 && index >= m_writtenFrom;
    }

    void fix()
    {
        const bool newEdit = m_newEdit && m_pending && m_joinable && !m_document->isRedoAvailable();
        m_newEdit = m_pending = false;
        if (m_fixing)
            return;
        if (newEdit)
            fixEdit();
    }

    void fixEdit()
    {
        const QTextBlock first = m_document->findBlock(m_from);
        const QTextBlock last = m_document->findBlock(m_to);
        // Blocks that start inside what the edit put in were made by line
        // breaks typed or inserted: the toolkit gives them the block format
        // of the place they were typed at, the mark too.
        std::vector<int> starts;
        bool longBlock = false;
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            if (m_madeLines && block.position() > m_from && block.position() <= m_to && continuesLine(block)
                && writtenByTheEdit(block.position() - 1))
                starts.push_back(block.position());
            longBlock = longBlock || block.length() - 1 > kLongestPiece;
            if (block == last)
                break;
        }
        if (starts.empty() && !longBlock)
            return;
        setFixing(true);
        QTextCursor cursor(m_document);
        cursor.joinPreviousEditBlock();
        for (const int start : starts)
            setMark(m_document->findBlock(start), false);
        if (longBlock)
            cutLongBlocks(cursor, m_document->findBlock(m_from), m_document->findBlock(m_to));
        cursor.endEditBlock();
        setFixing(false);
    }

    QTextDocument *const m_document;
    bool m_newEdit = false;
    bool m_pending = false;
    bool m_fixing = false;
    bool m_madeLines = false;
    bool m_joinable = false;
    int m_from = 0;
    int m_to = 0;
    int m_blockCount = m_document->blockCount();
    qsizetype m_bufferSize = bufferSize();
    qsizetype m_writtenFrom = 0;

    qsizetype bufferSize() const { return pagetext::bufferSize(*m_document); }
};

Keeper *keeperOf(QTextDocument *document)
{
    // By name: the keeper has no meta-object of its own to be told apart by.
    QObject *child = document ? document->findChild<QObject *>(kName, Qt::FindDirectChildrenOnly) : nullptr;
    return dynamic_cast<Keeper *>(child);
}

} // namespace

void insertText(QTextCursor &cursor, const QString &text)
{
    QTextDocument *document = cursor.document();
    const Cut pieces = cut(text);
    standingAside(document, [&] {
        cursor.beginEditBlock();
        removeSelection(cursor);
        const int at = cursor.position();
        cursor.insertText(pieces.text);
        const int end = cursor.position();
        // Every block the text made has the block format of the place it
        // went in: joined where the text was cut, a line of its own where it
        // had a line break.
        size_t next = 0;
        for (QTextBlock block = document->findBlock(at).next(); block.isValid() && block.position() <= end;
             block = block.next()) {
            const qsizetype offset = block.position() - 1 - at;
            while (next < pieces.joins.size() && pieces.joins[next] < offset)
                ++next;
            setMark(block, next < pieces.joins.size() && pieces.joins[next] == offset);
        }
        QTextCursor cutter(document);
        cutLongBlocks(cutter, document->findBlock(at), document->findBlock(end));
        cursor.endEditBlock();
    });
}

namespace {

// Where a removal of the selection would merge blocks: its start, else -1.
// The toolkit gives the merged block the format of the block the removal
// ends in when the removal starts at a block's start, and when it ends at
// a block's start; either way the block the removal starts in must keep
// its mark.
int mergeFrom(const QTextCursor &cursor)
{
    const QTextDocument *document = cursor.document();
    if (!document || !cursor.hasSelection())
        return -1;
    const int from = cursor.selectionStart();
    const QTextBlock block = document->findBlock(from);
    return cursor.selectionEnd() >= block.position() + block.length() ? from : -1;
}

} // namespace

void removeSelection(QTextCursor &cursor)
{
    const int from = mergeFrom(cursor);
    const bool continues = from >= 0 && continuesLine(cursor.document()->findBlock(from));
    // The keeper stands aside: it would take the block after the merged
    // one for a block the edit made, and its mark off.
    standingAside(cursor.document(), [&] {
        cursor.beginEditBlock();
        cursor.removeSelectedText();
        if (from >= 0)
            setMark(cursor.block(), continues);
        cursor.endEditBlock();
    });
}

SelectionMark::SelectionMark(const QTextCursor &cursor)
{
    const int from = mergeFrom(cursor);
    if (from < 0)
        return;
    QTextDocument *document = cursor.document();
    // At the start of the block the selection starts in: the keeper may cut
    // the merged block after it, and the first of its pieces is the one
    // whose mark counts.
    m_start = QTextCursor(document->findBlock(from));
    m_start.setKeepPositionOnInsert(true);
    m_continues = continuesLine(m_start.block());
    // Told of a new step, never of undo or redo, which bring back the
    // block formats a step had (this correction among them).
    m_stepAdded = QObject::connect(document, &QTextDocument::undoCommandAdded, [this] { m_newStep = true; });
}

SelectionMark::~SelectionMark()
{
    QObject::disconnect(m_stepAdded);
    // Null also when the edit took the document away (Open's swap).
    if (m_start.isNull() || !m_newStep || continuesLine(m_start.block()) == m_continues)
        return;
    // A cursor of its own: text put in at the start moved m_start's anchor
    // past it, and a selection would set the format of every block in it.
    QTextCursor cursor(m_start.block());
    standingAside(cursor.document(), [&] {
        cursor.joinPreviousEditBlock();
        setMark(cursor.block(), m_continues);
        cursor.endEditBlock();
    });
}

void standingAside(QTextDocument *document, const std::function<void()> &edit)
{
    Keeper *keeper = keeperOf(document);
    // Inside another edit that stands aside (insertText), it stays aside.
    const bool wasAside = keeper && keeper->fixing();
    if (keeper)
        keeper->setFixing(true);
    edit();
    if (keeper)
        keeper->setFixing(wasAside);
}

void inOneStep(QTextCursor &cursor, const std::function<void()> &edit)
{
    Keeper *keeper = keeperOf(cursor.document());
    if (keeper)
        keeper->inStep = true;
    cursor.beginEditBlock();
    edit();
    cursor.endEditBlock();
    if (keeper)
        keeper->inStep = false;
}

void keep(QTextDocument *document)
{
    // A document filled on a thread other than its own gets its keeper
    // when the pane that shows it first asks (see EditorPane).
    if (!document || document->thread() != QThread::currentThread() || keeperOf(document))
        return;
    new Keeper(document);
}

} // namespace pagetext
