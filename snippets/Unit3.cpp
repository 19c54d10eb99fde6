/*
 * Builds the snippet form from its design, at a fixed size.
 */
#include "snippets/Unit3.h"
#include "ui_Unit3.h"

Thiddenform *hiddenform = nullptr;

Thiddenform::Thiddenform(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), ui(std::make_unique<Ui::Thiddenform>())
{
    ui->setupUi(this);
    setFixedSize(size());
}

// Defined here because unique_ptr needs the complete Ui::Thiddenform to delete it.
Thiddenform::~Thiddenform() = default;
