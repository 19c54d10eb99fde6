/*
 * Watches the pane's key presses and, when a slash completes "</" in a page, adds the innermost
 * open element's name and ">". The event filter rules out other keys and places first, lets the
 * pane type the slash, and then asks closingName, which reads back from the caret in steps until
 * an open element turns up.
 */
#include "tags/closingtags.h"

#include "platform/filekind.h"
#include "tags/openelements.h"
#include "tags/pagetags.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

ClosingTags::ClosingTags(QPlainTextEdit *pane, std::function<QString()> fileName)
    : QObject(pane), m_pane(pane), m_fileName(std::move(fileName))
{
    m_pane->installEventFilter(this);
}

QString ClosingTags::closingName(const QTextDocument &document, int position, int reach)
{
    for (const int tried : pagetags::reachesUpTo(reach)) {
        const pagetags::Before read = pagetags::before(document, position, tried);
        const pagescanner::Context context = pagescanner::contextOf(read.state);
        if (context != pagescanner::Context::Text && context != pagescanner::Context::ElementText)
            return {};
        QList<openelements::Tag> tags;
        tags.reserve(read.tags.size());
        for (const pagetags::Tag &t : read.tags)
            tags.append(t.tag);
        const QList<QString> open = openelements::openAfter(tags, read.fromStart);
        if (!open.isEmpty())
            return open.last();
        // The reading already began at the document's start, so a farther reach would find nothing
        // more.
        if (read.fromStart)
            break;
    }
    return {};
}

bool ClosingTags::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_pane || event->type() != QEvent::KeyPress || !m_enabled || m_pane->isReadOnly())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // Shift is let through because some keyboard layouts need it to type a slash.
    if (key->text() != u"/" || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const QTextCursor caret = m_pane->textCursor();
    if (caret.hasSelection() || caret.position() == 0
        || m_pane->document()->characterAt(caret.position() - 1) != u'<'
        || filekind::of(m_fileName()) != filekind::Kind::Page)
        return false;
    // The slash goes in as the pane types it, handed to the pane itself
    // so that no filter sees the key twice; the name after it, as an edit
    // of its own.
    static_cast<QObject *>(m_pane)->event(event);
    // Fetched again because the slash has moved the caret, which now stands just after "</".
    QTextCursor after = m_pane->textCursor();
    const QString name = closingName(*m_pane->document(), after.position());
    if (!name.isEmpty()) {
        after.beginEditBlock();
        after.insertText(name + u'>');
        after.endEditBlock();
        m_pane->setTextCursor(after);
    }
    // True even when no name was added: the pane has already handled the key, and passing it on
    // would type a second slash.
    return true;
}
