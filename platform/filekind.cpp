/*
 * Maps a file name to a kind without reading the file, which need not exist.
 */
#include "platform/filekind.h"

#include <QFileInfo>

namespace filekind {

Kind of(const QString &fileName)
{
    // Only what follows the last dot counts: "a.css.html" is a Page.
    const QString suffix = QFileInfo(fileName).suffix();
    const auto is = [&](QLatin1StringView extension) { return suffix.compare(extension, Qt::CaseInsensitive) == 0; };
    if (is(QLatin1StringView("css")))
        return Kind::StyleSheet;
    if (is(QLatin1StringView("js")))
        return Kind::Script;
    if (is(QLatin1StringView("txt")))
        return Kind::Text;
    return Kind::Page;
}

} // namespace filekind
