// The toolbar and menu pictures the program shows: strips drawn from the
// SVG sources in ui/icons when the program is built. Each picture must be
// exactly its source's drawing at the size it is shown, 16 px, and 32 px on
// a screen of twice the density; the window's actions, menus and buttons
// must show the pictures their design names. The same test runs again with
// the display scaled by two.

#include "app/mainwindow.h"
#include "metadata/metadatadialog.h"
#include "ui/pictures.h"
#include "support/testsupport.h"

#include <QAbstractButton>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QSvgRenderer>
#include <QtTest>

#include <memory>

using namespace testsupport;

namespace {

QString sourcePath(int index)
{
    return sourceDir() + QStringLiteral("/ui/icons/%1.svg").arg(index, 2, 10, QLatin1Char('0'));
}

// A source drawn into a transparent square, as the bitmap stores it: a
// picture for a 16 px place, at the given density.
QImage drawing(const QString &source, int side)
{
    QSvgRenderer renderer(source);
    if (!renderer.isValid())
        return {};
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    image.setDevicePixelRatio(side / 16.0);
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage drawing(int index, int side)
{
    return drawing(sourcePath(index), side);
}

} // namespace

class TestPictures : public ProgramTest {
    Q_OBJECT
public:
    TestPictures() : ProgramTest(Data::None, Window::Hidden) {}

private Q_SLOTS:

    void strip_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("side");
        for (int i = 0; i < pictures::count; ++i) {
            QTest::addRow("%d", i) << i << 16;
            QTest::addRow("%d@2x", i) << i << 32;
        }
    }

    // Each square of a strip is its source, in the sources' order, and the
    // strip holds no more than the pictures.
    void strip()
    {
        QFETCH(int, index);
        QFETCH(int, side);
        const QImage expected = drawing(index, side);
        QVERIFY2(!expected.isNull(), qPrintable(sourcePath(index)));

        const QImage bitmap = pictures::strip(side);
        QVERIFY(!bitmap.isNull());
        QCOMPARE(bitmap.size(), QSize(side * pictures::count, side));
        const QImage square = bitmap.copy(index * side, 0, side, side).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(square, expected);
    }

    void shown_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::newRow("New") << "Action2" << 13;
        QTest::newRow("Cut") << "EditCut1" << 25;
        QTest::newRow("Hyperlink") << "but4" << 9;
        QTest::newRow("JavaScript") << "but14" << 5;
        QTest::newRow("Comment") << "but15" << 6;
        QTest::newRow("Align left") << "ToolButton7" << 17;
        QTest::newRow("ICQ menu") << "ICQ1" << 36;
    }

    // What an action, a button or a menu shows at the screen's density.
    void shown()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        QIcon icon;
        if (auto *action = mainWindow()->control<QAction>(name))
            icon = action->icon();
        else if (auto *button = mainWindow()->control<QAbstractButton>(name))
            icon = button->icon();
        else if (auto *menu = mainWindow()->control<QMenu>(name))
            icon = menu->icon();
        QVERIFY2(!icon.isNull(), qPrintable(name));

        const qreal ratio = qApp->devicePixelRatio();
        const QPixmap pixmap = icon.pixmap(QSize(16, 16), ratio);
        QCOMPARE(pixmap.size(), QSize(16, 16) * ratio);
        QCOMPARE(pixmap.toImage().convertToFormat(QImage::Format_ARGB32), drawing(index, int(16 * ratio)));
    }

    // Every window shows the program's icon: the installed icon's picture
    // at 16 and 32 px.
    void windowIcon()
    {
        const QIcon icon = QApplication::windowIcon();
        QCOMPARE(icon.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
        for (int side : {16, 32}) {
            QImage shown = icon.pixmap(QSize(side, side), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
            QImage expected = drawing(sourceDir() + QStringLiteral("/ui/icons/tarm.svg"), side);
            expected.setDevicePixelRatio(1);
            QCOMPARE(shown, expected);
        }
        QCOMPARE(mainWindow()->windowIcon().cacheKey(), icon.cacheKey());
        QCOMPARE(mainWindow()->metadataDialog()->windowIcon().cacheKey(), icon.cacheKey());
    }

    void densityUnderTest()
    {
        const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
        QCOMPARE(qApp->devicePixelRatio(), scale.isEmpty() ? 1.0 : scale.toDouble());
    }
};

QTEST_MAIN(TestPictures)

#include "tst_pictures.moc"
