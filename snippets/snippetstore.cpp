#include "snippets/snippetstore.h"
#include "ui_snippetstore.h"

#include "editor/pagetext/pagetext.h"
#include "ui/windows.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

SnippetStore::SnippetStore(QPlainTextEdit *pane)
    : LazyForm(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_pane(pane)
{
    windows::setUpFixed(this, "hiddenform", QStringLiteral("hiddenform"), QSize(400, 420));
}

SnippetStore::~SnippetStore() = default;

void SnippetStore::buildControls()
{
    ui = std::make_unique<Ui::SnippetStore>();
    ui->setupUi(this);
}

QString SnippetStore::templateText(const QString &slotName)
{
    ensureControls();
    return findChild<QLineEdit *>(slotName)->text();
}

QPlainTextEdit *SnippetStore::buffer()
{
    ensureControls();
    return ui->Memo1;
}

void SnippetStore::insert(const QString &slotName)
{
    if (!m_pane->hasFocus())
        return;
    // An edit block of its own, as a paste makes: typed or inserted text
    // next to it would otherwise join the same undo step.
    QTextCursor cursor = m_pane->textCursor();
    const bool replacesSelection = cursor.hasSelection();
    pagetext::insertText(cursor, templateText(slotName));
    // The pane's caret went along with the text inserted at it: setting it
    // again repainted its old and new places, a quarter of the cost of the
    // insertion. A selection replaced is set, so that the pane tells that
    // it has gone.
    if (replacesSelection || cursor != m_pane->textCursor())
        m_pane->setTextCursor(cursor);
    m_pane->ensureCursorVisible();
}
