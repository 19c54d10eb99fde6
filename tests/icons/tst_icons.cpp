// The program's pictures: every one must load from the resources, draw
// something visible at the sizes the toolbar and menus use, and the toolbar
// pictures must be told apart from one another.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>
#include <QtTest>

namespace {

constexpr int kPictureCount = 37;

QString picturePath(int index)
{
    return QStringLiteral(":/icons/%1.svg").arg(index);
}

// Draws the whole picture into a transparent square of the given side.
QImage render(QSvgRenderer &renderer, int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image;
}

// Pixels that are at least half opaque: the ones a user actually sees.
int visiblePixels(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) >= 128)
                ++count;
    }
    return count;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

class TestIcons : public QObject
{
    Q_OBJECT

private slots:
    void resourceNames();
    void picture_data();
    void picture();
    void picturesDiffer();
    void programIcon_data();
    void programIcon();
    void themeIcon_data();
    void themeIcon();
    void bitmap_data();
    void bitmap();
};

// Code builds the names from the index, so the set must be exactly 0.svg to
// 36.svg without leading zeros, next to the icon, logo and name.
void TestIcons::resourceNames()
{
    QSet<QString> expected{QStringLiteral("tarm.svg"), QStringLiteral("logo.png"),
                           QStringLiteral("name.png")};
    for (int i = 0; i < kPictureCount; ++i)
        expected.insert(QStringLiteral("%1.svg").arg(i));

    const QStringList found = QDir(QStringLiteral(":/icons")).entryList(QDir::Files);
    QCOMPARE(QSet<QString>(found.cbegin(), found.cend()), expected);
}

void TestIcons::picture_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("side");
    for (int i = 0; i < kPictureCount; ++i)
        for (int side : {16, 32})
            QTest::addRow("%02d@%d", i, side) << i << side;
}

void TestIcons::picture()
{
    QFETCH(int, index);
    QFETCH(int, side);

    const QByteArray source = readAll(picturePath(index));
    QVERIFY2(!source.isEmpty(), qPrintable(picturePath(index)));
    // Letters are drawn as paths; text elements would depend on the fonts
    // installed on the user's machine.
    QVERIFY(!source.contains("<text"));

    QSvgRenderer renderer(source);
    QVERIFY(renderer.isValid());
    QCOMPARE(renderer.viewBoxF(), QRectF(0, 0, 16, 16));

    const QImage image = render(renderer, side);
    QCOMPARE(image.size(), QSize(side, side));
    // At least a few pixels' worth of ink on the 16 × 16 grid, at any size.
    const int minimum = 8 * (side / 16) * (side / 16);
    QVERIFY2(visiblePixels(image) >= minimum,
             qPrintable(QStringLiteral("only %1 visible pixels").arg(visiblePixels(image))));
}

void TestIcons::picturesDiffer()
{
    QList<QImage> images;
    for (int i = 0; i < kPictureCount; ++i) {
        QSvgRenderer renderer(picturePath(i));
        QVERIFY2(renderer.isValid(), qPrintable(picturePath(i)));
        images.append(render(renderer, 16));
    }
    for (int a = 0; a < kPictureCount; ++a)
        for (int b = a + 1; b < kPictureCount; ++b)
            QVERIFY2(images.at(a) != images.at(b),
                     qPrintable(QStringLiteral("pictures %1 and %2 look the same").arg(a).arg(b)));
}

void TestIcons::programIcon_data()
{
    QTest::addColumn<int>("side");
    for (int side : {16, 32, 48, 256})
        QTest::addRow("%d", side) << side;
}

void TestIcons::programIcon()
{
    QFETCH(int, side);

    const QByteArray source = readAll(QStringLiteral(":/icons/tarm.svg"));
    QVERIFY(!source.isEmpty());
    QVERIFY(!source.contains("<text"));

    QSvgRenderer renderer(source);
    QVERIFY(renderer.isValid());
    const QRectF box = renderer.viewBoxF();
    QVERIFY(!box.isEmpty());
    QCOMPARE(box.width(), box.height());

    // The page fills most of the square at every size.
    const QImage image = render(renderer, side);
    QVERIFY(visiblePixels(image) >= side * side / 2);
}

void TestIcons::themeIcon_data()
{
    QTest::addColumn<int>("side");
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256})
        QTest::addRow("%dx%d", side, side) << side;
}

void TestIcons::themeIcon()
{
    QFETCH(int, side);

    const QString path = QStringLiteral(TARM_ICONS_DIR "/hicolor/%1x%1/tarm.png").arg(side);
    QImage image;
    QVERIFY2(image.load(path), qPrintable(path));
    QCOMPARE(image.size(), QSize(side, side));
    QVERIFY(image.hasAlphaChannel());
    QVERIFY(visiblePixels(image) >= side * side / 2);
}

void TestIcons::bitmap_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::newRow("logo") << QStringLiteral(":/icons/logo.png") << QSize(72, 61);
    QTest::newRow("name") << QStringLiteral(":/icons/name.png") << QSize(100, 50);
}

// Drawn unscaled in the About box, so the sizes are exact.
void TestIcons::bitmap()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);

    QImage image;
    QVERIFY2(image.load(path), qPrintable(path));
    QCOMPARE(image.size(), size);
    const int visible = visiblePixels(image);
    QVERIFY(visible >= size.width() * size.height() / 5);
    QVERIFY(visible < size.width() * size.height());
}

QTEST_MAIN(TestIcons)

#include "tst_icons.moc"
