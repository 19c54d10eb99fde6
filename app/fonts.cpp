/*
 * Narrows a font's families to the first one installed.
 */
#include "app/fonts.h"

#include <QFontDatabase>

namespace fonts {

QStringList installedFirst(const QStringList &families)
{
    for (const QString &family : families) {
        if (QFontDatabase::hasFamily(family))
            return {family};
    }
    // With none installed, the whole list goes back and Qt picks a substitute.
    return families;
}

QFont dialogFont(const QFont &designed)
{
    QFont font = designed;
    // If only Arial is installed, the list becomes Arial alone; size and weight stay as designed.
    font.setFamilies(installedFirst({designed.family(), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")}));
    return font;
}

} // namespace fonts
