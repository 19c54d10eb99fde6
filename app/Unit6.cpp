#include "app/Unit6.h"
#include "ui_Unit6.h"

#include <QGuiApplication>
#include <QScreen>

TForm6 *Form6 = nullptr;

TForm6::TForm6(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), ui(std::make_unique<Ui::TForm6>())
{
    ui->setupUi(this);
    setFixedSize(size());

    // White in the standard colour scheme, and whatever the system's light
    // edge of a button is in another one.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Light));
    setPalette(palette);

    // The form's font where it is installed, else a sans-serif one of much
    // the same width.
    QFont font = this->font();
    font.setFamilies({font.family(), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    setFont(font);
    for (QLabel *label : {ui->Label1, ui->Label2, ui->Label3, ui->Label4, ui->Label5})
        label->adjustSize();

    // Until the user moves it, the box sits in the middle of the screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

TForm6::~TForm6() = default;
