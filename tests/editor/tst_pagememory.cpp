// The shape Open's memory estimate reads from a page's bytes: its
// characters as the pane holds them and its line ends, in every family of
// encodings, counted in parallel parts that never split a unit, a
// multi-byte character or a CR LF.
#include "editor/pagememory.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtTest>

using textcodec::Encoding;

Q_DECLARE_METATYPE(textcodec::Encoding)

class TestPageMemory : public QObject {
    Q_OBJECT

private slots:
    void shapeOfTheBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<QByteArray>("encoderName");

        const QString mixed = QStringLiteral("<p>Ёж\r\nб\nв\rг 😀 \r\n");
        QTest::newRow("Windows-1251") << QStringLiteral("<p>\u0401\u0436\r\n\u0431\n\u0432\rend\r\n")
                                      << Encoding::Windows1251 << QByteArray("windows-1251");
        QTest::newRow("UTF-8") << mixed << Encoding::Utf8 << QByteArray("UTF-8");
        QTest::newRow("UTF-16 LE") << mixed << Encoding::Utf16Le << QByteArray("UTF-16LE");
        QTest::newRow("UTF-16 BE") << mixed << Encoding::Utf16Be << QByteArray("UTF-16BE");
        QTest::newRow("UTF-32 LE") << mixed << Encoding::Utf32Le << QByteArray("UTF-32LE");
        QTest::newRow("UTF-32 BE") << mixed << Encoding::Utf32Be << QByteArray("UTF-32BE");
        // Through ICU: a byte a character, and the multi-byte ones whose
        // characters take one to four bytes (a pair of units for GB18030's
        // beyond the first plane), counted as decoded.
        const QString russian = QStringLiteral("<p class=\"a\">Ёжик\r\nв\nтумане\r \r\n");
        QTest::newRow("KOI8-R") << russian << Encoding::Koi8R << QByteArray("KOI8-R");
        QTest::newRow("IBM866") << russian << Encoding::Ibm866 << QByteArray("IBM866");
        QTest::newRow("Windows-1252") << QStringLiteral("<p>café\r\nœuvre\n€\r") << Encoding::Windows1252
                                      << QByteArray("windows-1252");
        const QString japanese = QStringLiteral("<p id=\"x\">日本語\r\nｶﾀｶﾅ\nかな\rabc \r\n");
        QTest::newRow("Shift_JIS") << japanese << Encoding::ShiftJis << QByteArray("Shift_JIS");
        QTest::newRow("EUC-JP") << japanese + QStringLiteral("\u4E28\n") << Encoding::EucJp << QByteArray("EUC-JP");
        QTest::newRow("ISO-2022-JP") << QStringLiteral("<p>日本語\r\nかな\nabc\r漢字 \r\n")
                                     << Encoding::Iso2022Jp << QByteArray("ISO-2022-JP");
        const QString chinese = QStringLiteral("<p title=\"t\">中文\r\n汉字\n简体\r \r\n");
        QTest::newRow("GBK") << chinese << Encoding::Gbk << QByteArray("GBK");
        QTest::newRow("GB18030") << chinese + QStringLiteral("😀€\u00E9\n") << Encoding::Gb18030
                                 << QByteArray("gb18030");
        // 87 45 is one beyond the first plane.
        QTest::newRow("Big5") << QStringLiteral("<p>中文\r\n繁體\n字\r \r\n")
                                     + QStringDecoder("Big5-HKSCS").decode(QByteArray("\x87\x45"))
                              << Encoding::Big5 << QByteArray("Big5-HKSCS");
        QTest::newRow("EUC-KR") << QStringLiteral("<p>한국어\r\n글\n똠\r \r\n") << Encoding::EucKr
                                << QByteArray("windows-949");
    }

    void shapeOfTheBytes()
    {
        QFETCH(QString, text);
        QFETCH(Encoding, encoding);
        QFETCH(QByteArray, encoderName);
        // Big enough to be counted in many parts, each line end at every
        // place of a part's edge.
        QString page;
        while (page.size() < 3'000'000)
            page += text;
        QStringEncoder encoder(encoderName.constData());
        QVERIFY(encoder.isValid());
        const QByteArray bytes = encoder.encode(page);
        QVERIFY(!encoder.hasError());
        // Every character is one of the encoding's, as detect() leaves it.
        QCOMPARE(QString(QStringDecoder(encoderName.constData())(bytes)), page);
        textcodec::Detected detected;
        detected.format.encoding = encoding;
        const pagememory::Shape shape = pagememory::shapeOf(bytes, detected);

        // What the pane holds: a line end of any style is one character.
        QString lines = page;
        lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        QCOMPARE(shape.lineEnds, lines.count(u'\n'));
        QCOMPARE(shape.characters, lines.size());
        QCOMPARE(shape.bytes, bytes.size());
        // The estimate holds the text at least twice: as decoded and in the
        // document.
        QVERIFY(pagememory::peakBytes(shape) > 4 * qint64(lines.size()));
    }
};

QTEST_APPLESS_MAIN(TestPageMemory)
#include "tst_pagememory.moc"
