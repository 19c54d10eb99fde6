// What Open finds in bytes beyond the program's own encodings: marks of
// UTF-32, UTF-16 without a mark, the declarations of every encoding, the
// guess for a page that declares nothing, and the file's line ends; a
// page read a piece at a time as if at once.

#include "platform/textcodec.h"
#include "support/testsupport.h"

#include <QDirIterator>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtTest>

using textcodec::Encoding;
using textcodec::LineEnd;

// Checks how textcodec::detect picks an encoding and a line end for a file's bytes, and that
// decodeLines then gives the right text. Most tests encode known text with Qt's own encoders, pass
// the bytes to detect and hand the result to decodeLines, which needs it to know the encoding and
// the mark. The rule behind the expected values is that a file must come back byte for byte: an
// encoding that would lose something gives way to Windows-1251. Encoding and LineEnd are made
// known to QMetaType so that they can stand in test tables.
Q_DECLARE_METATYPE(Encoding)
Q_DECLARE_METATYPE(LineEnd)

namespace {

// The text ends in LF, so pages made from it also exercise the final line end, which decodeLines
// leaves out and the format remembers.
const QString kRussian = QStringLiteral(
    "<p>Съешь же ещё этих мягких французских булок, да выпей чаю. Широкая электрификация южных губерний "
    "даст мощный толчок подъёму сельского хозяйства. В чащах юга жил бы цитрус? Да, но фальшивый экземпляр!</p>\n");

// Each call makes a new encoder, so no shift state passes from one text to the next. The encoder
// writes no byte order mark by itself; rows that need one put it in front.
QByteArray in(const char *encoding, const QString &text)
{
    QStringEncoder encoder(encoding);
    return encoder(text);
}

QByteArray utf16(const QString &text, bool bigEndian)
{
    return in(bigEndian ? "UTF-16BE" : "UTF-16LE", text);
}

} // namespace

