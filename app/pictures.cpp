#include "app/pictures.h"

#include <QAbstractButton>
#include <QAction>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPixmap>

namespace pictures {

namespace {

QPixmap cell(const QImage &strip, int index, int side, qreal ratio)
{
    QPixmap pixmap = QPixmap::fromImage(strip.copy(index * side, 0, side, side));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace

QIcon icon(int index)
{
    // Decoded once; the denser strip only for a screen that shows it, as the
    // toolkit does with the "@2x" files of pictures.
    static const QImage single(QStringLiteral(":/icons/pictures.png"));
    static const QImage twice =
        qApp->devicePixelRatio() > 1 ? QImage(QStringLiteral(":/icons/pictures@2x.png")) : QImage();
    if (index < 0 || index >= count || single.isNull())
        return {};
    QIcon icon(cell(single, index, 16, 1));
    if (!twice.isNull())
        icon.addPixmap(cell(twice, index, 32, 2));
    return icon;
}

void apply(QObject *root)
{
    for (QObject *object : root->findChildren<QObject *>()) {
        const QVariant picture = object->property("picture");
        if (!picture.isValid())
            continue;
        const QIcon shown = icon(picture.toInt());
        if (auto *action = qobject_cast<QAction *>(object))
            action->setIcon(shown);
        else if (auto *menu = qobject_cast<QMenu *>(object))
            menu->setIcon(shown);
        else if (auto *button = qobject_cast<QAbstractButton *>(object))
            button->setIcon(shown);
    }
}

} // namespace pictures
