#include "app/knownfile.h"

#include "ui/modal.h"

#include <QMessageBox>
#include <QPushButton>

void KnownFile::remember(const QString &path, std::optional<fileidentity::Identity> identity)
{
    m_path = path;
    m_identity = identity;
}

bool KnownFile::mayOverwrite(const QString &path, QWidget *owner) const
{
    if (path != m_path || !m_identity)
        return true;
    const std::optional<fileidentity::Identity> now = fileidentity::of(path);
    if (!now || *now == *m_identity)
        return true;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Тарм"),
                    QStringLiteral("Файл %1 изменен другой программой. Перезаписать его?").arg(path),
                    QMessageBox::NoButton, owner);
    box.setObjectName(QStringLiteral("ChangedOnDiskQuestion"));
    QPushButton *overwrite = box.addButton(QStringLiteral("Перезаписать"), QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    modal::exec(box);
    return box.clickedButton() == overwrite;
}
