/*
 * Compares the identity last given to remember() with one taken afresh when saving, and asks the
 * user only if both exist and differ.
 */
#include "app/knownfile.h"

#include "ui/modal.h"


void KnownFile::remember(const QString &path, std::optional<fileidentity::Identity> identity)
{
    m_path = path;
    m_identity = identity;
}

bool KnownFile::mayOverwrite(const QString &path, QWidget *owner) const
{
    // Without a remembered identity there is nothing to compare, so the save goes on unasked.
    if (path != m_path || !m_identity)
        return true;
    const std::optional<fileidentity::Identity> now = fileidentity::of(path);
    if (!now || *now == *m_identity)
        return true;
    return modal::confirm(owner, "ChangedOnDiskQuestion", true,
                          QStringLiteral("Файл %1 изменен другой программой. Перезаписать его?").arg(path),
                          QStringLiteral("Перезаписать"), modal::Default::Cancel);
}
