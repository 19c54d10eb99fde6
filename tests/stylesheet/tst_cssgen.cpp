// The style sheet file made from five blocks of settings: the bytes of the
// whole file for the settings of a worked example, and the lines a single
// block gives for values at their edges.
#include "stylesheet/cssgen.h"
#include "workedexample.h"

#include <QtTest>

namespace {

cssgen::Block block(const char *family, const char *size, const char *sizeUnit, const char *style,
                    const char *lineHeight, const char *lineHeightUnit, const char *colour,
                    const char *decoration)
{
    return {QString::fromUtf8(family),     QString::fromUtf8(size),           QString::fromUtf8(sizeUnit),
            QString::fromUtf8(style),      QString::fromUtf8(lineHeight),     QString::fromUtf8(lineHeightUnit),
            QString::fromUtf8(colour),     QString::fromUtf8(decoration)};
}

} // namespace

Q_DECLARE_METATYPE(cssgen::Block)

class TestCssGen : public QObject {
    Q_OBJECT

private slots:
    void wholeFileOfFiveBlocks()
    {
        const cssgen::Blocks blocks = {
            block("Verdana, Arial, Helvetica, sans-serif", "12", "px;", "normal", "normal", ";", "#000000", "none"),
            block("Arial, Helvetica, sans-serif", "10", "px;", "normal", "14", "px;", "#0000FF", "underline"),
            block("Arial, Helvetica, sans-serif", "10", "px;", "italic", "normal", ";", "#800080", "underline"),
            block("Arial, Helvetica, sans-serif", "small", ";", "normal", "normal", ";", "#FF0000", "line-through"),
            block("Georgia, Times New Roman, Times, serif", "x-large", ";", "oblique", "20", "px;", "#FF6600", ""),
        };
        QCOMPARE(cssgen::styleSheet(blocks), workedexample::kFile);
    }

    void firstBlock_data()
    {
        QTest::addColumn<cssgen::Block>("settings");
        QTest::addColumn<QByteArray>("lines");

        QTest::newRow("every value empty")
            << block("", "", ";", "", "", "px;", "", "")
            << QByteArray("BODY { font-family:; font-size:;\r\nfont-style:; line-height:px;color:;\r\n"
                          "text-decoration:}\r\n");
        // Values go in exactly as typed: blanks around them, quotes and
        // semicolons of the user's are neither trimmed nor escaped.
        QTest::newRow("typed as it is")
            << block(" 'Times New Roman' ", " 12 ", ";", "normal", "1.5em;", "px;", "red; x:y", "none")
            << QByteArray("BODY { font-family: 'Times New Roman' ; font-size: 12 ;\r\n"
                          "font-style:normal; line-height:1.5em;px;color:red; x:y;\r\n"
                          "text-decoration:none}\r\n");
        // The file is in the Windows-1251 code page, one byte a letter.
        QTest::newRow("Cyrillic in one byte each")
            << block("Шрифт", "12", "px;", "normal", "normal", ";", "Ё", "none")
            << QByteArray("BODY { font-family:\xD8\xF0\xE8\xF4\xF2; font-size:12px;\r\n"
                          "font-style:normal; line-height:normal;color:\xA8;\r\n"
                          "text-decoration:none}\r\n");
        // What the code page has no byte for is a CSS escape, as a style
        // sheet needs, not an HTML reference.
        QTest::newRow("outside the code page: CSS escapes")
            << block("f", "12", "px;", "normal", "normal", ";", "#中✓é😀", "none")
            << QByteArray("BODY { font-family:f; font-size:12px;\r\n"
                          "font-style:normal; line-height:normal;color:#\\004E2D\\002713\\0000E9\\01F600;\r\n"
                          "text-decoration:none}\r\n");
    }

    void firstBlock()
    {
        QFETCH(cssgen::Block, settings);
        QFETCH(QByteArray, lines);
        cssgen::Blocks blocks;
        blocks.fill(block("f", "1", ";", "s", "2", ";", "c", "d"));
        blocks[0] = settings;
        const QByteArray file = cssgen::styleSheet(blocks);
        QVERIFY2(file.startsWith(lines), file.left(lines.size() + 10).constData());
        // The other four blocks are untouched by the first one's values.
        QCOMPARE(file.mid(lines.size()).count("\r\n"), 12);
        QVERIFY(file.endsWith("A:hover { font-family:f; font-size:1;\r\nfont-style:s; line-height:2;color:c;\r\n"
                              "text-decoration:d}\r\n"));
    }
};

QTEST_APPLESS_MAIN(TestCssGen)
#include "tst_cssgen.moc"
