/*
 * Shows critical errors in message boxes with a lone OK button, each run through modal::exec.
 */
#include "ui/errorbox.h"

#include "ui/modal.h"

#include <QCoreApplication>
#include <QMessageBox>

void showStandardError(const QString &text)
{
    // No owner is passed, so the box has no parent window.
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(),
                    tarm::withFullStop(text), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("StandardErrorBox"));
    modal::exec(box);
}

void showErrorMessage(QWidget *owner, const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, owner);
    modal::exec(box);
}
