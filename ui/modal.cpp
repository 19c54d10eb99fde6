#include "ui/modal.h"

#include <QApplication>
#include <QWidget>

namespace {
modal::Responder g_responder;
}

namespace modal {

int exec(QDialog &dialog)
{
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
    }
    return result;
}

void setResponder(Responder responder)
{
    g_responder = std::move(responder);
}

} // namespace modal