class TestFormatDetection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void detect_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Encoding>("encoding");
        // True just for the rows where the encoding was worked out from undeclared text: KOI8-R,
        // IBM866 and ISO-8859-5. Settling on Windows-1251 does not count as a guess.
        QTest::addColumn<bool>("guessed");
        // The name of a declared encoding that was known but not used. It is empty when the
        // declaration was followed, when there is none, and when the name has no codec, as with
        // iso-8859-16.
        QTest::addColumn<QString>("declared");
        const QString page = kRussian.repeated(4);
        QTest::newRow("koi8-r page, nothing declared") << in("KOI8-R", page) << Encoding::Koi8R << true << QString();
        QTest::newRow("ibm866 page, nothing declared") << in("IBM866", page) << Encoding::Ibm866 << true << QString();
        QTest::newRow("iso-8859-5 page, nothing declared")
            << in("ISO-8859-5", page) << Encoding::Iso8859_5 << true << QString();
        QTest::newRow("cp1251 page, nothing declared")
            << in("windows-1251", page) << Encoding::Windows1251 << false << QString();
        QTest::newRow("short cp1251 page") << in("windows-1251", QStringLiteral("<p>Привет, мир</p>\r\n"))
                                           << Encoding::Windows1251 << false << QString();
        // The guesser takes these for Windows-1252 and EUC-JP.
        QTest::newRow("one cp1251 word over and over")
            << in("windows-1251", QStringLiteral("Жж ").repeated(300)) << Encoding::Windows1251 << false << QString();
        QTest::newRow("a cp1251 syllable over and over")
            << in("windows-1251", QStringLiteral("ёж; ").repeated(200)) << Encoding::Windows1251 << false << QString();
        QTest::newRow("koi8-r declared") << in("KOI8-R", QStringLiteral("<meta charset=koi8-r><p>Привет</p>"))
                                         << Encoding::Koi8R << false << QString();
        QTest::newRow("shift_jis declared")
            << in("Shift_JIS", QStringLiteral("<meta charset=\"shift_jis\"><p>日本語のページ</p>")) << Encoding::ShiftJis
            << false << QString();
        QTest::newRow("euc-kr declared: windows-949")
            << in("windows-949", QStringLiteral("<meta charset=euc-kr><p>한국어</p>")) << Encoding::EucKr << false
            << QString();
        QTest::newRow("iso-2022-jp declared")
            << in("ISO-2022-JP", QStringLiteral("<meta charset=iso-2022-jp><p>日本語</p>\r\n")) << Encoding::Iso2022Jp
            << false << QString();
        // Bytes the declared encoding would not give back are kept whole.
        QTest::newRow("iso-8859-3 declared, a byte it has no character for")
            << QByteArray("<meta charset=iso-8859-3><p>\xA5</p>") << Encoding::Windows1251 << false
            << QStringLiteral("ISO-8859-3");
        // 93 FA is one whole character; the 93 at the end is a lead byte whose second byte never
        // comes. One such byte is enough to give up Shift_JIS for the whole file.
        QTest::newRow("shift_jis declared, a cut-off character")
            << QByteArray("<meta charset=shift_jis><p>\x93\xfa</p>\x93") << Encoding::Windows1251 << false
            << QStringLiteral("Shift_JIS");
        // Nor is a character the pane ends a line or paragraph at.
        const QString separated = QStringLiteral("<p>Привет,\u2028мир</p>\n");
        QTest::newRow("utf-8, a line separator") << in("UTF-8", separated) << Encoding::Windows1251 << false << QString();
        // QTextDocument uses U+FDD0 and U+FDD1 to mark where a frame begins and ends, so as plain
        // text they would not come back out of the pane. A valid mark in front does not save the
        // encoding.
        QTest::newRow("utf-8 mark, a frame's mark") << "\xEF\xBB\xBF" + in("UTF-8", QStringLiteral("<p>\uFDD0</p>"))
                                                    << Encoding::Windows1251 << false << QString();
        QTest::newRow("utf-16 le mark, a paragraph separator")
            << "\xFF\xFE" + utf16(QStringLiteral("<p>\u2029</p>"), false) << Encoding::Windows1251 << false << QString();
        QTest::newRow("utf-16 be, no mark, a line separator")
            << utf16(kRussian + separated, true) << Encoding::Windows1251 << false << QString();
        QTest::newRow("utf-32 be mark, a frame's mark")
            << QByteArray("\0\0\xFE\xFF", 4) + in("UTF-32BE", QStringLiteral("<p>\uFDD1</p>")) << Encoding::Windows1251
            << false << QString();
        // GB18030 can write U+2028 and the bytes are valid. The character alone rules the encoding
        // out, and the declared name is still reported.
        QTest::newRow("gb18030 declared, a line separator")
            << in("gb18030", QStringLiteral("<meta charset=gb18030><p>中文\u2028</p>")) << Encoding::Windows1251 << false
            << QStringLiteral("GB18030");
        // An ASCII file is the same text in every encoding ASCII is part of.
        QTest::newRow("ascii declaring iso-8859-1: windows-1252")
            << QByteArray("<meta charset=iso-8859-1><p>a</p>") << Encoding::Windows1252 << false << QString();
        QTest::newRow("ascii declaring us-ascii")
            << QByteArray("<meta charset=us-ascii>") << Encoding::Windows1252 << false << QString();
        QTest::newRow("ascii declaring iso-8859-16, which has no codec")
            << QByteArray("<meta charset=iso-8859-16>") << Encoding::Windows1251 << false << QString();
        // The declaration can be read as single bytes, so the file cannot be UTF-16 as it says.
        // Unlike iso-8859-16 above, the encoding is a known one and its name is reported.
        QTest::newRow("ascii declaring utf-16")
            << QByteArray("<meta charset=utf-16>") << Encoding::Windows1251 << false << QStringLiteral("UTF-16");
        // This mark begins with FF FE, which is the whole UTF-16 LE mark, so the longer one has to
        // be tried first.
        QTest::newRow("utf-32 le mark") << QByteArray("\xFF\xFE\0\0", 4) + in("UTF-32LE", kRussian)
                                        << Encoding::Utf32Le << false << QString();
        // The length is given because the literal begins with zero bytes: without it QByteArray
        // would stop at the first and be empty.
        QTest::newRow("utf-32 be mark") << QByteArray("\0\0\xFE\xFF", 4) + in("UTF-32BE", kRussian)
                                        << Encoding::Utf32Be << false << QString();
        QTest::newRow("utf-16 le, no mark, cyrillic") << utf16(kRussian, false) << Encoding::Utf16Le << false << QString();
        QTest::newRow("utf-16 be, no mark, cyrillic") << utf16(kRussian, true) << Encoding::Utf16Be << false << QString();
        // In Latin text every second byte is zero. Cyrillic letters have 04 there instead, so the
        // rows above leave far fewer zeros to go by.
        QTest::newRow("utf-16 le, no mark, latin") << utf16(QStringLiteral("<p>Hello, world</p>\n"), false)
                                                   << Encoding::Utf16Le << false << QString();
        QTest::newRow("utf-16 be, no mark, latin") << utf16(QStringLiteral("<p>Hello, world</p>\n"), true)
                                                   << Encoding::Utf16Be << false << QString();
    }
    void detect()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Encoding, encoding);
        QFETCH(bool, guessed);
        QFETCH(QString, declared);
        // False says that the bytes are not a style sheet; shippedFilesStayWindows1251 passes true
        // for .css files.
        const textcodec::Detected d = textcodec::detect(bytes, false);
        QCOMPARE(d.format.encoding, encoding);
        QCOMPARE(d.guessed, guessed);
        QCOMPARE(d.declared, declared);
        // What is read in the encoding comes back as the same bytes.
        QByteArray back = textcodec::byteOrderMark(d.format);
        const QString text = textcodec::decodeLines(bytes, d);
        // The call returns how many characters it wrote, so a smaller number would mean that it
        // stopped at one the encoding cannot hold.
        QCOMPARE(textcodec::appendWritableLines(back, text, d.format.encoding, d.format.lineEnd), text.size());
        // decodeLines leaves out the file's last line end and only the flag tells of it, so it is
        // written back here. A page ending in CR LF gives text without it, and the LF passed here
        // comes out as CR LF again. The comparison below works only while a row keeps to one kind
        // of line end, since the format records just one.
        if (d.format.finalLineEnd)
            textcodec::appendWritableLines(back, u"\n", d.format.encoding, d.format.lineEnd);
        QCOMPARE(back, bytes);
    }

    // A page of more than a megabyte in an encoding ICU reads, which is
    // read a megabyte at a time: a character cut by a piece's end at each
    // of its bytes, the set an escape chose carried over, characters beyond
    // the first plane. The text comes out whole; a character
    // cut off at the file's end leaves the file in Windows-1251.
    void readAcrossPieces_data()
    {
        QTest::addColumn<QByteArray>("label");
        QTest::addColumn<QString>("body");
        QTest::addColumn<Encoding>("encoding");
        // Three characters of two bytes and two of one byte make eight bytes, one for each shift
        // in the test.
        QTest::newRow("Shift_JIS") << QByteArray("Shift_JIS") << QStringLiteral("日本語ｶﾅ") << Encoding::ShiftJis;
        QTest::newRow("EUC-JP") << QByteArray("EUC-JP") << QStringLiteral("日本\u4E28語") << Encoding::EucJp;
        QTest::newRow("ISO-2022-JP") << QByteArray("ISO-2022-JP") << QStringLiteral("日本語") << Encoding::Iso2022Jp;
        // Two bytes, four for the emoji and two more: the emoji is cut after each of its bytes in
        // turn.
        QTest::newRow("GB18030") << QByteArray("gb18030") << QStringLiteral("中😀文") << Encoding::Gb18030;
        // 87 45 is a character beyond the first plane.
        QTest::newRow("Big5-HKSCS") << QByteArray("Big5-HKSCS")
                                    << QStringLiteral("中") + QStringDecoder("Big5-HKSCS").decode(QByteArray("\x87\x45"))
                                           + QStringLiteral("文")
                                    << Encoding::Big5;
        QTest::newRow("UTF-32") << QByteArray("UTF-32LE") << QStringLiteral("中😀文") << Encoding::Utf32Le;
    }
    void readAcrossPieces()
    {
        QFETCH(QByteArray, label);
        QFETCH(QString, body);
        QFETCH(Encoding, encoding);
        const bool utf32 = encoding == Encoding::Utf32Le;
        const QByteArray head = utf32 ? QByteArray("\xFF\xFE\0\0", 4) : QByteArray();
        const QString declaration = utf32 ? QString() : QStringLiteral("<meta charset=\"%1\">").arg(QLatin1String(label));
        // In the one-byte case the body starts 1 + shift bytes before the megabyte's end, so shift
        // 0 leaves its first byte in the first piece and shift 7 its first eight. In UTF-32,
        // counting the four bytes of the mark, it starts 4 bytes before the end for shifts 0 to 3
        // and 8 bytes before it for the rest.
        for (int shift = 0; shift < 8; ++shift) {
            // ASCII up to a few bytes before the first piece's end, then the
            // characters, then a line of them again.
            const qsizetype ascii = utf32 ? (1 << 18) - 2 - shift / 4 : (1 << 20) - 1 - shift - declaration.size();
            QString text = declaration + QString(ascii, u'a');
            // The blank at the end brings ISO-2022-JP back to ASCII and is the single byte that
            // the cut-off case below takes away.
            text += body + QStringLiteral("\n") + body.repeated(50) + QStringLiteral(" ");
            QStringEncoder encoder(label.constData());
            const QByteArray bytes = head + encoder.encode(text);
            // A character the encoder has no bytes for would be replaced, and the comparison below
            // would then fail for a reason of the test's own.
            QVERIFY(!encoder.hasError());
            const textcodec::Detected d = textcodec::detect(bytes, false);
            QCOMPARE(d.format.encoding, encoding);
            // The text has one LF inside and none at its end, so decodeLines must return it
            // unchanged. A plain comparison with the shift as message keeps a megabyte of text out
            // of the log.
            QVERIFY2(textcodec::decodeLines(bytes, d) == text, qPrintable(QString::number(shift)));
            // UTF-32 is left out because its last blank is four bytes long, and taking one byte
            // off would not remove it.
            if (!utf32) {
                QStringEncoder first(label.constData());
                // The last blank gives way to the first byte of a character: a lead byte with
                // nothing after it or, in ISO-2022-JP, the ESC of an unfinished escape. A new
                // encoder is used so that the escape is written again.
                const QByteArray cutOff = bytes.chopped(1) + QByteArray(first.encode(body.left(1))).left(1);
                QCOMPARE(textcodec::detect(cutOff, false).format.encoding, Encoding::Windows1251);
            }
        }
    }

    // Line ends of every kind at each place around the first piece's end:
    // a CR LF cut in two is one line end, a CR there is one of its own, as
    // anywhere else in the text.
    void lineEndsAcrossPieces_data()
    {
        QTest::addColumn<QByteArray>("label");
        QTest::addColumn<Encoding>("encoding");
        QTest::newRow("Shift_JIS") << QByteArray("Shift_JIS") << Encoding::ShiftJis;
        QTest::newRow("ISO-2022-JP") << QByteArray("ISO-2022-JP") << Encoding::Iso2022Jp;
        QTest::newRow("UTF-32") << QByteArray("UTF-32LE") << Encoding::Utf32Le;
    }
    void lineEndsAcrossPieces()
    {
        QFETCH(QByteArray, label);
        QFETCH(Encoding, encoding);
        const bool utf32 = encoding == Encoding::Utf32Le;
        const QByteArray head = utf32 ? QByteArray("\xFF\xFE\0\0", 4) : QByteArray();
        const QString declaration = utf32 ? QString() : QStringLiteral("<meta charset=\"%1\">").arg(QLatin1String(label));
        // In order: CR LF, a lone CR, CR LF, LF, a lone CR, then a character that is not ASCII and
        // a CR LF. Before that character there are five line ends in seven characters.
        const QString ends = QStringLiteral("\r\n\r\r\n\n\r日\r\n");
        const qsizetype pieceCharacters = utf32 ? 1 << 18 : (1 << 20) - declaration.size();
        // That many characters of the line ends fall before the megabyte's end. At 1 and at 4 the
        // cut goes through a CR LF, at 3 it falls between a lone CR and a CR LF. In UTF-32 the
        // mark's four bytes can move this by one character, to 2 and 5, which the range covers
        // too.
        for (qsizetype before = 1; before <= 6; ++before) {
            QString text = declaration + QString(pieceCharacters - before, u'a') + ends + QStringLiteral("b\r\n");
            QStringEncoder encoder(label.constData());
            const QByteArray bytes = head + encoder.encode(text);
            QVERIFY(!encoder.hasError());
            const textcodec::Detected d = textcodec::detect(bytes, false);
            QCOMPARE(d.format.encoding, encoding);
            // CR LF has to be replaced first, or each would turn into two line ends. The calls
            // change text itself, which is no longer needed once it has been encoded.
            QString lines = text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
            // The text ends in a line end, and decodeLines does not return that one.
            lines.chop(1);
            QVERIFY2(textcodec::decodeLines(bytes, d) == lines, qPrintable(QString::number(before)));
        }
    }

    // The pages the program ships, and the pages its tests write in
    // Windows-1251, stay Windows-1251.
    void shippedFilesStayWindows1251()
    {
        const QStringList pages = {QStringLiteral("*.html"), QStringLiteral("*.htm"), QStringLiteral("*.act"),
                                   QStringLiteral("*.css"), QStringLiteral("*.js"), QStringLiteral("*.txt")};
        QDirIterator files(testsupport::sourceDir() + QStringLiteral("/data"), pages, QDir::Files,
                           QDirIterator::Subdirectories);
        int count = 0;
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const textcodec::Detected d = textcodec::detect(file.readAll(), file.fileName().endsWith(u".css"));
            QVERIFY2(d.format.encoding == Encoding::Windows1251, qPrintable(file.fileName()));
            ++count;
        }
        // With a wrong path or an empty folder the loop would check nothing and pass; this makes
        // such a run fail.
        QVERIFY(count > 20);
    }

    void lineEnds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<LineEnd>("lineEnd");
        QTest::addColumn<bool>("finalLineEnd");
        QTest::newRow("cr lf, last line open") << QByteArray("a\r\nb") << LineEnd::CrLf << false;
        QTest::newRow("lf") << QByteArray("a\nb\n") << LineEnd::Lf << true;
        QTest::newRow("cr") << QByteArray("a\rb\r") << LineEnd::Cr << true;
        QTest::newRow("none: cr lf") << QByteArray("ab") << LineEnd::CrLf << false;
        // A file without a line end gets CR LF, the kind used for lines added later, and its final
        // flag stays false.
        QTest::newRow("empty") << QByteArray() << LineEnd::CrLf << false;
        // The kind comes from the first line end, LF, while the flag looks only at the end of the
        // file. The CR there sets it although it is of another kind.
        QTest::newRow("the first decides") << QByteArray("a\n\r\nb\r") << LineEnd::Lf << true;
        QTest::newRow("cr at the very end") << QByteArray("a\r") << LineEnd::Cr << true;
        // The literal is split because the letter a is a hex digit and would be read as part of
        // the escape before it. A zero byte stands between CR and LF here, so the pair is found
        // only when the bytes are taken as characters.
        QTest::newRow("utf-16 le") << QByteArray("\xFF\xFE" "a\0\r\0\n\0", 8) << LineEnd::CrLf << true;
        QTest::newRow("utf-16 be, cr") << QByteArray("\xFE\xFF\0a\0\r\0b", 8) << LineEnd::Cr << false;
        QTest::newRow("utf-32 le, lf") << QByteArray("\xFF\xFE\0\0" "a\0\0\0\n\0\0\0", 12) << LineEnd::Lf << true;
    }
    void lineEnds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(LineEnd, lineEnd);
        QFETCH(bool, finalLineEnd);
        const textcodec::Detected d = textcodec::detect(bytes, false);
        QCOMPARE(d.format.lineEnd, lineEnd);
        QCOMPARE(d.format.finalLineEnd, finalLineEnd);
    }

    // Read in the encoding the user chose: its mark left out when the file
    // has it; bytes it would not give back are Windows-1251, and why.
    void detectAs()
    {
        const QByteArray koi = in("KOI8-R", QStringLiteral("Привет\n"));
        textcodec::Detected d = textcodec::detectAs(koi, Encoding::Koi8R);
        QCOMPARE(d.format.encoding, Encoding::Koi8R);
        QCOMPARE(textcodec::decodeLines(koi, d), QStringLiteral("Привет"));
        QCOMPARE(d.format.lineEnd, LineEnd::Lf);
        // Three bytes of mark and one letter: the mark's length is reported so that it can be
        // skipped, and the format keeps the mark for saving.
        d = textcodec::detectAs(QByteArray("\xEF\xBB\xBFp"), Encoding::Utf8);
        QCOMPARE(d.markLength, 3);
        QVERIFY(d.format.byteOrderMark);
        // FF and FE never occur in UTF-8, so the user's choice cannot be kept. The reason names
        // the encoding asked for, while describeFormat shows the one in use, with CR LF because
        // the file has no line end.
        d = textcodec::detectAs(QByteArray("\xFF\xFE"), Encoding::Utf8);
        QCOMPARE(d.format.encoding, Encoding::Windows1251);
        QCOMPARE(d.reason, QStringLiteral("Файл не читается в кодировке UTF-8 без потерь и открыт в Windows-1251"));
        QCOMPARE(textcodec::describeFormat(d), QStringLiteral("Windows-1251 · CR LF"));
    }

    // Every label of an encoding names it, as browsers read them.
    void labels()
    {
        // Blanks around a label are ignored and case does not matter. As in the WHATWG encoding
        // standard, ISO-8859-1 and ASCII stand for Windows-1252.
        QCOMPARE(textcodec::fromName(u" ISO-8859-1 "), Encoding::Windows1252);
        QCOMPARE(textcodec::fromName(u"ascii"), Encoding::Windows1252);
        QCOMPARE(textcodec::fromName(u"EUC-KR"), Encoding::EucKr);
        QCOMPARE(textcodec::fromName(u"big5-hkscs"), Encoding::Big5);
        QCOMPARE(textcodec::fromName(u"cp866"), Encoding::Ibm866);
        QCOMPARE(textcodec::fromName(u"x-sjis"), Encoding::ShiftJis);
        QCOMPARE(textcodec::fromName(u"iso-8859-16"), std::nullopt);
        // The loop turns numbers into encodings, so the values of Encoding must run from zero
        // without gaps up to kEncodingCount. A display name has to lead back to the same encoding;
        // a declared name only has to be one that fromName knows.
        for (int i = 0; i < textcodec::kEncodingCount; ++i) {
            const auto encoding = Encoding(i);
            QCOMPARE(textcodec::fromDisplayName(textcodec::displayName(encoding)), encoding);
            QVERIFY(textcodec::fromName(textcodec::declaredName(encoding)).has_value());
        }
    }
};

QTEST_GUILESS_MAIN(TestFormatDetection)
#include "tst_formatdetection.moc"
