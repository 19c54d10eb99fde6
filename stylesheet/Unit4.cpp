/*
 * Sets up a dialog from its designed form, fixed at the design's size; Form4 starts null.
 */
#include "stylesheet/Unit4.h"
#include "ui_Unit4.h"

TForm4 *Form4 = nullptr;

TForm4::TForm4(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), ui(std::make_unique<Ui::TForm4>())
{
    ui->setupUi(this);
    setFixedSize(size());
}

TForm4::~TForm4() = default;
