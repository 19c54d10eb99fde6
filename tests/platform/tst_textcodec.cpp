// Telling a file's encoding from its bytes and declaration, and the lines
// of each encoding both ways.

#include "platform/charsetdeclaration.h"
#include "platform/parallel.h"
#include "platform/textcodec.h"

#include <QtTest>

using textcodec::Encoding;

// Data-driven tests that feed bytes to the detector and compare the encoding, the mark and the
// declared name it reports, then turn text into bytes and back. Detection and decoding run with
// the default split and with a tiny one, and both must give the same result, so a character or
// line end cut by a part boundary shows up. Later tests compare the UTF-8 writer with Qt's
// encoder, count what an encoding cannot hold, and locate a declaration inside its text. The
// metatype lets Encoding serve as a column type in the data tables.
Q_DECLARE_METATYPE(Encoding)

class TestTextCodec : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The declared column is filled only where the declaration contradicts what the bytes prove.
    // When it agrees, or when it decides the encoding of plain ASCII, the column stays empty.
    void detect_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("styleSheet");
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<bool>("mark");
        QTest::addColumn<QString>("declared");
        const QByteArray utf8 = QStringLiteral("<p>Привет</p>\r\n").toUtf8();
        // The same word in Windows-1251. It cannot pass for UTF-8: CF opens a two-byte sequence,
        // and the F0 after it is no continuation byte.
        const QByteArray cp = "<p>\xCF\xF0\xE8\xE2\xE5\xF2</p>\r\n";
        QTest::newRow("cp1251 cyrillic") << cp << false << Encoding::Windows1251 << false << QString();
        QTest::newRow("utf-8") << utf8 << false << Encoding::Utf8 << false << QString();
        QTest::newRow("utf-8 mark") << "\xEF\xBB\xBF" + utf8 << false << Encoding::Utf8 << true << QString();
        QTest::newRow("utf-8 mark, ascii") << QByteArray("\xEF\xBB\xBFp\r\n") << false << Encoding::Utf8 << true << QString();
        // The mark alone does not settle the matter. Since the rest is not UTF-8, the three mark
        // bytes count as content, so mark is false and the expected mark length is 0.
        QTest::newRow("utf-8 mark, then not utf-8: every byte kept")
            << "\xEF\xBB\xBF" + cp << false << Encoding::Windows1251 << false << QString();
        // The length is given because the bytes hold zeros; without it QByteArray would stop at
        // the first one.
        QTest::newRow("utf-16 le") << QByteArray("\xFF\xFEp\0\r\0\n\0", 8) << false << Encoding::Utf16Le << true << QString();
        QTest::newRow("utf-16 be") << QByteArray("\xFE\xFF\0p\0\r\0\n", 8) << false << Encoding::Utf16Be << true << QString();
        // Two mark bytes and three more: the last UTF-16 unit would be half a unit, so the file is
        // not taken as UTF-16 and no byte is dropped.
        QTest::newRow("utf-16 mark, odd length: every byte kept")
            << QByteArray("\xFF\xFEp\0q", 5) << false << Encoding::Windows1251 << false << QString();
        // ASCII bytes fit both UTF-8 and Windows-1251, so with no declaration the fallback is
        // Windows-1251. The ASCII rows that follow show what may override it.
        QTest::newRow("ascii, nothing declared") << QByteArray("<p>a</p>") << false << Encoding::Windows1251 << false << QString();
        QTest::newRow("ascii, meta charset utf-8")
            << QByteArray("<head><meta charset=\"UTF-8\"></head>") << false << Encoding::Utf8 << false << QString();
        QTest::newRow("ascii, meta charset unquoted")
            << QByteArray("<META CHARSET=utf-8>") << false << Encoding::Utf8 << false << QString();
        QTest::newRow("ascii, http-equiv")
            << QByteArray("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">") << false
            << Encoding::Utf8 << false << QString();
        QTest::newRow("ascii, http-equiv windows-1251")
            << QByteArray("<meta content='text/html; charset=windows-1251' http-equiv='content-type'>") << false
            << Encoding::Windows1251 << false << QString();
        QTest::newRow("ascii, declaration in a comment only")
            << QByteArray("<!-- <meta charset=utf-8> --><p>") << false << Encoding::Windows1251 << false << QString();
        // 4100 spaces put the tag just beyond the first 4096 bytes, so the declaration is not seen
        // and the fallback stands.
        QTest::newRow("ascii, declaration past 4 KB")
            << QByteArray(4100, ' ') + "<meta charset=utf-8>" << false << Encoding::Windows1251 << false << QString();
        // Read in the encoding declared, which ASCII is part of.
        QTest::newRow("ascii, koi8-r declared")
            << QByteArray("<meta charset=koi8-r>") << false << Encoding::Koi8R << false << QString();
        QTest::newRow("ascii style sheet, @charset")
            << QByteArray("@charset \"utf-8\";\r\np{}") << true << Encoding::Utf8 << false << QString();
        QTest::newRow("ascii style sheet, meta means nothing")
            << QByteArray("/* <meta charset=utf-8> */") << true << Encoding::Windows1251 << false << QString();
        // Non-ASCII text that is valid UTF-8 outweighs the declaration. The name comes back in its
        // display spelling, "Windows-1251", not as the page wrote it.
        QTest::newRow("utf-8 page declaring windows-1251")
            << "<meta charset=windows-1251>" + utf8 << false << Encoding::Utf8 << false << QStringLiteral("Windows-1251");
        QTest::newRow("cp1251 page declaring utf-8")
            << "<meta charset=utf-8>" + cp << false << Encoding::Windows1251 << false << QStringLiteral("UTF-8");
        QTest::newRow("utf-8 mark, declaring utf-16")
            << "\xEF\xBB\xBF<meta charset=utf-16>" + utf8 << false << Encoding::Utf8 << true << QStringLiteral("UTF-16");
        // 3000 letters of two bytes each, so the stray E6 stands 6000 bytes in, with valid text on
        // both sides. One bad byte anywhere must turn the whole file down as UTF-8, whichever part
        // finds it.
        QByteArray longValid = QString(3000, u'ж').toUtf8();
        QTest::newRow("invalid utf-8 in a long valid run")
            << longValid + '\xE6' + longValid << false << Encoding::Windows1251 << false << QString();
        QTest::newRow("cut-off final sequence") << utf8 + "\xD0" << false << Encoding::Windows1251 << false << QString();
        QTest::newRow("cut-off four-byte sequence")
            << utf8 + "\xF0\x9F\x98" << false << Encoding::Windows1251 << false << QString();
        // ED A0 80 has the shape of a three-byte sequence but would decode to U+D800, which UTF-8
        // forbids.
        QTest::newRow("surrogate coded in utf-8 is not utf-8")
            << QByteArray("a\xED\xA0\x80") << false << Encoding::Windows1251 << false << QString();
        QTest::newRow("empty") << QByteArray() << false << Encoding::Windows1251 << false << QString();
    }
    void detect()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, styleSheet);
        QFETCH(Encoding, encoding);
        QFETCH(bool, mark);
        QFETCH(QString, declared);
        // Parts small enough that the long rows go to the threads.
        for (const parallel::Split split : {parallel::Split{}, parallel::Split{7}}) {
            const textcodec::Detected d = textcodec::detect(bytes, styleSheet, {}, split);
            QCOMPARE(d.format.encoding, encoding);
            QCOMPARE(d.format.byteOrderMark, mark);
            QCOMPARE(d.declared, declared);
            // With a mark the length is 3 bytes for UTF-8 and 2 for UTF-16; without one it is 0,
            // also where the bytes begin like a mark.
            QCOMPARE(d.markLength, qsizetype(mark ? (encoding == Encoding::Utf8 ? 3 : 2) : 0));
        }
    }

    // Each encoding: the file's lines read, written back with CR LF and
    // the mark, give the very bytes; in parts or not.
    void linesBothWays_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("cyrillic and marks") << QStringLiteral("<p>Привет ✓ №</p>\n\nёлка\n");
        QString big;
        for (int i = 0; i < 3000; ++i)
            big += QStringLiteral("строка %1 line ✓\n").arg(i) + (i % 7 ? QString() : QString::fromUtf8("\xF0\x9F\x98\x80"));
        QTest::newRow("long") << big;
        // U+FEFF inside the text is a character, also where a part starts.
        QTest::newRow("no-break space of zero width") << QStringLiteral("a\n\uFEFF\uFEFFb\uFEFF\n\uFEFF");
    }
    void linesBothWays()
    {
        QFETCH(QString, text);
        for (const Encoding encoding : {Encoding::Utf8, Encoding::Utf16Le, Encoding::Utf16Be}) {
            const textcodec::Format format = textcodec::formatOf(encoding);
            QByteArray bytes = textcodec::byteOrderMark(format);
            // The writer appends after the mark already in bytes, and returns how many UTF-16
            // units of the text it wrote; the full size means nothing was refused.
            QCOMPARE(textcodec::appendWritableLines(bytes, text, encoding), text.size());
            // This closes the last line, and decodeLines does not report that end as a further
            // line: "a\nb" is written as a, CR LF, b, CR LF and must come back as "a\nb".
            bytes += encoding == Encoding::Utf8 ? QByteArray("\r\n") : encoding == Encoding::Utf16Le
                                                                     ? QByteArray("\r\0\n\0", 4)
                                                                     : QByteArray("\0\r\0\n", 4);
            // Holds only while formatOf gives UTF-8 no mark, as the expected bytes start with the
            // text itself.
            if (encoding == Encoding::Utf8)
                QCOMPARE(bytes, QString(text).replace(u'\n', QStringLiteral("\r\n")).toUtf8() + "\r\n");
            for (const parallel::Split split : {parallel::Split{}, parallel::Split{5}}) {
                const textcodec::Detected d = textcodec::detect(bytes, false, {}, split);
                const QString back = textcodec::decodeLines(bytes, d, {}, split);
                QCOMPARE(d.format, format);
                QCOMPARE(back, text);
            }
        }
    }

    // UTF-8 lines with each kind of line end, line ends at every place of
    // the eight units the wide code takes at once, among ASCII, Cyrillic,
    // three-byte characters, pairs and separators: what Qt's own encoder
    // writes for the same text with the ends put in.
    void utf8LinesWithEveryLineEnd()
    {
        QString text;
        // A fixed seed gives the same text on each run, so a failure can be repeated. The unsigned
        // arithmetic wraps by definition, and the shift below skips the low bits, which repeat
        // quickly in such a generator.
        quint32 r = 2004;
        for (int i = 0; i < 20000; ++i) {
            r = r * 1103515245u + 12345u;
            const unsigned pick = (r >> 12) % 100;
            if (pick < 12)
                text += u'\n';
            else if (pick < 14)
                text += QStringLiteral("\n\n");
            else if (pick == 14)
                text += QChar(QChar::ParagraphSeparator);
            else if (pick == 15)
                text += QStringLiteral("✓");
            else if (pick == 16)
                text += QString::fromUtf8("\xF0\x9F\x98\x80");
            else
                text += pick < 50 ? QChar(u'ж') : QChar(u'a' + pick % 26);
        }
        for (const textcodec::LineEnd end : {textcodec::LineEnd::CrLf, textcodec::LineEnd::Lf, textcodec::LineEnd::Cr}) {
            const QString ends = QString::fromLatin1(textcodec::lineEndBytes(end));
            // Starting 0 to 7 units later moves the line ends through the places of an eight-unit
            // block. A start inside a surrogate pair would leave a lone half, which UTF-8 cannot
            // hold, so keep that in mind when changing the seed.
            for (int offset = 0; offset < 8; ++offset) {
                const QStringView part = QStringView(text).sliced(offset);
                // The leading byte shows that the writer adds to the array and leaves its contents
                // alone.
                QByteArray bytes("x");
                QCOMPARE(textcodec::appendWritableLines(bytes, part, Encoding::Utf8, end), part.size());
                QString expected = part.toString();
                // A paragraph separator is written as a line end too: with CR LF, both "a\nb" and
                // a, U+2029, b become a, CR LF, b.
                expected.replace(u'\n', ends).replace(QChar::ParagraphSeparator, ends);
                QCOMPARE(bytes, "x" + expected.toUtf8());
            }
        }
    }

    void whatEachEncodingCannotHold()
    {
        // Seven units: a, ж, ✓, a pair for the emoji, a lone high surrogate and b. Windows-1251
        // lacks ✓, the emoji and the surrogate, and the pair counts once, hence 3. UTF-8 lacks
        // only the surrogate; UTF-16 takes it as a plain unit.
        const QString text = QStringLiteral("aж✓") + QString::fromUtf8("\xF0\x9F\x98\x80") + QChar(0xD800) + u'b';
        QCOMPARE(textcodec::unwritable(text, Encoding::Windows1251), qsizetype(3));
        QCOMPARE(textcodec::unwritable(text, Encoding::Utf8), qsizetype(1));
        QCOMPARE(textcodec::unwritable(text, Encoding::Utf16Be), qsizetype(0));
        QByteArray out;
        // Writing stops at the first character that does not fit and does not resume at the b: 2
        // units here, before ✓, and 5 for UTF-8 below, where the emoji counts as two.
        QCOMPARE(textcodec::appendWritableLines(out, text, Encoding::Windows1251), qsizetype(2));
        QCOMPARE(out, QByteArray("a\xE6"));
        out.clear();
        QCOMPARE(textcodec::appendWritableLines(out, text, Encoding::Utf8), qsizetype(5));
        QCOMPARE(out, QStringLiteral("aж✓").toUtf8() + "\xF0\x9F\x98\x80");
    }

    void declarationPlace()
    {
        const QString page = QStringLiteral("<html><head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
                                            "charset=windows-1251\">\n");
        const charsetdeclaration::Declaration d = charsetdeclaration::find(page, false);
        QCOMPARE(d.name, QStringLiteral("windows-1251"));
        // Start and length cover the bare name, without the quotes or the rest of the content
        // attribute.
        QCOMPARE(page.mid(d.start, d.length), QStringLiteral("windows-1251"));
        const charsetdeclaration::Declaration css = charsetdeclaration::find(u"@charset 'UTF-8'; p {}", true);
        QCOMPARE(css.name, QStringLiteral("UTF-8"));
        // "@charset " fills positions 0 to 8 and the quote 9, so the name starts at 10.
        QCOMPARE(css.start, qsizetype(10));
        // In a style sheet the rule counts only at the very start, so one leading space hides it.
        // In a page the tag name must be meta in full, not merely begin with it.
        QVERIFY(!charsetdeclaration::find(u" @charset \"utf-8\";", true).found());
        QVERIFY(!charsetdeclaration::find(u"<metadata charset=utf-8>", false).found());
    }
};

QTEST_GUILESS_MAIN(TestTextCodec)
#include "tst_textcodec.moc"
