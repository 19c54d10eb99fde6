#include "snippets/snippetstore.h"
#include "ui_snippetstore.h"
#include "ui_snippetstorewindow.h"

#include "app/mainwindow.h"
#include "editor/editorpane.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

SnippetStore *hiddenform = nullptr;

SnippetStore::SnippetStore(QWidget *parent)
    : LazyForm(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), window(std::make_unique<Ui::SnippetStoreWindow>())
{
    window->setupUi(this);
    setFixedSize(size());
}

SnippetStore::~SnippetStore() = default;

void SnippetStore::buildControls()
{
    ui = std::make_unique<Ui::SnippetStore>();
    ui->setupUi(this);
    Edit1 = ui->Edit1;
    Edit2 = ui->Edit2;
    Edit3 = ui->Edit3;
    Edit4 = ui->Edit4;
    Edit5 = ui->Edit5;
    Edit6 = ui->Edit6;
    Edit7 = ui->Edit7;
    Edit8 = ui->Edit8;
    Edit9 = ui->Edit9;
    Edit10 = ui->Edit10;
    Edit11 = ui->Edit11;
    Edit12 = ui->Edit12;
    Edit13 = ui->Edit13;
    Edit14 = ui->Edit14;
    Edit15 = ui->Edit15;
    Edit16 = ui->Edit16;
    Edit17 = ui->Edit17;
    Edit18 = ui->Edit18;
    Edit19 = ui->Edit19;
    Edit20 = ui->Edit20;
    Edit21 = ui->Edit21;
    Edit22 = ui->Edit22;
    dop1 = ui->dop1;
    dop2 = ui->dop2;
    dop3 = ui->dop3;
    dop4 = ui->dop4;
    dop5 = ui->dop5;
    dop6 = ui->dop6;
    dop7 = ui->dop7;
    Memo1 = ui->Memo1;
    Button1 = ui->Button1;

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
}

void SnippetStore::Button1Click(QObject *Sender)
{
    Q_UNUSED(Sender);
    ensureControls();
    EditorPane *pane = htmledit->RichEdit1;
    // The pane's own paste, so the change mark and the undo step follow as
    // for any paste. Without the focus the user is elsewhere: nothing goes in.
    if (pane->hasFocus()) {
        if (PendingTemplate.isEmpty() || QGuiApplication::clipboard()->text() == PendingTemplate)
            pane->paste();
        else
            pane->insertPlainText(PendingTemplate);
    }
    PendingTemplate.clear();
    Memo1->selectAll();
    SavedClipboard.restore();
}
