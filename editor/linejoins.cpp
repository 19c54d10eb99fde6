#include "editor/linejoins.h"

#include <QTextDocument>

namespace linejoins {

void fill(QTextDocument &document, const QString &text)
{
    document.setPlainText(text);
}

} // namespace linejoins
