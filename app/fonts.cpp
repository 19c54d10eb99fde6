#include "app/fonts.h"

#include <QFontDatabase>

namespace fonts {

QStringList installedFirst(const QStringList &families)
{
    for (const QString &family : families) {
        if (QFontDatabase::hasFamily(family))
            return {family};
    }
    return families;
}

} // namespace fonts
