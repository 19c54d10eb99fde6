/*
 * Builds the lists of encoding and line-end names, and a submenu that hands the picked encoding to
 * a callback. A name's list index doubles as its enum value.
 */
#include "app/encodingmenu.h"

#include <QMenu>

namespace encodingmenu {

QStringList encodingNames()
{
    QStringList names;
    // The cast relies on the enum running from 0 to kEncodingCount - 1.
    for (int i = 0; i < textcodec::kEncodingCount; ++i)
        names << textcodec::displayName(textcodec::Encoding(i));
    return names;
}

QStringList lineEndNames()
{
    return {QStringLiteral("Windows (CR LF)"), QStringLiteral("Unix (LF)"), QStringLiteral("Mac (CR)")};
}

QMenu *make(QWidget *parent, std::function<void(textcodec::Encoding)> chosen)
{
    auto *menu = new QMenu(QStringLiteral("Открыть в кодировке"), parent);
    menu->setObjectName(QStringLiteral("N3Encodings"));
    const QStringList names = encodingNames();
    for (int i = 0; i < names.size(); ++i) {
        QAction *item = menu->addAction(names[i]);
        item->setObjectName(QStringLiteral("N3Encoding%1").arg(i));
        // Captured by value, as the connection outlives this call.
        QObject::connect(item, &QAction::triggered, menu, [chosen, i] { chosen(textcodec::Encoding(i)); });
    }
    return menu;
}

} // namespace encodingmenu
