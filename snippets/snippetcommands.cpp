// The snippet commands of the main window. Each moves its template from
// the snippet store into the editing pane through the clipboard, and the
// user's clipboard comes back whole afterwards.

#include "app/LOGOMAIN.h"
#include "snippets/Unit3.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// The first half of an insertion: the user's clipboard is kept aside, its
// text also in the store's buffer, and the template goes on the clipboard.
// The second half is the store's Button1Click.
void insertSnippet(QObject *sender, QLineEdit *Thiddenform::*slotName)
{
    Thiddenform *store = hiddenform;
    store->ensureControls();
    QLineEdit *slot = store->*slotName;
    store->SavedClipboard.save();
    QString text;
    // The saved text replaces all of the buffer's, as a paste over its
    // fully selected text would; the same text again leaves it as it is
    // (resetting the buffer took longer than the insertion itself).
    if (store->SavedClipboard.savedText(&text) && store->Memo1->toPlainText() != text)
        store->Memo1->setPlainText(text);
    // The template, selected, goes on the clipboard as Copy would put it
    // there, without the line edit's own round of clipboard bookkeeping.
    slot->selectAll();
    QGuiApplication::clipboard()->setText(slot->selectedText());
    store->PendingTemplate = slot->text();
    store->Button1Click(sender);
}

} // namespace

void Thtmledit::but1Execute() { insertSnippet(sender(), &Thiddenform::Edit1); }
void Thtmledit::but2Execute() { insertSnippet(sender(), &Thiddenform::Edit2); }
void Thtmledit::but3Execute() { insertSnippet(sender(), &Thiddenform::Edit3); }
void Thtmledit::but4Execute() { insertSnippet(sender(), &Thiddenform::Edit4); }
void Thtmledit::but5Execute() { insertSnippet(sender(), &Thiddenform::Edit5); }
void Thtmledit::but6Execute() { insertSnippet(sender(), &Thiddenform::Edit6); }
void Thtmledit::but7Execute() { insertSnippet(sender(), &Thiddenform::Edit7); }
void Thtmledit::but8Execute() { insertSnippet(sender(), &Thiddenform::Edit8); }
void Thtmledit::but9Execute() { insertSnippet(sender(), &Thiddenform::Edit9); }
void Thtmledit::but10Execute() { insertSnippet(sender(), &Thiddenform::Edit10); }
void Thtmledit::but11Execute() { insertSnippet(sender(), &Thiddenform::Edit11); }
void Thtmledit::but12Execute() { insertSnippet(sender(), &Thiddenform::Edit12); }
void Thtmledit::but13Execute() { insertSnippet(sender(), &Thiddenform::Edit13); }
void Thtmledit::but14Execute() { insertSnippet(sender(), &Thiddenform::Edit14); }
void Thtmledit::but15Execute() { insertSnippet(sender(), &Thiddenform::Edit15); }
void Thtmledit::but16Execute() { insertSnippet(sender(), &Thiddenform::Edit16); }

// The formatting group: the two list buttons use the slots in crossed order.
void Thtmledit::ToolButton7Click() { insertSnippet(sender(), &Thiddenform::dop1); }
void Thtmledit::ToolButton8Click() { insertSnippet(sender(), &Thiddenform::dop2); }
void Thtmledit::ToolButton9Click() { insertSnippet(sender(), &Thiddenform::dop3); }
void Thtmledit::ToolButton10Click() { insertSnippet(sender(), &Thiddenform::dop4); }
void Thtmledit::ToolButton11Click() { insertSnippet(sender(), &Thiddenform::dop5); }
void Thtmledit::ToolButton12Click() { insertSnippet(sender(), &Thiddenform::dop7); }
void Thtmledit::ToolButton13Click() { insertSnippet(sender(), &Thiddenform::dop6); }

// The Actions menu: ICQ links, favourites and start page.
void Thtmledit::ICQ2Click() { insertSnippet(sender(), &Thiddenform::Edit17); }
void Thtmledit::N62Click() { insertSnippet(sender(), &Thiddenform::Edit18); }
void Thtmledit::N63Click() { insertSnippet(sender(), &Thiddenform::Edit19); }
void Thtmledit::ICQ3Click() { insertSnippet(sender(), &Thiddenform::Edit20); }
void Thtmledit::N59Click() { insertSnippet(sender(), &Thiddenform::Edit22); }
void Thtmledit::N60Click() { insertSnippet(sender(), &Thiddenform::Edit21); }
