#include "ui/fonts.h"

#include <QFontDatabase>

namespace fonts {

QStringList installedFirst(const QStringList &families)
{
    // The installed families by name: asking for each name in turn would
    // also have the system resolve it as an alias, a query of its own.
    const QStringList installed = QFontDatabase::families();
    for (const QString &family : families) {
        if (installed.contains(family, Qt::CaseInsensitive))
            return {family};
    }
    return families;
}

QFont dialogFont()
{
    const QString designed = QStringLiteral("MS Sans Serif");
    QFont font(designed, 8);
    font.setFamilies(installedFirst({designed, QStringLiteral("Liberation Sans"), QStringLiteral("Arial")}));
    return font;
}

} // namespace fonts
