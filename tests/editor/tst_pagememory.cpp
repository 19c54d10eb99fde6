// The shape Open's memory estimate reads from a page's bytes: its
// characters as the pane holds them and its line ends, in every family of
// encodings, counted in parallel parts that never split a unit or a CR LF.
#include "editor/pagememory.h"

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
