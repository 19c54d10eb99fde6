#include "actions/Unit5.h"
#include "ui_Unit5.h"

TForm5 *Form5 = nullptr;

TForm5::TForm5(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), ui(std::make_unique<Ui::TForm5>())
{
    ui->setupUi(this);
    setFixedSize(size());
}

TForm5::~TForm5() = default;
