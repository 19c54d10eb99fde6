#include "ui/pictures.h"

#include <QAbstractButton>
#include <QAction>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QResource>

namespace pictures {

namespace {

// A strip's pixels as the build left them in the program's resources: used
// where they lie, without a copy.
QImage loadStrip(const QString &path, int side, int pictures)
{
    const QResource resource(path);
    const qsizetype width = qsizetype(side) * pictures;
    // Kept for the program's life: the image refers to these bytes.
    static QList<QByteArray> kept;
    const QByteArray bytes = resource.uncompressedData();
    if (bytes.size() != width * side * 4)
        return {};
    kept << bytes;
    QImage image(reinterpret_cast<const uchar *>(bytes.constData()), int(width), side, int(width * 4),
                 QImage::Format_RGBA8888_Premultiplied);
    image.setDevicePixelRatio(side / 16.0);
    return image;
}

QPixmap cell(const QImage &strip, int index, int side, qreal ratio)
{
    QPixmap pixmap = QPixmap::fromImage(strip.copy(index * side, 0, side, side));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace

QImage strip(int side)
{
    if (side == 16) {
        static const QImage single = loadStrip(QStringLiteral(":/icons/pictures.rgba"), 16, count);
        return single;
    }
    if (side == 32) {
        static const QImage twice = loadStrip(QStringLiteral(":/icons/pictures@2x.rgba"), 32, count);
        return twice;
    }
    return {};
}

QIcon icon(int index)
{
    // The denser strip only for a screen that shows it, as the toolkit does
    // with the "@2x" files of pictures.
    const QImage single = strip(16);
    const QImage twice = qApp->devicePixelRatio() > 1 ? strip(32) : QImage();
    if (index < 0 || index >= count || single.isNull())
        return {};
    QIcon icon(cell(single, index, 16, 1));
    if (!twice.isNull())
        icon.addPixmap(cell(twice, index, 32, 2));
    return icon;
}

QIcon programIcon()
{
    QIcon icon;
    for (const auto &[path, side] : {std::pair{":/icons/program.rgba", 16}, std::pair{":/icons/program@2x.rgba", 32}}) {
        QImage picture = loadStrip(QLatin1String(path), side, 1);
        picture.setDevicePixelRatio(1);
        if (!picture.isNull())
            icon.addPixmap(QPixmap::fromImage(picture));
    }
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
