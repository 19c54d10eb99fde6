// Build tool: draws the toolbar and menu pictures from their SVG sources
// into the two strips the program loads, the pictures side by side in the
// order given: 16 px squares, and 32 px squares for screens of twice the
// density.
//
//   tarm_iconrender STRIP.png STRIP@2x.png SOURCE.svg...
//
// The program reads one bitmap, not SVG: loading an SVG costs the SVG plugin
// and a parse of every file, and every separate bitmap a decoding of its
// own, before the window can show.

#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QSvgRenderer>

#include <cstdio>

namespace {

bool drawStrip(const QStringList &sources, int side, const char *path)
{
    QImage strip(side * int(sources.size()), side, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    // Each picture drawn in a square of its own, so nothing it draws past its
    // edge reaches its neighbour, then copied into its place.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (int i = 0; i < sources.size(); ++i) {
        QSvgRenderer renderer(sources.at(i));
        if (!renderer.isValid()) {
            std::fprintf(stderr, "%s: not a picture\n", qPrintable(sources.at(i)));
            return false;
        }
        QImage square(side, side, QImage::Format_ARGB32_Premultiplied);
        square.fill(Qt::transparent);
        QPainter squarePainter(&square);
        renderer.render(&squarePainter);
        squarePainter.end();
        painter.drawImage(i * side, 0, square);
    }
    painter.end();
    if (!strip.save(QString::fromLocal8Bit(path), "PNG")) {
        std::fprintf(stderr, "%s: cannot be written\n", path);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s STRIP.png STRIP@2x.png SOURCE.svg...\n", argv[0]);
        return 2;
    }
    QStringList sources;
    for (int i = 3; i < argc; ++i)
        sources << QString::fromLocal8Bit(argv[i]);
    return drawStrip(sources, 16, argv[1]) && drawStrip(sources, 32, argv[2]) ? 0 : 1;
}
