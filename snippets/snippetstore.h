#pragma once
// The snippet store: a form that is never shown. Its single-line slots hold
// the 29 snippet templates as their texts, straight from the form's design;
// Memo1 holds the clipboard text saved by the latest insertion. The slots
// are made by the first insertion (ensureControls), not at start-up.

#include "ui/lazyform.h"
#include "snippets/clipboardkeeper.h"

#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace Ui {
class SnippetStore;
class SnippetStoreWindow;
}

class SnippetStore : public LazyForm {
    Q_OBJECT
public:
    explicit SnippetStore(QWidget *parent = nullptr);
    ~SnippetStore() override;

    // The slots, by the names the snippet commands use; null until the
    // controls are made. Nothing writes them.
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr, *Edit5 = nullptr,
              *Edit6 = nullptr, *Edit7 = nullptr, *Edit8 = nullptr, *Edit9 = nullptr, *Edit10 = nullptr,
              *Edit11 = nullptr, *Edit12 = nullptr, *Edit13 = nullptr, *Edit14 = nullptr, *Edit15 = nullptr,
              *Edit16 = nullptr, *Edit17 = nullptr, *Edit18 = nullptr, *Edit19 = nullptr, *Edit20 = nullptr,
              *Edit21 = nullptr, *Edit22 = nullptr;
    QLineEdit *dop1 = nullptr, *dop2 = nullptr, *dop3 = nullptr, *dop4 = nullptr, *dop5 = nullptr,
              *dop6 = nullptr, *dop7 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *Button1 = nullptr;

    // The user's whole clipboard, kept from the start of an insertion to
    // its end.
    ClipboardKeeper SavedClipboard;

    // The template the running insertion put on the clipboard. Where the
    // system refused the clipboard to this program (an X server takes a
    // selection only with a time later than its owner's), the template goes
    // in directly rather than pasting someone else's text.
    QString PendingTemplate;

public Q_SLOTS:
    // The second half of an insertion: the clipboard into the editing pane
    // when it has the keyboard focus, then the user's clipboard back.
    void Button1Click(QObject *Sender);

protected:
    void buildControls() override;

private:
    std::unique_ptr<Ui::SnippetStoreWindow> window;
    std::unique_ptr<Ui::SnippetStore> ui;
};

extern SnippetStore *hiddenform;
