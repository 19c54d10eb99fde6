// The snippet commands of the main window. Each moves its template from
// the snippet store into the editing pane through the clipboard, and the
// user's clipboard comes back whole afterwards.

#include "app/mainwindow.h"
#include "snippets/snippetstore.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// The first half of an insertion: the user's clipboard is kept aside, its
// text also in the store's buffer, and the template goes on the clipboard.
// The second half is the store's Button1Click.
void insertSnippet(QObject *sender, QLineEdit *SnippetStore::*slotName)
{
    SnippetStore *store = hiddenform;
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

void MainWindow::but1Execute() { insertSnippet(sender(), &SnippetStore::Edit1); }
void MainWindow::but2Execute() { insertSnippet(sender(), &SnippetStore::Edit2); }
void MainWindow::but3Execute() { insertSnippet(sender(), &SnippetStore::Edit3); }
void MainWindow::but4Execute() { insertSnippet(sender(), &SnippetStore::Edit4); }
void MainWindow::but5Execute() { insertSnippet(sender(), &SnippetStore::Edit5); }
void MainWindow::but6Execute() { insertSnippet(sender(), &SnippetStore::Edit6); }
void MainWindow::but7Execute() { insertSnippet(sender(), &SnippetStore::Edit7); }
void MainWindow::but8Execute() { insertSnippet(sender(), &SnippetStore::Edit8); }
void MainWindow::but9Execute() { insertSnippet(sender(), &SnippetStore::Edit9); }
void MainWindow::but10Execute() { insertSnippet(sender(), &SnippetStore::Edit10); }
void MainWindow::but11Execute() { insertSnippet(sender(), &SnippetStore::Edit11); }
void MainWindow::but12Execute() { insertSnippet(sender(), &SnippetStore::Edit12); }
void MainWindow::but13Execute() { insertSnippet(sender(), &SnippetStore::Edit13); }
void MainWindow::but14Execute() { insertSnippet(sender(), &SnippetStore::Edit14); }
void MainWindow::but15Execute() { insertSnippet(sender(), &SnippetStore::Edit15); }
void MainWindow::but16Execute() { insertSnippet(sender(), &SnippetStore::Edit16); }

// The formatting group: the two list buttons use the slots in crossed order.
void MainWindow::ToolButton7Click() { insertSnippet(sender(), &SnippetStore::dop1); }
void MainWindow::ToolButton8Click() { insertSnippet(sender(), &SnippetStore::dop2); }
void MainWindow::ToolButton9Click() { insertSnippet(sender(), &SnippetStore::dop3); }
void MainWindow::ToolButton10Click() { insertSnippet(sender(), &SnippetStore::dop4); }
void MainWindow::ToolButton11Click() { insertSnippet(sender(), &SnippetStore::dop5); }
void MainWindow::ToolButton12Click() { insertSnippet(sender(), &SnippetStore::dop7); }
void MainWindow::ToolButton13Click() { insertSnippet(sender(), &SnippetStore::dop6); }

// The Actions menu: ICQ links, favourites and start page.
void MainWindow::ICQ2Click() { insertSnippet(sender(), &SnippetStore::Edit17); }
void MainWindow::N62Click() { insertSnippet(sender(), &SnippetStore::Edit18); }
void MainWindow::N63Click() { insertSnippet(sender(), &SnippetStore::Edit19); }
void MainWindow::ICQ3Click() { insertSnippet(sender(), &SnippetStore::Edit20); }
void MainWindow::N59Click() { insertSnippet(sender(), &SnippetStore::Edit22); }
void MainWindow::N60Click() { insertSnippet(sender(), &SnippetStore::Edit21); }
