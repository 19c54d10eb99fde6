#include "actions/scriptactionsdialog.h"
#include "ui_scriptactionsdialog.h"
#include "ui_scriptactionsdialogwindow.h"

#include "actions/catalogue.h"
#include "ui/errorbox.h"
#include "ui/fonts.h"
#include "platform/datapaths.h"
#include "platform/shellopen.h"
#include "platform/textfile.h"

ScriptActionsDialog *Form5 = nullptr;

ScriptActionsDialog::ScriptActionsDialog(QWidget *parent)
    : LazyForm(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), window(std::make_unique<Ui::ScriptActionsDialogWindow>())
{
    window->setupUi(this);
    setFixedSize(size());
    move(224, 156);
    FormCreate();
}

ScriptActionsDialog::~ScriptActionsDialog() = default;

void ScriptActionsDialog::buildControls()
{
    // Before the controls, which take it.
    setFont(fonts::dialogFont(font()));
    ui = std::make_unique<Ui::ScriptActionsDialog>();
    ui->setupUi(this);
    for (QLabel *label : std::initializer_list<QLabel *>{ui->Label2, ui->Label3, ui->Label4, ui->Label5,
                                                         ui->Label6, ui->Label7, ui->Label8})
        label->adjustSize();

    setUpList();
    connect(ui->ListBox1, &QListWidget::currentRowChanged, this, &ScriptActionsDialog::ListBox1Click);
    connect(ui->ListBox1, &QAbstractItemView::pressed, this, [this](const QModelIndex &index) {
        // A press on the row that is already chosen changes nothing the list
        // would report; the entry is loaded again all the same, fresh from
        // its files.
        if (index.row() == m_rowBeforePress)
            ListBox1Click();
    });
    connect(ui->Label5, &LinkLabel::clicked, this, &ScriptActionsDialog::Label5Click);
    connect(ui->Label6, &LinkLabel::clicked, this, &ScriptActionsDialog::Label6Click);
    connect(ui->Label7, &LinkLabel::clicked, this, &ScriptActionsDialog::Label7Click);
    connect(ui->Label8, &LinkLabel::clicked, this, &ScriptActionsDialog::Label8Click);
}

void ScriptActionsDialog::setUpList()
{
    QListWidget *list = ui->ListBox1;
    for (int row = 0; row < list->count(); ++row)
        list->item(row)->setSizeHint(QSize(0, 16));
    // No row is chosen until the user chooses one: without this the list
    // would make its first row current as soon as it took the focus, and
    // that would load the first entry unasked.
    list->setCurrentIndex(QModelIndex());
    list->viewport()->installEventFilter(this);
}

bool ScriptActionsDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (ui && watched == ui->ListBox1->viewport() && event->type() == QEvent::MouseButtonPress)
        m_rowBeforePress = ui->ListBox1->currentRow();
    return QWidget::eventFilter(watched, event);
}

void ScriptActionsDialog::FormCreate()
{
    m_recordedEntry = -1;
    m_dataDir = datapaths::current();
}

void ScriptActionsDialog::ListBox1Click()
{
    ensureControls();
    guarded([&] {
        const int row = ui->ListBox1->currentRow();
        if (row < 0 || row >= catalogue::actionCount)
            return;
        const catalogue::Action &action = catalogue::action(row);
        ui->Memo1->clear();
        ui->Memo2->clear();
        ui->Memo3->clear();
        ui->Label1->setText(action.description);
        ui->GroupBox1->setTitle(action.caption);
        loadActionFile(ui->Memo1, action.headCode);
        loadActionFile(ui->Memo2, action.bodyTagCode);
        loadActionFile(ui->Memo3, action.bodyCode);
        // Only a complete load counts: after a missing file the
        // demonstration still belongs to the entry loaded before.
        m_recordedEntry = row;
    });
}

void ScriptActionsDialog::loadActionFile(QPlainTextEdit *box, const QString &name)
{
    if (!name.isEmpty())
        box->setPlainText(textfile::read(datapaths::actionFile(m_dataDir, name)));
}

void ScriptActionsDialog::Label5Click()
{
    guarded([&] {
        const QString page = m_recordedEntry < 0 ? QString() : catalogue::action(m_recordedEntry).samplePage;
        shellopen::open(datapaths::samplePage(m_dataDir, page));
    });
}

void ScriptActionsDialog::Label6Click() { ensureControls(); selectWholeText(ui->Memo1); }
void ScriptActionsDialog::Label7Click() { ensureControls(); selectWholeText(ui->Memo2); }
void ScriptActionsDialog::Label8Click() { ensureControls(); selectWholeText(ui->Memo3); }

// Selects only: the user copies with the box's own copy command.
void ScriptActionsDialog::selectWholeText(QPlainTextEdit *box)
{
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
}
