#include "app/aboutbox.h"
#include "ui_aboutbox.h"

#include "ui/fonts.h"
#include "ui/windows.h"


AboutBox::AboutBox()
    : LazyForm(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    windows::setUpFixed(this, "Form6", QStringLiteral("Form6"), QSize(225, 185));
    setAutoFillBackground(true);

    // White in the standard colour scheme, and whatever the system's light
    // edge of a button is in another one.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Light));
    setPalette(palette);

    // Until the user moves it, the box sits in the middle of the screen.
    windows::centreOnDesktop(this);
}

AboutBox::~AboutBox() = default;

void AboutBox::buildControls()
{
    // Before the controls, which take it.
    setFont(fonts::dialogFont());
    ui = std::make_unique<Ui::AboutBox>();
    ui->setupUi(this);
    for (QLabel *label : {ui->Label1, ui->Label2, ui->Label3, ui->Label4, ui->Label5})
        label->adjustSize();
}
