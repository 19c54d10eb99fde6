// The gutter of line numbers: the numbers on show for pages with wrapped
// rows and long lines in pieces, the caret's line, and the View menu's
// switch, which the user's own settings file keeps.
#include "app/mainwindow.h"
#include "editor/editorpane.h"
#include "editor/linenumbergutter.h"
#include "editor/panedocument.h"
#include "support/joinedpage.h"
#include "support/testsupport.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSettings>
#include <QTextBlock>
#include <QtTest>

using testsupport::kJoin;

namespace {

QList<int> numbersOf(const LineNumberGutter &gutter)
{
    QList<int> lines;
    for (const LineNumberGutter::Number &number : gutter.numbersOnShow())
        lines << number.line;
    return lines;
}

QString repeated(const char *word, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += QLatin1String(word);
    return text;
}

QAction *lineNumbersItem(MainWindow *window)
{
    for (QAction *menu : window->menuBar()->actions()) {
        if (!menu->menu())
            continue;
        for (QAction *item : menu->menu()->actions()) {
            if (item->text() == QStringLiteral("Номера строк"))
                return item;
        }
    }
    return nullptr;
}

} // namespace

class TestLineNumbers : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorPane> m_pane;

    LineNumberGutter &gutter() { return *m_pane->lineNumbers(); }

    void showPage(const QString &text)
    {
        testsupport::setJoinedText(*m_pane->document(), text);
        m_pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pane.get()));
    }

