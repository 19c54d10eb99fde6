#include "actions/scriptactionsdialog.h"
#include "ui_scriptactionsdialog.h"

#include "actions/catalogue.h"
#include "ui/errorbox.h"
#include "ui/fonts.h"
#include "ui/windows.h"
#include "platform/datapaths.h"
#include "platform/shellopen.h"
#include "platform/textfile.h"

ScriptActionsDialog::ScriptActionsDialog(const QString &dataDir, shellopen::Opener open)
    : LazyForm(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_dataDir(dataDir), m_open(std::move(open))
{
    windows::setUpFixed(this, "Form5", QStringLiteral("Новое Действие"), QSize(554, 402));
    move(224, 156);
}

ScriptActionsDialog::~ScriptActionsDialog() = default;

void ScriptActionsDialog::buildControls()
{
    // Before the controls, which take it.
    setFont(fonts::dialogFont());
    ui = std::make_unique<Ui::ScriptActionsDialog>();
    ui->setupUi(this);
    for (QLabel *label : std::initializer_list<QLabel *>{ui->Label2, ui->Label3, ui->Label4, ui->Label5,
                                                         ui->Label6, ui->Label7, ui->Label8})
        label->adjustSize();

    setUpList();
    connect(ui->ListBox1, &QListWidget::currentRowChanged, this, &ScriptActionsDialog::showChosenAction);
    connect(ui->ListBox1, &QAbstractItemView::pressed, this, [this](const QModelIndex &index) {
        // A press on the row that is already chosen changes nothing the list
        // would report; the entry is loaded again all the same, fresh from
        // its files.
        if (index.row() == m_rowBeforePress)
            showChosenAction();
    });
    connect(ui->Label5, &LinkLabel::clicked, this, &ScriptActionsDialog::openSamplePage);
    // Each code box's link selects the box's whole text, ready to copy.
    const std::pair<LinkLabel *, QPlainTextEdit *> codeLinks[] = {
        {ui->Label6, ui->Memo1}, {ui->Label7, ui->Memo2}, {ui->Label8, ui->Memo3}};
    for (const auto &[link, box] : codeLinks)
        connect(link, &LinkLabel::clicked, this, [box = box] { selectWholeText(box); });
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

void ScriptActionsDialog::showChosenAction()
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

void ScriptActionsDialog::openSamplePage()
{
    guarded([&] {
        const QString page = m_recordedEntry < 0 ? QString() : catalogue::action(m_recordedEntry).samplePage;
        m_open(datapaths::samplePage(m_dataDir, page));
    });
}



// Selects only: the user copies with the box's own copy command.
void ScriptActionsDialog::selectWholeText(QPlainTextEdit *box)
{
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
}
