/*
 * Feeds hand-written bytes to IniFile and compares both the values it returns and the bytes it
 * leaves on disk. Tests of reading put raw bytes in place first; tests of writing mostly read the
 * file back raw, because a reader and a writer that share one mistake would still agree with each
 * other. Each test builds its own DataDir and IniFile, so the tests share no state and can run in
 * any order.
 */
#include "platform/inifile.h"
#include "platform/errors.h"
#include "support/testsupport.h"

#include <QtTest>

using testsupport::DataDir;

namespace {
const QString kMain = QStringLiteral("main");
}

// Qt Test runs the private slots as tests and calls the one whose name ends in _data first to fill
// the table for its partner. The two names must stay in step, and each QFETCH must name a column
// with its exact type.
class TestIniFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The word <default> is what the reader is told to return for an absent key. It appears in no
    // file here, so it tells an absent key from one whose value is empty.
    void readString_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        const QByteArray base = "[main]\r\nname=Value\r\n";
        QTest::newRow("present") << base << "name" << "Value";
        QTest::newRow("missing key gives default") << base << "other" << "<default>";
        QTest::newRow("missing section") << QByteArray("[other]\r\nname=x\r\n") << "name" << "<default>";
        QTest::newRow("empty value is empty, not default") << QByteArray("[main]\r\nname=\r\n") << "name" << "";
        QTest::newRow("key ignores case") << base << "NAME" << "Value";
        QTest::newRow("section ignores case") << QByteArray("[MAIN]\r\nname=v\r\n") << "name" << "v";
        QTest::newRow("first duplicate key wins") << QByteArray("[main]\r\nk=1\r\nk=2\r\n") << "k" << "1";
        // j stands only in the second [main], so the default shows that lookup stops at the first
        // matching section and doesn't merge the two.
        QTest::newRow("first duplicate section wins")
            << QByteArray("[main]\r\nk=1\r\n[main]\r\nk=2\r\nj=3\r\n") << "j" << "<default>";
        QTest::newRow("comment line is no key") << QByteArray("[main]\r\n;k=1\r\n") << "k" << "<default>";
        QTest::newRow("line without = is no key") << QByteArray("[main]\r\nk\r\n") << "k" << "<default>";
        // Everything after the equals sign belongs to the value, blanks and quotes included,
        // whereas the next row shows that blanks around the key name are dropped.
        QTest::newRow("blanks and quotes kept") << QByteArray("[main]\r\nk= \"a\" \r\n") << "k" << " \"a\" ";
        QTest::newRow("blanks around key name") << QByteArray("[main]\r\n k =v\r\n") << "k" << "v";
        QTest::newRow("value holds =") << QByteArray("[main]\r\nk=a=b\r\n") << "k" << "a=b";
        QTest::newRow("lf line ends") << QByteArray("[main]\nk=v\n") << "k" << "v";
        QTest::newRow("cr line ends") << QByteArray("[main]\rk=v\r") << "k" << "v";
        QTest::newRow("no final break") << QByteArray("[main]\r\nk=v") << "k" << "v";
        // The bytes D2 E0 F0 EC are the four letters in Windows-1251, the encoding of a file
        // without a mark. The expected text is an ordinary literal, which Qt Test reads as UTF-8.
        QTest::newRow("cyrillic value") << QByteArray("[main]\r\nk=\xD2\xE0\xF0\xEC\r\n") << "k" << "Тарм";
        QTest::newRow("key in another section") << QByteArray("[a]\r\nk=1\r\n[main]\r\nj=2\r\n") << "k" << "<default>";
        // A section line without its closing bracket still opens the section, and the unreadable
        // line before it is passed over.
        QTest::newRow("garbage around") << QByteArray("\x01\x02garbage\r\n[main\r\nk=v\r\n") << "k" << "v";
    }
    void readString()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        DataDir dir;
        dir.write(QStringLiteral("x.conf"), file);
        const IniFile ini(dir.file(QStringLiteral("x.conf")));
        QCOMPARE(ini.readString(kMain, key, QStringLiteral("<default>")), expected);
    }

    // As Windows Notepad saves them: the byte order mark starts the first
    // section's line. Read as UTF-8, written back as UTF-8 with the mark;
    // a file without it stays Windows-1251.
    void utf8FileWithItsMark()
    {
        DataDir dir;
        dir.write(QStringLiteral("x.conf"), "\xEF\xBB\xBF[main]\r\ntitle=" + QStringLiteral("Тарм ✓").toUtf8() + "\r\n");
        IniFile ini(dir.file(QStringLiteral("x.conf")));
        QCOMPARE(ini.readString(kMain, QStringLiteral("title"), QString()), QStringLiteral("Тарм ✓"));
        ini.writeString(kMain, QStringLiteral("num"), QStringLiteral("1"));
        // The line break, not the letters, forces the escaped form here: the stored value starts
        // with \# and the break becomes \n, while ω stays as plain UTF-8.
        ini.writeString(kMain, QStringLiteral("name"), QStringLiteral("Ёж ω\nдва"));
        QCOMPARE(dir.read(QStringLiteral("x.conf")),
                 "\xEF\xBB\xBF[main]\r\ntitle=" + QStringLiteral("Тарм ✓").toUtf8() + "\r\nnum=1\r\nname="
                     + QStringLiteral("\\#Ёж ω\\nдва").toUtf8() + "\r\n");
        QCOMPARE(ini.readString(kMain, QStringLiteral("name"), QString()), QStringLiteral("Ёж ω\nдва"));

        dir.write(QStringLiteral("y.conf"), "[main]\r\ntitle=\xD2\xE0\xF0\xEC\r\n");
        IniFile plain(dir.file(QStringLiteral("y.conf")));
        plain.writeString(kMain, QStringLiteral("name"), QStringLiteral("ω"));
        QCOMPARE(dir.read(QStringLiteral("y.conf")), QByteArray("[main]\r\ntitle=\xD2\xE0\xF0\xEC\r\nname=\\#\\u03c9\r\n"));
    }

    // A file of a lone line break, after a mark or not, keeps its empty
    // line when a key is written; a file of a mark alone stays UTF-8.
    void emptyLinesKept_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // No line follows the mark, so the section header comes directly after it, with no empty
        // line made up in between.
        QTest::newRow("a mark alone") << QByteArray("\xEF\xBB\xBF") << QByteArray("\xEF\xBB\xBF[main]\r\nk=\xE2\x9C\x93\r\n");
        QTest::newRow("a mark and an empty line")
            << QByteArray("\xEF\xBB\xBF\r\n") << QByteArray("\xEF\xBB\xBF\r\n[main]\r\nk=\xE2\x9C\x93\r\n");
        QTest::newRow("an empty line") << QByteArray("\r\n") << QByteArray("\r\n[main]\r\nk=\\#\\u2713\r\n");
        QTest::newRow("no bytes") << QByteArray() << QByteArray("[main]\r\nk=\\#\\u2713\r\n");
    }
    void emptyLinesKept()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        DataDir dir;
        dir.write(QStringLiteral("x.conf"), before);
        IniFile ini(dir.file(QStringLiteral("x.conf")));
        ini.writeString(kMain, QStringLiteral("k"), QStringLiteral("✓"));
        QCOMPARE(dir.read(QStringLiteral("x.conf")), after);
    }

    void missingFileGivesDefaultAndIsNotCreated()
    {
        DataDir dir;
        const IniFile ini(dir.file(QStringLiteral("x.conf")));
        QCOMPARE(ini.readString(kMain, QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(ini.readInteger(kMain, QStringLiteral("k"), 7), 7);
        QVERIFY(!dir.exists(QStringLiteral("x.conf")));
    }

    // 99 is the default passed to readInteger, so a row expecting 99 means the text is refused as
    // a number. No row uses 99 as a real value.
    void readInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("1") << "1" << 1;
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("01") << "01" << 1;
        QTest::newRow("+1") << "+1" << 1;
        QTest::newRow("-1") << "-1" << -1;
        // Blanks are not treated alike: one before the number is skipped, one after it makes the
        // whole text invalid.
        QTest::newRow("leading blank") << " 1" << 1;
        QTest::newRow("trailing blank") << "1 " << 99;
        QTest::newRow("$1F") << "$1F" << 31;
        QTest::newRow("0x1F") << "0x1F" << 31;
        QTest::newRow("0X1f") << "0X1f" << 31;
        QTest::newRow("0x0") << "0x0" << 0;
        QTest::newRow("$ alone") << "$" << 99;
        QTest::newRow("0x alone") << "0x" << 99;
        QTest::newRow("word") << "abc" << 99;
        QTest::newRow("empty") << "" << 99;
        QTest::newRow("sign alone") << "-" << 99;
        QTest::newRow("int max") << "2147483647" << 2147483647;
        // Written as a subtraction because 2147483648 doesn't fit an int and the minus sign is not
        // part of the literal.
        QTest::newRow("int min") << "-2147483648" << int(-2147483647 - 1);
        QTest::newRow("overflow") << "2147483648" << 99;
        // Hex digits fill the 32 bits directly, so $FFFFFFFF is -1, although the decimal
        // 2147483648 is refused as too large.
        QTest::newRow("hex all bits") << "$FFFFFFFF" << -1;
        // $80000000 is already the smallest int, and negating it in 32 bits gives the same value
        // again.
        QTest::newRow("hex smallest, negated") << "-$80000000" << int(-2147483647 - 1);
        QTest::newRow("decimal fraction") << "1.0" << 99;
    }
    void readInteger()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        DataDir dir;
        IniFile ini(dir.file(QStringLiteral("x.conf")));
        ini.writeString(kMain, QStringLiteral("n"), text);
        QCOMPARE(ini.readInteger(kMain, QStringLiteral("n"), 99), expected);
    }

    // The first write makes both the file and the section header; the second adds its key below.
    // The backslashes of the path stay single, since a value needing no escapes is stored without
    // the \# prefix.
    void firstWriteCreatesTheFile()
    {
        DataDir dir;
        IniFile ini(dir.file(QStringLiteral("_opt.conf")));
        ini.writeInteger(kMain, QStringLiteral("30"), 1);
        ini.writeString(kMain, QStringLiteral("last"), QStringLiteral("C:\\Мои\\a.html"));
        QCOMPARE(dir.read(QStringLiteral("_opt.conf")),
                 QByteArray("[main]\r\n30=1\r\nlast=C:\\\xCC\xEE\xE8\\a.html\r\n"));
    }

    void writeKeepsEverythingElse()
    {
        DataDir dir;
        dir.write(QStringLiteral("x.conf"),
                  "; settings\r\n[other]\r\nk=o\r\n[Main]\r\nA=1\r\nk=old\r\nB= spaced \r\n\r\n[tail]\r\nz=1");
        IniFile ini(dir.file(QStringLiteral("x.conf")));
        // Replaces the line k=old where it stands, under the header spelled [Main], and the key
        // takes the new spelling K.
        ini.writeString(kMain, QStringLiteral("K"), QStringLiteral("new"));
        // A new key goes after the last filled line of its section, before the empty line that
        // separates it from [tail].
        ini.writeString(kMain, QStringLiteral("C"), QStringLiteral("3"));
        // The file ends in z=1 without a line break, so one has to be added before the new section
        // or its header would join that line.
        ini.writeString(QStringLiteral("added"), QStringLiteral("q"), QStringLiteral("w"));
        QCOMPARE(dir.read(QStringLiteral("x.conf")),
                 QByteArray("; settings\r\n[other]\r\nk=o\r\n[Main]\r\nA=1\r\nK=new\r\nB= spaced \r\nC=3\r\n"
                            "\r\n[tail]\r\nz=1\r\n[added]\r\nq=w\r\n"));
    }

    void valuesRoundTripExactly_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("blanks") << QStringLiteral("  two blanks both sides  ");
        QTest::newRow("quotes") << QStringLiteral("\"quoted\"");
        QTest::newRow("long") << QString(5000, u'ж');
        QTest::newRow("crlf lines") << QStringLiteral("line one\r\nline two\r\n");
        QTest::newRow("lf lines") << QStringLiteral("a\nb");
        QTest::newRow("cr") << QStringLiteral("a\rb");
        // Stored raw, this value would open another section and define the key name; the test
        // checks that this key stays absent.
        QTest::newRow("injection attempt") << QStringLiteral("x\r\n[main]\r\nname=evil");
        QTest::newRow("backslashes") << QStringLiteral("C:\\path\\n\\r\\\\");
        // The value itself begins like an escaped one, so it must be escaped in turn or it would
        // come back as a line break.
        QTest::newRow("looks escaped") << QStringLiteral("\\#\\n");
        QTest::newRow("outside the code page") << QString::fromUtf8("snow \xE2\x98\x83 and \xF0\x9F\x98\x80");
        QTest::newRow("empty") << QString();
        QTest::newRow("semicolon first") << QStringLiteral(";not a comment");
        QTest::newRow("bracket first") << QStringLiteral("[main]");
    }
    void valuesRoundTripExactly()
    {
        QFETCH(QString, value);
        DataDir dir;
        IniFile ini(dir.file(QStringLiteral("x.conf")));
        // The keys before and after enclose the tested value, so a value that spills out of its
        // line would damage a neighbour. The four line breaks counted below are the header and
        // these three keys.
        ini.writeString(kMain, QStringLiteral("before"), QStringLiteral("b"));
        ini.writeString(kMain, QStringLiteral("v"), value);
        ini.writeString(kMain, QStringLiteral("after"), QStringLiteral("a"));
        QCOMPARE(ini.readString(kMain, QStringLiteral("v"), QStringLiteral("<d>")), value);
        QCOMPARE(ini.readString(kMain, QStringLiteral("before"), QString()), QStringLiteral("b"));
        QCOMPARE(ini.readString(kMain, QStringLiteral("after"), QString()), QStringLiteral("a"));
        QCOMPARE(ini.readString(kMain, QStringLiteral("name"), QStringLiteral("<d>")), QStringLiteral("<d>"));
        // One line per key, whatever the value holds.
        QCOMPARE(dir.read(QStringLiteral("x.conf")).count("\r\n"), 4);
        // Overwriting with a plain value leaves nothing of the old one.
        ini.writeString(kMain, QStringLiteral("v"), QStringLiteral("plain"));
        QCOMPARE(ini.readString(kMain, QStringLiteral("v"), QString()), QStringLiteral("plain"));
    }

    void plainValuesAreStoredAsTheyAre()
    {
        DataDir dir;
        IniFile ini(dir.file(QStringLiteral("x.conf")));
        ini.writeString(kMain, QStringLiteral("k"), QStringLiteral(" a \"b\" ; c "));
        QCOMPARE(dir.read(QStringLiteral("x.conf")), QByteArray("[main]\r\nk= a \"b\" ; c \r\n"));
    }

    void failedWriteNamesTheFile()
    {
        DataDir dir;
        const QString path = dir.file(QStringLiteral("missing/x.conf"));
        IniFile ini(path);
        // The catch takes only tarm::Error, so another exception type also fails the test. The
        // message must carry the full path, and the absent directory must not be created by the
        // attempt.
        try {
            ini.writeInteger(kMain, QStringLiteral("num"), 0);
            QFAIL("the write should fail");
        } catch (const tarm::Error &e) {
            QCOMPARE(e.text(), QStringLiteral("Unable to write to ") + path);
        }
        QVERIFY(!dir.exists(QStringLiteral("missing")));
    }

    void readOnlyFileIsNotWritten()
    {
        // Permission bits don't hold back root on Unix, so the check means something only for an
        // ordinary user. When the helper returns true, this run has nothing left to do.
        if (testsupport::rerunUnprivileged("readOnlyFileIsNotWritten"))
            return;
        DataDir dir;
        dir.write(QStringLiteral("x.conf"), "[main]\r\nk=old\r\n");
        QFile::setPermissions(dir.file(QStringLiteral("x.conf")), QFileDevice::ReadOwner);
        IniFile ini(dir.file(QStringLiteral("x.conf")));
        QVERIFY_THROWS_EXCEPTION(tarm::Error, ini.writeString(kMain, QStringLiteral("k"), QStringLiteral("new")));
        // Asked of the same object after the throw, so a failed write must not leave the new value
        // visible to later reads.
        QCOMPARE(ini.readString(kMain, QStringLiteral("k"), QString()), QStringLiteral("old"));
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
