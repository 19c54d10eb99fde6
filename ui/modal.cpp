#include "ui/modal.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace {

modal::Responder g_responder;

// Room in a title bar besides the caption: the window's icon and its
// three buttons, and the margins between them.
constexpr int kTitleBarButtons = 120;

// A message box as wide as its caption needs in the title bar: Qt sizes it
// by its text and buttons, and the window manager shortens a longer caption
// ("Фа... нен" for "Файл не сохранен" in a box 165 pixels wide). Title
// bars use a bold face of about the window's font.
void fitCaption(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    QFont font = box.font();
    font.setBold(true);
    const int width = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + kTitleBarButtons;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

} // namespace

namespace modal {

int exec(QDialog &dialog)
{
    if (auto *box = qobject_cast<QMessageBox *>(&dialog))
        fitCaption(*box);
    if (g_responder)
        return g_responder(dialog);
    const int result = dialog.exec();
    // A list of the dialog's may still be open as a popup when the dialog
    // accepts (the file dialog's completions show again for the name just
    // completed from them; they have no parent), and a popup takes the next
    // key press for itself: typing "QWE" after Open gave "WE". While the
    // dialog ran, nothing else could open one: close them all, and give the
    // keyboard back to the window that owns the dialog.
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    if (QWidget *owner = dialog.parentWidget()) {
        QWidget *window = owner->window();
        window->activateWindow();
        // The system's focus may already be back on the window, told while
        // the popup still held the keyboard, when the toolkit disregards it:
        // then nothing more comes, and the toolkit must be told here.
        if (!QApplication::activeWindow())
            QApplication::setActiveWindow(window);
        // The keyboard goes back where it was, but not to the menu bar,
        // which holds it only while the user walks the menus (a key that
        // opened the dialog from there would leave it lit, taking what is
        // typed next): to what the window gives the focus to.
        QWidget *focus = window->focusWidget();
        if (!focus || qobject_cast<QMenuBar *>(focus))
            focus = window->focusProxy() ? window->focusProxy() : window;
        focus->setFocus(Qt::OtherFocusReason);
    }
    return result;
}

bool confirm(QWidget *owner, const char *objectName, bool warning, const QString &text, const QString &answer,
             Default byDefault)
{
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Question, QStringLiteral("Тарм"), text,
                    QMessageBox::NoButton, owner);
    box.setObjectName(QLatin1String(objectName));
    QPushButton *yes = box.addButton(answer, QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    box.setDefaultButton(byDefault == Default::Answer ? yes : cancel);
    box.setEscapeButton(cancel);
    exec(box);
    return box.clickedButton() == yes;
}

void setResponder(Responder responder)
{
    g_responder = std::move(responder);
}

} // namespace modal
