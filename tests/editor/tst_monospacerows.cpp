// Rows counted without a layout, checked against the toolkit's layout: a
// table of blocks that try the rules (blanks at a wrap, no-break spaces,
// words wider than the line, break opportunities inside words, items of
// two scripts in one word) at widths on and beside every column, blocks it
// must leave to the layout (tabs, wide and combining characters, a letter
// the font lacks), and every shipped page and the bench's pages in the
// program's own pane, whose layout of each block is the answer.

#include "app/mainwindow.h"
#include "bench/pages.h"
#include "editor/displaylines.h"
#include "editor/editorpane.h"
#include "editor/monospacerows.h"
#include "platform/cp1251.h"
#include "platform/textcodec.h"
#include "support/joinedpage.h"
#include "support/testsupport.h"

#include <QDirIterator>
#include <QFile>
#include <QFontMetricsF>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

namespace {

int laidOutRows(const QString &text, const QFont &font, const QTextOption &option, qreal width)
{
    QTextLayout layout(text, font);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(width);
    layout.endLayout();
    return layout.lineCount();
}

QFont paneFont()
{
    return testsupport::mainWindow()->RichEdit1->document()->defaultFont();
}

// Widths on every column from one to `columns`, and just beside them.
QList<qreal> widthsAround(const QFont &font, int columns)
{
    const QFontMetricsF metrics(font);
    const qreal advance = metrics.horizontalAdvance(QLatin1Char('x'));
    const qreal overhang = -std::min(0.0, metrics.minRightBearing());
    QList<qreal> widths;
    for (int k = 1; k <= columns; ++k) {
        for (const qreal beside : {0.0, -1.0 / 64, 1.0 / 64, -overhang, -overhang / 2, 0.5})
            widths << k * advance + beside;
    }
    return widths;
}

struct Mismatch {
    QString text;
    qreal width = 0;
    int counted = 0;
    int laidOut = 0;
};

// Counts each text at each width both ways; returns the first difference
// and how many texts were counted without a layout.
std::optional<Mismatch> compare(const QStringList &texts, const QList<qreal> &widths, const QFont &font,
                                const QTextOption &option, int *counted = nullptr)
{
    for (const qreal width : widths) {
        MonospaceRows rows(font, option, width);
        if (!rows.usable())
            return Mismatch{QStringLiteral("(not usable)"), width, 0, 0};
        int fast = 0;
        for (const QString &text : texts) {
            const std::optional<int> n = rows.rows(text);
            if (!n)
                continue;
            ++fast;
            const int expected = laidOutRows(text, font, option, width);
            if (*n != expected)
                return Mismatch{text, width, *n, expected};
        }
        if (counted)
            *counted = fast;
    }
    return std::nullopt;
}

QString describe(const Mismatch &m)
{
    return QStringLiteral("at width %1: counted %2, laid out %3: \"%4\"")
        .arg(m.width)
        .arg(m.counted)
        .arg(m.laidOut)
        .arg(m.text.left(300));
}

// The shipped pages' text, as Open puts it in.
QStringList shippedPages()
{
    QStringList pages;
    QDirIterator it(testsupport::sourceDir() + QStringLiteral("/data"),
                    {QStringLiteral("*.html"), QStringLiteral("*.htm"), QStringLiteral("*.act")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        pages << textcodec::decodeLines(bytes, textcodec::detect(bytes, false));
    }
    return pages;
}

// The pane's count of every block, once the idle count is done, against
// the pane's own layout of it.
void checkPane(EditorPane *pane, const QString &what)
{
    auto *lines = pane->findChild<DisplayLines *>();
    QVERIFY(QTest::qWaitFor([&] { return lines->isComplete(); }, 60000));
    QTextDocument *doc = pane->document();
    QList<int> counted;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        counted << b.lineCount();
    auto *layout = qobject_cast<QPlainTextDocumentLayout *>(doc->documentLayout());
    int number = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next(), ++number) {
        layout->ensureBlockLayout(b);
        QVERIFY2(b.layout()->lineCount() == counted[number],
                 qPrintable(QStringLiteral("%1, block %2: counted %3, laid out %4: \"%5\"")
                                .arg(what)
                                .arg(number)
                                .arg(counted[number])
                                .arg(b.layout()->lineCount())
                                .arg(b.text().left(200))));
    }
}

} // namespace

class TestMonospaceRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<testsupport::DataDir>();
        m_program = std::make_unique<testsupport::Program>();
    }
    void cleanup()
    {
        m_program.reset();
        m_dir.reset();
    }

    void trickyBlocks_data()
    {
        QTest::addColumn<QString>("text");
        // Whether it is counted without a layout: 1, 0, or -1 for as the
        // font has it.
        QTest::addColumn<int>("counted");
        const auto row = [](const char *name, const QString &text, int counted) {
            QTest::newRow(name) << text << counted;
        };
        row("words", QStringLiteral("<p>Новости сайта обновлены сегодня в 2004 г. ссылка на «Главная» — text page"), 1);
        row("blanks at a wrap", QStringLiteral("aaaa bbbb  cccc   dddd    eeee     ffff      gggg       hhhh"), 1);
        row("a blank run wider than the line", QString(70, u' ') + QStringLiteral("word") + QString(90, u' ') + u'x', 1);
        row("leading and trailing blanks", QStringLiteral("     indented words go on and on and on      "), 1);
        row("blanks alone", QString(200, u' '), 1);
        row("no-break spaces", QStringLiteral("a\u00A0b c\u00A0\u00A0 d \u00A0e\u00A0\u00A0\u00A0\u00A0ffff \u00A0 \u00A0 g"), 1);
        row("a no-break space starts the text", QStringLiteral("\u00A0\u00A0word word\u00A0word"), 1);
        row("a word wider than the line", QStringLiteral("x ") + QString(75, u'ж') + QStringLiteral(" y ") + QString(33, u'q'), 1);
        row("breaks inside words", QStringLiteral("http://www.example.com/archive/2004/index.html?a=b&c=d-e/f/g/h "
                                                  "аб-вг-де-жз (скобки) [x]{y} a,b;c:d!e?f"), 1);
        row("two scripts in one word", QStringLiteral("hrefМосква=\"/Москва/index.html\" textтекстtextтекст "
                                                      "Ωmega αβγ/abc/где"), 1);
        row("other blanks", QStringLiteral("en\u2002space em\u2003space thin\u2009space\u2002\u2003\u2009end"), -1);
        row("blanks of no break", QStringLiteral("figure\u2007space narrow\u202Fno-break"), 0);
        row("dashes and quotes", QStringLiteral("—«»„“”‘’…–‐ № € ¤ ± § ©®™ °"), 1);
        row("markup", QStringLiteral("<td align=\"center\"><a href=\"/archive/2004/index.html\"><b>ёлка</b></a>&nbsp;</td>"), 1);
        row("empty", QString(), 1);
        row("tabs", QStringLiteral("a\tb\t\tc word\tword"), 0);
        row("wide characters", QStringLiteral("日本語のテキスト text"), 0);
        row("combining characters", QStringLiteral("е\u0301ж\u0308 word"), 0);
        row("soft hyphen", QStringLiteral("long\u00ADword"), 0);
        row("a letter the font lacks", QStringLiteral("word \uA640\uA641 word"), 0);
        row("a surrogate pair", QStringLiteral("smile \U0001F600 here"), 0);
        row("right to left", QStringLiteral("שלום world"), 0);
    }
    void trickyBlocks()
    {
        QFETCH(QString, text);
        QFETCH(int, counted);
        const QFont font = paneFont();
        const QTextOption option = testsupport::mainWindow()->RichEdit1->document()->defaultTextOption();
        MonospaceRows rows(font, option, 300);
        QVERIFY(rows.usable());
        if (counted >= 0)
            QCOMPARE(rows.rows(text).has_value(), counted == 1);
        // A character the font lacks comes from another font: never
        // counted.
        const QFontMetricsF metrics(font);
        if (std::any_of(text.begin(), text.end(), [&](QChar c) { return !metrics.inFont(c); }))
            QVERIFY(!rows.rows(text));
        // Each piece of the text too, as a join cuts a long line anywhere.
        QStringList texts{text};
        for (int cut = 1; cut < text.size(); cut += 7)
            texts << text.left(cut) << text.mid(cut);
        const std::optional<Mismatch> m = compare(texts, widthsAround(font, 40), font, option);
        QVERIFY2(!m, m ? qPrintable(describe(*m)) : "");
    }

    // Word wrap at any width, in a font of other metrics, and the option
    // that turns counting off.
    void otherFontsAndOptions()
    {
        const QStringList texts{QStringLiteral("<p>Новости сайта обновлены сегодня — «Главная» text"),
                                QStringLiteral("a\u00A0b  c   ") + QString(40, u'z') + QStringLiteral(" end")};
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        for (const char *family : {"DejaVu Sans Mono", "Liberation Mono", "Courier New"}) {
            for (const int size : {8, 10, 13}) {
                QFont font{QString::fromLatin1(family)};
                font.setPointSize(size);
                font.setStyleStrategy(QFont::PreferNoShaping);
                const std::optional<Mismatch> m = compare(texts, widthsAround(font, 30), font, option);
                QVERIFY2(!m, m ? qPrintable(QString::fromLatin1(family) + u' ' + describe(*m)) : "");
            }
        }
        option.setWrapMode(QTextOption::WrapAnywhere);
        QVERIFY(!MonospaceRows(paneFont(), option, 300).usable());
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setFlags(QTextOption::ShowTabsAndSpaces);
        QVERIFY(!MonospaceRows(paneFont(), option, 300).usable());
    }

    // The bench's pages, block by block, at a few widths: nearly every
    // block counted, and each the same as its layout.
    void benchPages()
    {
        const QFont font = paneFont();
        const QTextOption option = testsupport::mainWindow()->RichEdit1->document()->defaultTextOption();
        const QString text = cp1251::decodeLines(bench::bigPage().left(3'000'000));
        QStringList blocks = text.split(u'\n');
        const QString minified = cp1251::decodeLines(bench::longLinePage(400'000));
        for (qsizetype at = 0; at < minified.size(); at += 4000)
            blocks << minified.mid(at, 4000);
        const QFontMetricsF metrics(font);
        for (const qreal width : {metrics.horizontalAdvance(QLatin1Char('x')) * 80, 641.5, 1003.0}) {
            int counted = 0;
            const std::optional<Mismatch> m = compare(blocks, {width}, font, option, &counted);
            QVERIFY2(!m, m ? qPrintable(describe(*m)) : "");
            QVERIFY2(counted > blocks.size() * 99 / 100, qPrintable(QString::number(counted)));
        }
    }

    // Every shipped page in the program's pane at three widths, and one
    // with long lines held as joined blocks: the pane's count of each
    // block is its own layout's.
    void shippedPagesInThePane()
    {
        MainWindow *window = testsupport::mainWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        EditorPane *pane = window->RichEdit1;
        const QStringList pages = shippedPages();
        QVERIFY(pages.size() > 40);
        for (const int width : {420, 777, 1100}) {
            window->resize(width, 500);
            for (const QString &page : pages) {
                pane->setPlainText(page);
                checkPane(pane, QStringLiteral("width %1").arg(width));
                if (QTest::currentTestFailed())
                    return;
            }
        }
        testsupport::setJoinedText(*pane->document(), pages.first().left(3000).replace(u'\n', u' ')
                                                           + testsupport::kJoin + pages.last().left(3000));
        checkPane(pane, QStringLiteral("joined"));
    }

private:
    std::unique_ptr<testsupport::DataDir> m_dir;
    std::unique_ptr<testsupport::Program> m_program;
};

QTEST_MAIN(TestMonospaceRows)
#include "tst_monospacerows.moc"
