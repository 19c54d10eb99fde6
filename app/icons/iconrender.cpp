// Build tool: draws one of the toolbar and menu pictures from its SVG source
// as the two bitmaps the program loads, 16 px and 32 px square (the second
// for screens of twice the density).
//
//   tarm_iconrender SOURCE.svg OUT.png OUT@2x.png
//
// The program reads bitmaps, not SVG: loading an SVG at start-up costs the
// SVG plugin and a parse of every file before the window can show.

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

namespace {

bool renderTo(QSvgRenderer &renderer, int side, const char *path)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image.save(QString::fromLocal8Bit(path), "PNG");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SOURCE.svg OUT.png OUT@2x.png\n", argv[0]);
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "%s: not a picture\n", argv[1]);
        return 1;
    }
    if (!renderTo(renderer, 16, argv[2]) || !renderTo(renderer, 32, argv[3])) {
        std::fprintf(stderr, "%s: cannot write the bitmaps\n", argv[1]);
        return 1;
    }
    return 0;
}
