#include "actions/Unit5.h"
#include "ui_Unit5.h"
#include "ui_Unit5window.h"

#include "actions/catalogue.h"
#include "app/errorbox.h"
#include "app/fonts.h"
#include "platform/datapaths.h"
#include "platform/shellopen.h"
#include "platform/textfile.h"

TForm5 *Form5 = nullptr;

TForm5::TForm5(QWidget *parent)
    : LazyForm(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), window(std::make_unique<Ui::TForm5Window>())
{
    window->setupUi(this);
    setFixedSize(size());
    move(224, 156);
    FormCreate();
}

TForm5::~TForm5() = default;

void TForm5::buildControls()
{
    // Before the controls, which take it.
    setFont(fonts::dialogFont(font()));
    ui = std::make_unique<Ui::TForm5>();
    ui->setupUi(this);
    for (QLabel *label : std::initializer_list<QLabel *>{ui->Label2, ui->Label3, ui->Label4, ui->Label5,
                                                         ui->Label6, ui->Label7, ui->Label8})
        label->adjustSize();

    setUpList();
    connect(ui->ListBox1, &QListWidget::currentRowChanged, this, &TForm5::ListBox1Click);
    connect(ui->ListBox1, &QAbstractItemView::pressed, this, [this](const QModelIndex &index) {
        // A press on the row that is already chosen changes nothing the list
        // would report; the entry is loaded again all the same, fresh from
        // its files.
        if (index.row() == m_rowBeforePress)
            ListBox1Click();
    });
    connect(ui->Label5, &LinkLabel::clicked, this, &TForm5::Label5Click);
    connect(ui->Label6, &LinkLabel::clicked, this, &TForm5::Label6Click);
    connect(ui->Label7, &LinkLabel::clicked, this, &TForm5::Label7Click);
    connect(ui->Label8, &LinkLabel::clicked, this, &TForm5::Label8Click);
}

void TForm5::setUpList()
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

bool TForm5::eventFilter(QObject *watched, QEvent *event)
{
    if (ui && watched == ui->ListBox1->viewport() && event->type() == QEvent::MouseButtonPress)
        m_rowBeforePress = ui->ListBox1->currentRow();
    return QWidget::eventFilter(watched, event);
}

void TForm5::FormCreate()
{
    m_recordedEntry = -1;
    m_dataDir = datapaths::current();
}

void TForm5::ListBox1Click()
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

void TForm5::loadActionFile(QPlainTextEdit *box, const QString &name)
{
    if (!name.isEmpty())
        box->setPlainText(textfile::read(datapaths::actionFile(m_dataDir, name)));
}

void TForm5::Label5Click()
{
    guarded([&] {
        const QString page = m_recordedEntry < 0 ? QString() : catalogue::action(m_recordedEntry).samplePage;
        shellopen::open(datapaths::samplePage(m_dataDir, page));
    });
}

void TForm5::Label6Click() { ensureControls(); selectWholeText(ui->Memo1); }
void TForm5::Label7Click() { ensureControls(); selectWholeText(ui->Memo2); }
void TForm5::Label8Click() { ensureControls(); selectWholeText(ui->Memo3); }

// Selects only: the user copies with the box's own copy command.
void TForm5::selectWholeText(QPlainTextEdit *box)
{
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
}
