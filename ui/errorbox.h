#pragma once
// The application's standard error box, and the wrapper every command
// handler runs in: an error ends the handler where it arose and the box
// shows its text; the program goes on.

#include "platform/errors.h"

#include <QString>

class QWidget;

// Caption: the application's name; error icon; one OK button; the text
// with a full stop added where the rule of the box wants one. Owned by the
// application, not by a window.
void showStandardError(const QString &text);

// The program's own error message: error icon, one OK button, owned by the
// window that shows it.
void showErrorMessage(QWidget *owner, const QString &caption, const QString &text);

template <class F>
void guarded(F &&handler)
{
    try {
        handler();
    } catch (const tarm::Error &error) {
        showStandardError(error.text());
    }
}
