#include "platform/cp1251.h"

#include <QtTest>

class TestCp1251 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyByteRoundTrips()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all += char(b);
        const QString text = cp1251::decode(all);
        QCOMPARE(text.size(), 256);
        QCOMPARE(text[0x98], QChar(0x98));
        QCOMPARE(text[0xC0], QChar(0x0410));   // А
        QCOMPARE(text[0xB9], QChar(0x2116));   // №
        QCOMPARE(text[0xA0], QChar(0x00A0));   // no-break space
        QCOMPARE(cp1251::encode(text), all);
    }
};

QTEST_GUILESS_MAIN(TestCp1251)
#include "tst_cp1251.moc"
