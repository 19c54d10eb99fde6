#include "ui/extensionstyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace {

// Two chevrons side by side pointing the way the hidden items lie: along a
// horizontal bar to the right (the left for right-to-left), down a vertical
// one.
QPixmap chevrons(int side, qreal ratio, bool vertical, bool mirrored, const QColor &colour)
{
    QImage image(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    // Drawn on a grid of the picture's own size, so the small one keeps
    // sharp one-pixel strokes rather than a blurred copy of the large one.
    const qreal grid = side <= 8 ? 8 : 16;
    painter.scale(side / grid, side / grid);
    if (vertical) {
        painter.translate(grid, 0);
        painter.rotate(90);
    } else if (mirrored) {
        painter.translate(grid, 0);
        painter.scale(-1, 1);
    }
    if (grid == 8) {
        painter.setPen(QPen(colour, 1));
        for (const int x : {1, 4}) {
            const QPoint chevron[] = {{x, 1}, {x + 2, 3}, {x, 5}};
            painter.drawPolyline(chevron, 3);
        }
    } else {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (const qreal x : {3.5, 9.0}) {
            const QPointF chevron[] = {{x, 4}, {x + 3.5, 8}, {x, 12}};
            painter.drawPolyline(chevron, 3);
        }
    }
    painter.end();
    return QPixmap::fromImage(image);
}

} // namespace

ExtensionStyle::ExtensionStyle(QStyle *base)
    : QProxyStyle(base)
{
}

void ExtensionStyle::install()
{
    if (qobject_cast<ExtensionStyle *>(QApplication::style()))
        return;
    if (QStyle *base = QStyleFactory::create(QApplication::style()->name()))
        QApplication::setStyle(new ExtensionStyle(base));
}

QIcon ExtensionStyle::standardIcon(StandardPixmap which, const QStyleOption *option, const QWidget *widget) const
{
    const bool vertical = which == SP_ToolBarVerticalExtensionButton;
    if (!vertical && which != SP_ToolBarHorizontalExtensionButton)
        return QProxyStyle::standardIcon(which, option, widget);
    const Qt::LayoutDirection direction = option ? option->direction
                                          : widget ? widget->layoutDirection()
                                                   : QGuiApplication::layoutDirection();
    const QPalette palette = option ? option->palette : widget ? widget->palette() : QGuiApplication::palette();
    // Softer than the text, as the toolkit's own pictures are.
    QColor colour = palette.color(QPalette::Active, QPalette::ButtonText);
    colour.setAlphaF(0.7f);
    const bool mirrored = direction == Qt::RightToLeft;
    QIcon icon;
    for (const int side : {8, 16})
        for (const qreal ratio : {1.0, 2.0})
            icon.addPixmap(chevrons(side, ratio, vertical, mirrored, colour));
    return icon;
}
