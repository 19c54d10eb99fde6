#include "editor/joinkeeper.h"

#include "editor/linejoins.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

#include <functional>
#include <vector>

namespace linejoins {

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
        m_madeLines = madeBlocks || (removed > 0 && added > 0);
        m_joinable = inStep || m_madeLines;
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
            if (m_madeLines && block.position() > m_from && block.position() <= m_to && continuesLine(block))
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
        for (const int start : starts) {
            cursor.setPosition(start);
            QTextBlockFormat format = cursor.blockFormat();
            format.clearProperty(kContinuesLine);
            cursor.setBlockFormat(format);
        }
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
    Keeper *keeper = keeperOf(document);
    if (keeper)
        keeper->setFixing(true);
    const Cut pieces = cut(text);
    cursor.beginEditBlock();
    removeSelection(cursor);
    const int at = cursor.position();
    cursor.insertText(pieces.text);
    const int end = cursor.position();
    // Every block the text made has the block format of the place it went
    // in: joined where the text was cut, a line of its own where it had a
    // line break.
    size_t next = 0;
    QTextCursor format(document);
    for (QTextBlock block = document->findBlock(at).next(); block.isValid() && block.position() <= end;
         block = block.next()) {
        const qsizetype offset = block.position() - 1 - at;
        while (next < pieces.joins.size() && pieces.joins[next] < offset)
            ++next;
        const bool join = next < pieces.joins.size() && pieces.joins[next] == offset;
        if (join == continuesLine(block))
            continue;
        QTextBlockFormat blockFormat = block.blockFormat();
        if (join)
            blockFormat.setProperty(kContinuesLine, true);
        else
            blockFormat.clearProperty(kContinuesLine);
        format.setPosition(block.position());
        format.setBlockFormat(blockFormat);
    }
    cutLongBlocks(format, document->findBlock(at), document->findBlock(end));
    cursor.endEditBlock();
    if (keeper)
        keeper->setFixing(false);
}

namespace {

// Where a removal of the selection would merge blocks from a block's
// start: that block's position, else -1.
int mergeFromBlockStart(const QTextCursor &cursor)
{
    const QTextDocument *document = cursor.document();
    if (!document || !cursor.hasSelection())
        return -1;
    const int from = cursor.selectionStart();
    const QTextBlock block = document->findBlock(from);
    const bool intoLater = cursor.selectionEnd() >= block.position() + block.length();
    return from > 0 && block.position() == from && intoLater ? from : -1;
}

void setMark(QTextCursor &cursor, bool continues)
{
    QTextBlockFormat format = cursor.blockFormat();
    if (continues)
        format.setProperty(kContinuesLine, true);
    else
        format.clearProperty(kContinuesLine);
    cursor.setBlockFormat(format);
}

} // namespace

void removeSelection(QTextCursor &cursor)
{
    const int from = mergeFromBlockStart(cursor);
    const bool continues = from >= 0 && continuesLine(cursor.document()->findBlock(from));
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    if (from >= 0 && continuesLine(cursor.block()) != continues)
        standingAside(cursor.document(), [&] { setMark(cursor, continues); });
    cursor.endEditBlock();
}

SelectionMark::SelectionMark(const QTextCursor &cursor)
{
    const int from = mergeFromBlockStart(cursor);
    if (from < 0)
        return;
    QTextDocument *document = cursor.document();
    m_start = QTextCursor(document);
    m_start.setPosition(from);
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
    if (m_start.isNull() || !m_newStep || !m_start.atBlockStart() || continuesLine(m_start.block()) == m_continues)
        return;
    // A cursor of its own: text put in at the start moved m_start's anchor
    // past it, and a selection would set the format of every block in it.
    QTextCursor cursor(m_start.block());
    standingAside(cursor.document(), [&] {
        cursor.joinPreviousEditBlock();
        setMark(cursor, m_continues);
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

} // namespace linejoins
