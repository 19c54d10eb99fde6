#pragma once
// The snippet store: a window that is never shown. Its single-line slots
// (Edit1 to Edit22, dop1 to dop7) hold the snippet templates as their texts,
// straight from the window's design. The slots are made by the first
// insertion, not at start-up. The design's holding buffer Memo1 and its
// button stay empty and unused: an insertion never goes through the
// clipboard, which stays with its owner.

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

    // Puts the template of the named slot in at the pane's caret, over its
    // selection, as a paste would (one undo step, the caret after it), when
    // the pane has the keyboard focus; without it the user is elsewhere and
    // nothing goes in.
    void insert(const QString &slotName);

    // The template of the named slot.
    QString templateText(const QString &slotName);

    // The design's holding buffer.
    QPlainTextEdit *buffer();

protected:
    void buildControls() override;

private:
    std::unique_ptr<Ui::SnippetStore> ui;
    QPlainTextEdit *m_pane;
};
