#include "snippets/snippetstore.h"
#include "ui_snippetstore.h"

#include "ui/windows.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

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
    connect(ui->Button1, &QPushButton::clicked, this, &SnippetStore::pasteIntoPane);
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

// The first half of an insertion: the user's clipboard is kept aside, its
// text also in the buffer, and the template goes on the clipboard.
void SnippetStore::insert(const QString &slotName)
{
    ensureControls();
    QLineEdit *slot = findChild<QLineEdit *>(slotName);
    m_savedClipboard.save();
    QString text;
    // The saved text replaces all of the buffer's, as a paste over its
    // fully selected text would; the same text again leaves it as it is
    // (resetting the buffer took longer than the insertion itself).
    if (m_savedClipboard.savedText(&text) && ui->Memo1->toPlainText() != text)
        ui->Memo1->setPlainText(text);
    // The template, selected, goes on the clipboard as Copy would put it
    // there, without the line edit's own round of clipboard bookkeeping.
    slot->selectAll();
    QGuiApplication::clipboard()->setText(slot->selectedText());
    m_pendingTemplate = slot->text();
    pasteIntoPane();
}

// The second half: the clipboard into the pane when it has the keyboard
// focus, then the user's clipboard back.
void SnippetStore::pasteIntoPane()
{
    ensureControls();
    // The pane's own paste, so the change mark and the undo step follow as
    // for any paste. Without the focus the user is elsewhere: nothing goes in.
    if (m_pane->hasFocus()) {
        if (m_pendingTemplate.isEmpty() || QGuiApplication::clipboard()->text() == m_pendingTemplate)
            m_pane->paste();
        else
            m_pane->insertPlainText(m_pendingTemplate);
    }
    m_pendingTemplate.clear();
    ui->Memo1->selectAll();
    m_savedClipboard.restore();
}
