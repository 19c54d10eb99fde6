#include "ui/modal.h"

namespace {
modal::Responder g_responder;
}

namespace modal {

int exec(QDialog &dialog)
{
    if (g_responder)
        return g_responder(dialog);
    return dialog.exec();
}

void setResponder(Responder responder)
{
    g_responder = std::move(responder);
}

} // namespace modal
