// Build tool: draws the toolbar and menu pictures from their SVG sources
// into the two strips the program loads, the pictures side by side in the
// order given: 16 px squares, and 32 px squares for screens of twice the
// density.
//
//   tarm_iconrender STRIP.rgba STRIP@2x.rgba SOURCE.svg...
//
// A strip is stored as its bare pixels, row after row, four bytes each in
// the order red, green, blue, alpha, premultiplied: the program uses them in
// place. Loading an SVG would cost the SVG plugin and a parse of every file
// before the window can show; a PNG would cost the toolkit's search through
// every image plugin it has, which loads them all (see the bench's startup
// figure), and then a decoding.

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QSvgRenderer>

#include <cstdio>

namespace {

bool drawStrip(const QStringList &sources, int side, const char *path)
{
    QImage strip(side * int(sources.size()), side, QImage::Format_RGBA8888_Premultiplied);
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
    QFile file(QString::fromLocal8Bit(path));
    const qsizetype rowBytes = qsizetype(strip.width()) * 4;
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    for (int y = 0; written && y < strip.height(); ++y)
        written = file.write(reinterpret_cast<const char *>(strip.constScanLine(y)), rowBytes) == rowBytes;
    if (!written || !file.flush()) {
        std::fprintf(stderr, "%s: cannot be written\n", path);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s STRIP.rgba STRIP@2x.rgba SOURCE.svg...\n", argv[0]);
        return 2;
    }
    QStringList sources;
    for (int i = 3; i < argc; ++i)
        sources << QString::fromLocal8Bit(argv[i]);
    return drawStrip(sources, 16, argv[1]) && drawStrip(sources, 32, argv[2]) ? 0 : 1;
}
