#include "platform/cp1251.h"
#include "platform/parallel.h"
#include "platform/textcodec.h"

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
        QCOMPARE(text[0x98], QChar(0x98));    // unassigned: carried through
        QCOMPARE(text[0xC0], QChar(0x0410));  // А
        QCOMPARE(text[0xFF], QChar(0x044F));  // я
        QCOMPARE(text[0xA8], QChar(0x0401));  // Ё
        QCOMPARE(text[0xB9], QChar(0x2116));  // №
        QCOMPARE(text[0x88], QChar(0x20AC));  // €
        QCOMPARE(text[0xA0], QChar(0x00A0));  // no-break space
        QCOMPARE(cp1251::encode(text), all);
        for (int b = 0; b < 256; ++b)
            QVERIFY(cp1251::encodable(text[b].unicode()));
    }

    // Long runs go through the wide paths: they must agree with the byte
    // at a time answer wherever the chunks start and whatever they hold,
    // and so must the byte at a time code itself.
    void longTextAgreesWithSingleBytes_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::newRow("wide") << true;
        QTest::newRow("byte at a time") << false;
    }
    void longTextAgreesWithSingleBytes()
    {
        QFETCH(bool, wide);
        const cp1251::Code code = wide ? cp1251::Code::Wide : cp1251::Code::ByteAtATime;
        QByteArray bytes;
        for (int i = 0; i < 4096; ++i) {
            const int kind = (i / 7 + i / 13) % 4;
            bytes += kind == 0 ? char('a' + i % 26) : kind == 1 ? char(0xC0 + i % 64)
                   : kind == 2 ? char(i * 7 % 256) : (i % 50 == 0 ? '\r' : char(0xE0 + i % 32));
        }
        bytes += "\r\n\r\r\n\n" + QByteArray(40, char(0x98)) + QByteArray(33, '\r') + QByteArray(65, '\n');
        for (int offset = 0; offset < 33; ++offset) {
            const QByteArray part = bytes.mid(offset);
            QString expected;
            for (const char b : part)
                expected += cp1251::decode(QByteArray(1, b));
            QCOMPARE(cp1251::decode(part, code), expected);
            QCOMPARE(cp1251::encode(expected, code), part);
            QString lines = expected;
            lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
            if (lines.endsWith(u'\n'))
                lines.chop(1);
            QCOMPARE(cp1251::decodeLines(part, code), lines);
        }
        QString outside = QString(40, u'ж') + QStringLiteral("α") + QString(40, u'z');
        QCOMPARE(cp1251::encode(outside, code), QByteArray(40, char(0xE6)) + "&#945;" + QByteArray(40, 'z'));
    }

    // Every character of the code page at every place in a run of 32,
    // with characters outside it and line ends around.
    void encodeLinesInLongRuns_data()
    {
        longTextAgreesWithSingleBytes_data();
    }
    void encodeLinesInLongRuns()
    {
        QFETCH(bool, wide);
        const cp1251::Code code = wide ? cp1251::Code::Wide : cp1251::Code::ByteAtATime;
        QString text;
        QByteArray bytes;
        for (int b = 0; b < 256; ++b) {
            for (int k = 0; k < 17 + b % 19; ++k) {
                text += QChar(k % 3 ? u'я' : u'a');
                bytes += char(k % 3 ? 0xFF : 'a');
            }
            text += cp1251::decode(QByteArray(1, char(b)));
            bytes += b == '\n' ? QByteArray("\r\n") : QByteArray(1, char(b));   // LF ends a line too
            if (b % 5 == 0) {
                text += QChar::ParagraphSeparator;
                bytes += "\r\n";
            } else if (b % 7 == 0) {
                text += QChar(QChar::LineSeparator) + QStringLiteral("ω");
                bytes += "\r\n&#969;";
            }
        }
        QByteArray lines("x");
        cp1251::appendEncodedLines(lines, text, code);
        QCOMPARE(lines, "x" + bytes);
        // Outside lines mode the separators are characters like any other.
        QVERIFY(cp1251::encode(text, code).contains("&#8233;"));
    }

    // Line ends at every place in a chunk, alone or several together, next
    // to characters with and without a byte: the wide code writes what the
    // byte at a time code writes.
    void encodeLinesAgreesWithSingleCharacters()
    {
        // Mostly letters, an LF in twenty, now and then a character the
        // code page lacks.
        QString text;
        quint32 r = 1251;
        for (int i = 0; i < 20000; ++i) {
            r = r * 1103515245u + 12345u;
            const unsigned pick = (r >> 12) % 200;
            if (pick < 10)
                text += u'\n';
            else if (pick < 12)
                text += QStringLiteral("\n\n");
            else if (pick == 12)
                text += QStringLiteral("ω");
            else if (pick == 13)
                text += QChar(QChar::ParagraphSeparator);
            else if (pick == 14)
                text += QString::fromUtf8("\xF0\x9F\x98\x80");
            else if (pick < 20)
                text += QStringLiteral("«\r»");
            else
                text += QChar(pick % 2 ? u'ж' : u'a');
        }
        for (int offset = 0; offset < 33; ++offset) {
            const QStringView part = QStringView(text).sliced(offset);
            QByteArray expected("x");
            cp1251::appendEncodedLines(expected, part, cp1251::Code::ByteAtATime);
            QByteArray wide("x");
            cp1251::appendEncodedLines(wide, part, cp1251::Code::Wide);
            QCOMPARE(wide, expected);
        }
    }

    // Every UTF-16 unit, each at a place of its own in a run of 32 among
    // letters, Latin-1 characters and line ends: the wide code writes each
    // as the byte at a time code does, its byte or its reference, with each
    // kind of line end, and stops where that code stops.
    void everyUnitInLongRuns()
    {
        QString text;
        for (int u = 0; u < 0x10000; ++u) {
            static const char16_t context[] = u"aяЖ\u00A0«z—ё\n";
            for (int k = 0; k < u % 41; ++k)
                text += QChar(context[(u + k) % 9]);
            text += QChar(char16_t(u));
        }
        const auto encodeAll = [&](cp1251::Code code) {
            QList<QByteArray> out(5);
            cp1251::appendEncodedLines(out[0], text, code);
            cp1251::appendEncoded(out[1], text, code);
            for (const QByteArrayView end : {QByteArrayView("\r\n"), QByteArrayView("\n"), QByteArrayView("\r")}) {
                QByteArray &bytes = out[2 + qsizetype(end.size() == 1) + qsizetype(end == QByteArrayView("\r"))];
                for (qsizetype i = 0; i < text.size();) {
                    i += cp1251::appendWritableLines(bytes, QStringView(text).sliced(i), end, code);
                    bytes += "|" + QByteArray::number(i) + "|";
                    ++i;
                }
            }
            return out;
        };
        const QList<QByteArray> expected = encodeAll(cp1251::Code::ByteAtATime);
        const QList<QByteArray> wide = encodeAll(cp1251::Code::Wide);
        for (qsizetype k = 0; k < expected.size(); ++k)
            QCOMPARE(wide[k], expected[k]);
        QVERIFY(expected[0].contains("&#945;") && expected[0].contains("&#65535;"));
        QVERIFY(expected[2].contains("\r\n"));
    }

    // Big texts are done in parts side by side: wherever the parts start
    // (inside a CR LF, a run of CRs) the result is the one of the byte at a
    // time code.
    void partsAgreeWithOnePass_data()
    {
        QTest::addColumn<qsizetype>("bytesPerPart");
        QTest::newRow("tiny parts") << qsizetype(1);
        QTest::newRow("odd parts") << qsizetype(61);
        QTest::newRow("usual parts") << parallel::Split{}.bytesPerPart;
    }
    void partsAgreeWithOnePass()
    {
        QFETCH(qsizetype, bytesPerPart);
        QByteArray bytes;
        QString text;
        static const char *const pieces[] = {"\r\n", "\r", "\n", "\r\r\n", "\xC0\xFF", "abc", "\x98\xA8\xB9", "\r\n\r\n"};
        for (int i = 0; bytes.size() < 3 * 1024 * 1024; ++i) {
            bytes += pieces[(i * 7 + i / 5) % 8];
            text += i % 11 ? QStringLiteral("ж\u2029z") : QString::fromUtf8("\xF0\x9F\x98\x80\u2028\u03B1");
        }
        // The answer of one part, a byte at a time.
        const cp1251::Code oneByOne = cp1251::Code::ByteAtATime;
        const QString lines = cp1251::decodeLines(bytes, oneByOne);
        const QString plain = cp1251::decode(bytes, oneByOne);
        QByteArray encodedLines;
        cp1251::appendEncodedLines(encodedLines, text, oneByOne);
        const QByteArray encoded = cp1251::encode(text, oneByOne);

        QCOMPARE(cp1251::decodeLines(bytes), lines);
        // Open splits the bytes over threads.
        QCOMPARE(textcodec::decodeLines(bytes, textcodec::Encoding::Windows1251, {}, parallel::Split{bytesPerPart}), lines);
        QCOMPARE(cp1251::decode(bytes), plain);
        QByteArray wideLines("x");
        cp1251::appendEncodedLines(wideLines, text);
        QCOMPARE(wideLines, "x" + encodedLines);
        QCOMPARE(cp1251::encode(text), encoded);
        QVERIFY(encoded.contains("&#128512;&#8232;&#945;"));
        QVERIFY(encodedLines.contains("&#128512;\r\n&#945;"));
    }

    void encode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << QStringLiteral("<p>a</p>") << QByteArray("<p>a</p>");
        QTest::newRow("cyrillic") << QStringLiteral("Привет") << QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2");
        QTest::newRow("outside: greek") << QStringLiteral("αβ") << QByteArray("&#945;&#946;");
        QTest::newRow("outside: emoji as one reference")
            << QString::fromUtf8("a\xF0\x9F\x98\x80" "b") << QByteArray("a&#128512;b");
        QTest::newRow("outside: lone surrogate") << QString(QChar(0xD800)) << QByteArray("&#55296;");
        QTest::newRow("outside between cyrillic") << QStringLiteral("я☃я") << QByteArray("\xFF&#9731;\xFF");
        QTest::newRow("empty") << QString() << QByteArray();
    }
    void encode()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(cp1251::encode(text), bytes);
        QByteArray appended("x");
        cp1251::appendEncoded(appended, text);
        QCOMPARE(appended, "x" + bytes);
    }

    void decodeLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << QStringLiteral("a\nb");
        QTest::newRow("lf") << QByteArray("a\nb\n") << QStringLiteral("a\nb");
        QTest::newRow("cr") << QByteArray("a\rb\r") << QStringLiteral("a\nb");
        QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd") << QStringLiteral("a\nb\nc\nd");
        QTest::newRow("no final break") << QByteArray("a\r\nb") << QStringLiteral("a\nb");
        QTest::newRow("empty last line kept") << QByteArray("a\r\n\r\n") << QStringLiteral("a\n");
        QTest::newRow("lf cr is two breaks") << QByteArray("a\n\rb") << QStringLiteral("a\n\nb");
        QTest::newRow("only a break") << QByteArray("\r\n") << QString();
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("cyrillic") << QByteArray("\xC0\r\n") << QStringLiteral("А");
    }
    void decodeLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(cp1251::decodeLines(bytes), text);
    }
};

QTEST_GUILESS_MAIN(TestCp1251)
#include "tst_cp1251.moc"
