#pragma once
// The file the page was last read from or written to, as it was then
// (device, inode, size, modification time), so that a save does not
// silently overwrite what another program has written since.

#include "platform/fileidentity.h"

#include <QString>

#include <optional>

class QWidget;

class KnownFile {
public:
    void remember(const QString &path, std::optional<fileidentity::Identity> identity);

    // Whether a save to path may go on: always for another file than the
    // one remembered, and for that file when it is as it was or gone;
    // otherwise the user is asked (captioned "Тарм": "Файл %s изменен
    // другой программой. Перезаписать его?", "Перезаписать" / "Отмена").
    bool mayOverwrite(const QString &path, QWidget *owner) const;
    // The identity remembered for path, nothing for another file.
    std::optional<fileidentity::Identity> identityOf(const QString &path) const
    {
        return path == m_path ? m_identity : std::nullopt;
    }

private:
    QString m_path;
    std::optional<fileidentity::Identity> m_identity;
};
