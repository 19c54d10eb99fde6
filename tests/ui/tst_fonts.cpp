// Fonts named by the first installed family of a list: the pane's Courier
// New and the dialogs' MS Sans Serif, which most systems other than
// Windows lack.

#include "ui/fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QtTest>

class TestFonts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void installedFirst_data()
    {
        QTest::addColumn<QStringList>("families");
        QTest::addColumn<QStringList>("chosen");
        const QString missing = QStringLiteral("No Such Family Tarm");
        const QString mono = QStringLiteral("Liberation Mono");
        const QString sans = QStringLiteral("Liberation Sans");
        QTest::newRow("first installed") << QStringList{mono, sans} << QStringList{mono};
        QTest::newRow("missing first") << QStringList{missing, mono, sans} << QStringList{mono};
        QTest::newRow("missing between") << QStringList{missing, missing + u'2', sans} << QStringList{sans};
        QTest::newRow("none installed") << QStringList{missing, missing + u'2'}
                                        << QStringList{missing, missing + u'2'};
    }

    void installedFirst()
    {
        QFETCH(QStringList, families);
        QFETCH(QStringList, chosen);
        // The fixture's fonts come with the build's packages.
        QVERIFY(QFontDatabase::hasFamily(QStringLiteral("Liberation Mono")));
        QVERIFY(QFontDatabase::hasFamily(QStringLiteral("Liberation Sans")));
        QCOMPARE(fonts::installedFirst(families), chosen);
    }

    // The dialogs' MS Sans Serif, or the sans-serif font of its width.
    void dialogFont()
    {
        const QFont designed(QStringLiteral("MS Sans Serif"), 8);
        const QFont font = fonts::dialogFont();
        const QString expected = QFontDatabase::hasFamily(designed.family()) ? designed.family()
                                                                             : QStringLiteral("Liberation Sans");
        QCOMPARE(font.families(), QStringList{expected});
        QCOMPARE(font.pointSize(), 8);
        QCOMPARE(QFontInfo(font).family(), expected);
    }

    // The chosen family is the one drawn, and a monospaced one for the pane.
    void paneFamilyIsDrawn()
    {
        QFont font;
        font.setFamilies(fonts::installedFirst(
            {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")}));
        font.setPointSize(10);
        const QFontInfo info(font);
        QCOMPARE(info.family(), font.families().constFirst());
        QVERIFY(info.fixedPitch());
    }
};

QTEST_MAIN(TestFonts)

#include "tst_fonts.moc"
