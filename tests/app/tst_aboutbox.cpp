// The About box: its caption, size and background, the two pictures drawn
// unscaled from their top-left corners, the five lines of text, its place
// on first showing, and that there is only ever one.

#include "app/mainwindow.h"
#include "app/aboutbox.h"
#include "support/testsupport.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QtTest>

#include <memory>

using namespace testsupport;

class TestAboutBox : public ProgramTest {
    Q_OBJECT
public:
    TestAboutBox() : ProgramTest(Data::None) {}

private:

    void chooseAbout() { mainWindow()->control<QAction>(QStringLiteral("N66"))->trigger(); }

    void showAbout()
    {
        chooseAbout();
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow()->aboutBox()));
    }

    static int visibleAboutBoxes()
    {
        int count = 0;
        for (QWidget *top : QApplication::topLevelWidgets())
            count += qobject_cast<AboutBox *>(top) && top->isVisible();
        return count;
    }

private Q_SLOTS:

    void window()
    {
        QVERIFY(!mainWindow()->aboutBox()->isVisible());
        showAbout();
        QCOMPARE(mainWindow()->aboutBox()->windowTitle(), QStringLiteral("Form6"));
        QCOMPARE(mainWindow()->aboutBox()->size(), QSize(225, 185));
        QCOMPARE(mainWindow()->aboutBox()->minimumSize(), QSize(225, 185));
        QCOMPARE(mainWindow()->aboutBox()->maximumSize(), QSize(225, 185));
        // The background is the light edge colour of a button, white here.
        const QImage shot = mainWindow()->aboutBox()->grab().toImage();
        const QColor light = mainWindow()->aboutBox()->palette().color(QPalette::Light);
        QCOMPARE(light, QColor(Qt::white));
        QCOMPARE(shot.pixelColor(shot.width() - 2, shot.height() - 2), light);
        QCOMPARE(shot.pixelColor(80, 70), light);
    }

    // Each picture is drawn at its natural size from its frame's top-left
    // corner; the frame cuts what does not fit (the name picture's last row).
    void pictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QString>("resource");
        QTest::newRow("logo") << "Image1" << QRect(0, 0, 73, 65) << ":/icons/logo.png";
        QTest::newRow("name") << "Image2" << QRect(88, 0, 105, 49) << ":/icons/name.png";
    }

    void pictures()
    {
        QFETCH(QString, name);
        QFETCH(QRect, frame);
        QFETCH(QString, resource);
        showAbout();
        auto *image = mainWindow()->aboutBox()->findChild<QLabel *>(name);
        QVERIFY(image);
        QCOMPARE(image->geometry(), frame);
        const QImage picture(resource);
        QVERIFY(!picture.isNull());
        QCOMPARE(image->pixmap().size(), picture.size());

        // What the box should show there: the background, the picture over
        // it from the corner, clipped to the frame.
        QImage expected(mainWindow()->aboutBox()->size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(mainWindow()->aboutBox()->palette().color(QPalette::Light));
        {
            QPainter painter(&expected);
            painter.setClipRect(frame);
            painter.drawImage(frame.topLeft(), picture);
        }
        const QImage shot = mainWindow()->aboutBox()->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QRect area = frame.united(QRect(frame.topLeft(), picture.size()));
        int differing = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                differing += shot.pixel(x, y) != expected.pixel(x, y);
        }
        QCOMPARE(differing, 0);
    }

    void texts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("place");
        QTest::addColumn<QString>("text");
        QTest::newRow("version") << "Label1" << QPoint(88, 56) << "Версия 3.02";
        QTest::newRow("heading") << "Label2" << QPoint(8, 88) << "В новой версии:";
        QTest::newRow("css") << "Label3" << QPoint(16, 104) << " - Встроенный редактор файлов CSS";
        QTest::newRow("java") << "Label4" << QPoint(16, 120) << " - Действия на основе языка JAVA";
        QTest::newRow("icq") << "Label5" << QPoint(16, 136) << " - Действия  с ICQ";
    }

    void texts()
    {
        QFETCH(QString, name);
        QFETCH(QPoint, place);
        QFETCH(QString, text);
        showAbout();
        auto *label = mainWindow()->aboutBox()->findChild<QLabel *>(name);
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        QCOMPARE(label->pos(), place);
        QCOMPARE(label->frameShape(), QFrame::NoFrame);
        // Sized to its text, blanks included, and inside the box.
        QCOMPARE(label->size(), label->sizeHint());
        QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(text));
        QVERIFY(mainWindow()->aboutBox()->rect().contains(label->geometry()));
        QCOMPARE(label->palette().color(QPalette::WindowText),
                 QApplication::palette().color(QPalette::WindowText));
        QCOMPARE(label->font().pointSize(), 8);
    }

    // Centred on the screen the first time; where the user left it after.
    void placedOnFirstShowing()
    {
        showAbout();
        // The window frame, which the system adds, may shift it a little.
        const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
        const QPoint offset = mainWindow()->aboutBox()->frameGeometry().center() - centre;
        const int frame = mainWindow()->aboutBox()->frameGeometry().width() - mainWindow()->aboutBox()->width();
        QVERIFY2(qAbs(offset.x()) <= frame + 1 && qAbs(offset.y()) <= frame + 1,
                 qPrintable(QStringLiteral("%1, %2 from the centre").arg(offset.x()).arg(offset.y())));
        mainWindow()->aboutBox()->move(10, 20);
        mainWindow()->aboutBox()->close();
        showAbout();
        QCOMPARE(mainWindow()->aboutBox()->pos(), QPoint(10, 20));
    }

    void onlyOneBox()
    {
        QPointer<AboutBox> box = mainWindow()->aboutBox();
        showAbout();
        chooseAbout();
        QCOMPARE(visibleAboutBoxes(), 1);
        mainWindow()->aboutBox()->close();
        QCOMPARE(visibleAboutBoxes(), 0);
        showAbout();
        QCOMPARE(mainWindow()->aboutBox(), box.data());
        QCOMPARE(visibleAboutBoxes(), 1);
        int existing = 0;
        for (QWidget *top : QApplication::topLevelWidgets())
            existing += qobject_cast<AboutBox *>(top) != nullptr;
        QCOMPARE(existing, 1);

        m_program.reset();
        QVERIFY(box.isNull());
        for (QWidget *top : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<AboutBox *>(top));
    }
};

QTEST_MAIN(TestAboutBox)
#include "tst_aboutbox.moc"
