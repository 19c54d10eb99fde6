#pragma once
// The snippet store: a form that is never shown. Its single-line slots hold
// the 29 snippet templates as their texts, straight from the form's design;
// Memo1 holds the clipboard text saved by the latest insertion.

#include "snippets/clipboardkeeper.h"

#include <QWidget>

#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace Ui {
class Thiddenform;
}

class Thiddenform : public QWidget {
    Q_OBJECT
public:
    explicit Thiddenform(QWidget *parent = nullptr);
    ~Thiddenform() override;

    // The slots, by the names the snippet commands use. Nothing writes them.
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8, *Edit9, *Edit10,
        *Edit11, *Edit12, *Edit13, *Edit14, *Edit15, *Edit16, *Edit17, *Edit18, *Edit19,
        *Edit20, *Edit21, *Edit22;
    QLineEdit *dop1, *dop2, *dop3, *dop4, *dop5, *dop6, *dop7;
    QPlainTextEdit *Memo1;
    QPushButton *Button1;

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

private:
    std::unique_ptr<Ui::Thiddenform> ui;
};

extern Thiddenform *hiddenform;
