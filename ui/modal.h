#pragma once
// Every modal dialog of the program (file dialogs, message boxes) runs
// through here, so that tests can answer the real, fully set-up dialog.

#include <QDialog>

#include <functional>

namespace modal {

// Runs the dialog and returns its result code.
int exec(QDialog &dialog);

// While set, exec() hands the dialog to the responder instead of running
// it; the responder accepts or rejects it (a message box through one of its
// buttons) and returns the result code.
using Responder = std::function<int(QDialog &)>;
void setResponder(Responder responder);

// A question captioned "Тарм" with two buttons, the given one and
// "Отмена" (which Escape presses too); true when the given one was
// pressed. The default button is the given one or "Отмена".
enum class Default { Answer, Cancel };
bool confirm(QWidget *owner, const char *objectName, bool warning, const QString &text, const QString &answer,
             Default byDefault);

} // namespace modal
