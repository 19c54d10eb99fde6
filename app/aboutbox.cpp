#include "app/aboutbox.h"
#include "ui_aboutbox.h"
#include "ui_aboutboxwindow.h"

#include "ui/fonts.h"

#include <QGuiApplication>
#include <QScreen>

AboutBox *Form6 = nullptr;

AboutBox::AboutBox(QWidget *parent)
    : LazyForm(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), window(std::make_unique<Ui::AboutBoxWindow>())
{
    window->setupUi(this);
    setFixedSize(size());

    // White in the standard colour scheme, and whatever the system's light
    // edge of a button is in another one.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Light));
    setPalette(palette);

    // Until the user moves it, the box sits in the middle of the screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

AboutBox::~AboutBox() = default;

void AboutBox::buildControls()
{
    // Before the controls, which take it.
    setFont(fonts::dialogFont(font()));
    ui = std::make_unique<Ui::AboutBox>();
    ui->setupUi(this);
    for (QLabel *label : {ui->Label1, ui->Label2, ui->Label3, ui->Label4, ui->Label5})
        label->adjustSize();
}
