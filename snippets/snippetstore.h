#pragma once
// The snippet store: a window that is never shown. Its single-line slots
// (Edit1 to Edit22, dop1 to dop7) hold the snippet templates as their texts,
// straight from the window's design; Memo1 holds the clipboard text saved by
// the latest insertion. The slots are made by the first insertion, not at
// start-up.

#include "snippets/clipboardkeeper.h"
#include "ui/lazyform.h"

#include <memory>

class QPlainTextEdit;

namespace Ui {
class SnippetStore;
}

class SnippetStore : public LazyForm {
    Q_OBJECT
public:
    // pane: where the templates go in.
    explicit SnippetStore(QPlainTextEdit *pane);
    ~SnippetStore() override;

    // Puts the template of the named slot in at the pane's caret, as a paste
    // would, when the pane has the keyboard focus.
    void insert(const QString &slotName);

    // The template of the named slot.
    QString templateText(const QString &slotName);

    // The holding buffer.
    QPlainTextEdit *buffer();

protected:
    void buildControls() override;

private:
    void pasteIntoPane();

    std::unique_ptr<Ui::SnippetStore> ui;
    QPlainTextEdit *m_pane;
    // The user's whole clipboard, kept from the start of an insertion to
    // its end.
    ClipboardKeeper m_savedClipboard;
    // The template the running insertion put on the clipboard. Where the
    // system refused the clipboard to this program (an X server takes a
    // selection only with a time later than its owner's), the template goes
    // in directly rather than pasting someone else's text.
    QString m_pendingTemplate;
};