private slots:
    void init()
    {
        m_pane = std::make_unique<EditorPane>();
        m_pane->resize(400, 300);
        m_pane->setLineNumbersShown(true);
    }
    void cleanup() { m_pane.reset(); }

    void numbersOnShow_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("atEnd");
        QTest::addColumn<QList<int>>("numbers");

        QTest::newRow("empty page") << QString() << false << QList<int>{1};
        QTest::newRow("three lines") << QStringLiteral("a\nb\n\nd") << false << QList<int>{1, 2, 3, 4};
        // A wrapped line's further rows have no number.
        QTest::newRow("a wrapped line")
            << QStringLiteral("a\n") + repeated("wrapped words ", 60) + QStringLiteral("\nc") << false
            << QList<int>{1, 2, 3};
        // The pieces of a long line are one line: no number for any but
        // the first, and the line after it counts on from there.
        const QString pieces = repeated("x", 300) + kJoin + repeated("y", 300) + kJoin + repeated("z", 300);
        QTest::newRow("a line in pieces") << QStringLiteral("a\n") + pieces + QStringLiteral("\nc") << false
                                          << QList<int>{1, 2, 3};
        // Scrolled into a long line: the pieces on show have no number,
        // the line after them has its file line.
        QString page = QStringLiteral("a\n");
        for (int i = 0; i < 40; ++i)
            page += repeated("p", 200) + kJoin;
        page += QStringLiteral("end\nlast");
        QTest::newRow("the end of a long line") << page << true << QList<int>{3};
        QTest::newRow("many lines, at the end")
            << repeated("line\n", 99) + QStringLiteral("line") << true
            << QList<int>{86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100};
    }

    void numbersOnShow()
    {
        QFETCH(QString, page);
        QFETCH(bool, atEnd);
        QFETCH(QList<int>, numbers);
        showPage(page);
        if (atEnd)
            m_pane->verticalScrollBar()->setValue(m_pane->verticalScrollBar()->maximum());
        const QList<int> shown = numbersOf(gutter());
        // At the end the last lines are on show, however many fit.
        if (atEnd)
            QCOMPARE(shown.mid(std::max(0, int(shown.size()) - int(numbers.size()))), numbers);
        else
            QCOMPARE(shown, numbers);
    }

    // Each number stands beside its line's first row, and a wrapped line
    // leaves as many rows free as it wraps into.
    void numbersBesideTheirRows()
    {
        showPage(QStringLiteral("a\n") + repeated("wrapped words ", 60) + QStringLiteral("\nc"));
        const auto numbers = gutter().numbersOnShow();
        QCOMPARE(numbers.size(), size_t(3));
        const QTextBlock wrapped = m_pane->document()->findBlockByNumber(1);
        const int rows = wrapped.layout()->lineCount();
        QVERIFY2(rows > 1, "the line must wrap for this test");
        const int rowHeight = m_pane->fontMetrics().lineSpacing();
        QCOMPARE(numbers[1].top - numbers[0].top, rowHeight);
        QCOMPARE(numbers[2].top - numbers[1].top, rows * rowHeight);
        // The text starts right of the gutter.
        QCOMPARE(m_pane->viewport()->geometry().left(), gutter().geometry().right() + 1);
    }

    // The caret's line is the one drawn bold, also with the caret in a
    // later piece of a long line.
    void caretLineIsBold_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("line");
        QTest::newRow("first line") << 0 << 1;
        QTest::newRow("third line") << 4 << 3;
        QTest::newRow("the last piece of the long line") << 7 + 600 << 4;
    }

    void caretLineIsBold()
    {
        QFETCH(int, position);
        QFETCH(int, line);
        showPage(QStringLiteral("a\nb\nc\n") + repeated("x", 300) + kJoin + repeated("y", 300) + kJoin
                 + QStringLiteral("z\ne"));
        QTextCursor cursor = m_pane->textCursor();
        cursor.setPosition(position);
        m_pane->setTextCursor(cursor);
        QList<int> bold;
        for (const LineNumberGutter::Number &number : gutter().numbersOnShow()) {
            if (number.caret)
                bold << number.line;
        }
        QCOMPARE(bold, QList<int>{line});
    }

    // A wider page needs a wider gutter; hidden, it leaves the pane its room.
    void widthFollowsThePage()
    {
        showPage(QStringLiteral("a"));
        const int narrow = gutter().width();
        showPage(repeated("line\n", 12345));
        QTRY_VERIFY(gutter().width() > narrow);
        m_pane->setLineNumbersShown(false);
        QVERIFY(gutter().isHidden());
        QCOMPARE(m_pane->viewport()->geometry().left(), m_pane->contentsRect().left());
    }

    // Open puts a page of its own in place of the pane's document, which
    // changes no block count: the gutter grows all the same, and the
    // numbers of the last rows are whole.
    void widthFollowsAnOpenedPage()
    {
        showPage(QStringLiteral("a"));
        const int narrow = gutter().width();
        auto incoming = std::make_unique<panedocument::Incoming>(*m_pane);
        QVERIFY(incoming->fill(repeated("line\n", 123456)));
        incoming->sendHome();
        panedocument::replace(*m_pane, std::move(incoming));
        QCOMPARE(gutter().width(), gutter().widthNeeded());
        QVERIFY(gutter().width() > narrow);
        QCOMPARE(m_pane->viewport()->geometry().left(), m_pane->contentsRect().left() + gutter().width());
        m_pane->moveCursor(QTextCursor::End);
        QTRY_VERIFY(numbersOf(gutter()).contains(123456));
        const int digits = m_pane->fontMetrics().horizontalAdvance(QStringLiteral("123456"));
        QVERIFY(gutter().width() > digits);
    }

    // The menu item turns the gutter off and on, and the choice is the
    // user's own: kept in tarm.conf of the configuration folder, read by
    // the next start.
    void switchInTheViewMenu()
    {
        testsupport::DataDir dir(true);
        {
            testsupport::Program program;
            MainWindow *window = testsupport::mainWindow();
            QAction *item = lineNumbersItem(window);
            QVERIFY(item);
            QVERIFY(item->isChecked());
            QVERIFY(window->RichEdit1->lineNumbersShown());
            item->trigger();
            QVERIFY(!window->RichEdit1->lineNumbersShown());
        }
        const QString conf = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/tarm/tarm.conf");
        QVERIFY2(QFile::exists(conf), qPrintable(conf));
        QCOMPARE(QSettings(conf, QSettings::IniFormat).value(QStringLiteral("view/lineNumbers")).toBool(), false);
        {
            testsupport::Program program;
            MainWindow *window = testsupport::mainWindow();
            QVERIFY(!lineNumbersItem(window)->isChecked());
            QVERIFY(!window->RichEdit1->lineNumbersShown());
            lineNumbersItem(window)->trigger();
        }
        QCOMPARE(QSettings(conf, QSettings::IniFormat).value(QStringLiteral("view/lineNumbers")).toBool(), true);
    }
};

QTEST_MAIN(TestLineNumbers)
#include "tst_linenumbers.moc"
