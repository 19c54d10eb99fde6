// "Проверить страницу" on a bare pane: Tidy's messages for broken pages
// with their places, the caret put there, long lines in pieces, the
// helper's crash and cancel, and the list's limits.

#include "pagecheck/checklist.h"
#include "pagecheck/checkrun.h"
#include "pagecheck/messagetexts.h"
#include "support/joinedpage.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QtTest>

#ifndef Q_OS_WIN
#include <csignal>
#endif

using namespace testsupport;

class TestCheckList : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;
    QPlainTextEdit *m_pane = nullptr;
    CheckList *m_list = nullptr;

    // Checks the pane's page and waits for the outcome.
    bool checked()
    {
        QSignalSpy finished(m_list, &CheckList::finished);
        m_list->check();
        return finished.wait(60000);
    }
    // The caret as (block, column in the block).
    QPoint caret() const
    {
        const QTextCursor cursor = m_pane->textCursor();
        return QPoint(cursor.positionInBlock(), cursor.blockNumber());
    }

private Q_SLOTS:
    void init()
    {
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        m_pane = new QPlainTextEdit(m_window.get());
        m_list = new CheckList(m_pane, CheckRun::installedHelper(), m_window.get());
        layout->addWidget(m_pane);
        layout->addWidget(m_list);
        m_window->addActions(m_list->windowActions());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() { m_window.reset(); }

    // page: the pane's text, "|" standing where the caret goes (taken out);
    // line and column: the message's place as listed.
    void brokenPages_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("message");
        const QString head = QStringLiteral("<!DOCTYPE html>\n<html><head><title>t</title></head>\n<body>\n");
        QTest::newRow("unclosed element")
            << head + QStringLiteral("<p>ё|<div>текст\n</body></html>\n")
            << QStringLiteral("Строка 4, столбец 5: нет закрывающего тега </div>");
        QTest::newRow("misnested tags")
            << head + QStringLiteral("<p><b>|<i>x</b></i></p>\n</body></html>\n")
            << QStringLiteral("Строка 4, столбец 7: неожиданный b заменён на </b>");
        QTest::newRow("bad entity")
            << head + QStringLiteral("<p>Цена |&rub; 5</p>\n</body></html>\n")
            << QStringLiteral("Строка 4, столбец 9: неизвестная ссылка на символ или неэкранированный «&»: «&rub»");
        QTest::newRow("duplicate id")
            << head + QStringLiteral("<p id=\"a\">1</p>\n\t|<p id=\"a\">2</p>\n</body></html>\n")
            << QStringLiteral("Строка 5, столбец 2: <p>: идентификатор «a» уже встречался");
        // The whole page is read: a NUL ends no string here.
        QTest::newRow("after a NUL")
            << head + QStringLiteral("<p>a") + QChar(0) + QStringLiteral("b</p>\n|<img src=\"a.png\">\n</body></html>\n")
            << QStringLiteral("Строка 5, столбец 1: у <img> нет атрибута «alt»");
        QTest::newRow("image without alt")
            << head + QStringLiteral("<p>😀 |<img src=\"a.png\"></p>\n</body></html>\n")
            << QStringLiteral("Строка 4, столбец 6: у <img> нет атрибута «alt»");
    }
    void brokenPages()
    {
        QFETCH(QString, page);
        QFETCH(QString, message);
        const qsizetype caretAt = page.indexOf(u'|');
        m_pane->setPlainText(QString(page).remove(caretAt, 1));
        m_pane->document()->setModified(false);
        QCOMPARE(m_pane->document()->toPlainText().contains(QChar(0)), page.contains(QChar(0)));
        QVERIFY(checked());
        const QStringList lines = m_list->lines();
        const auto found = std::find(lines.begin(), lines.end(), message);
        QVERIFY2(found != lines.end(), qPrintable(lines.join(u'\n')));
        // Enter on it puts the caret there and the focus in the pane.
        m_list->list()->setCurrentRow(int(found - lines.begin()));
        m_list->list()->setFocus();
        QTest::keyClick(m_list->list(), Qt::Key_Return);
        QCOMPARE(m_pane->textCursor().position(), int(caretAt));
        QVERIFY(m_pane->hasFocus());
        // Only read: no edit, no undo step.
        QVERIFY(!m_pane->document()->isModified());
        QVERIFY(!m_pane->document()->isUndoAvailable());
    }

    // The page edited while the text of a check is still being encoded:
    // Shift+F5 again checks the newest text, once; without it, the check
    // is of the page as it was at Shift+F5.
    void editedWhileEncoding_data()
    {
        QTest::addColumn<bool>("checkAgain");
        QTest::newRow("checked again") << true;
        QTest::newRow("not checked again") << false;
    }
    void editedWhileEncoding()
    {
        QFETCH(bool, checkAgain);
        const QString head = QStringLiteral("<!DOCTYPE html>\n<html><head><title>t</title></head>\n<body>\n");
        const QString first = QStringLiteral("Строка 4, столбец 4: у <img> нет атрибута «alt»");
        const QString newest = QStringLiteral("Строка 5, столбец 1: <p>: идентификатор «a» уже встречался");
        m_pane->setPlainText(head + QStringLiteral("<p><img src=\"a.png\"></p>\n</body></html>\n"));
        QSignalSpy finished(m_list, &CheckList::finished);
        m_list->check();
        QVERIFY(m_list->isRunning());
        m_pane->setPlainText(head + QStringLiteral("<p id=\"a\">1</p>\n<p id=\"a\">2</p>\n</body></html>\n"));
        if (checkAgain)
            m_list->check();
        QVERIFY(finished.wait(60000));
        const QStringList lines = m_list->lines();
        QVERIFY2(lines.contains(checkAgain ? newest : first), qPrintable(lines.join(u'\n')));
        QVERIFY2(!lines.contains(checkAgain ? first : newest), qPrintable(lines.join(u'\n')));
        QVERIFY(!m_list->isRunning());
        QCOMPARE(finished.size(), 1);
    }

    // A line held in pieces: the column counts across them.
    void columnAcrossJoins()
    {
        const QString line = QString(5000, u'a') + QStringLiteral("<img src=x>");
        setJoinedText(*m_pane->document(),
                      QStringLiteral("<!DOCTYPE html>\n<title>t</title>\n") + joinedEvery(line, 4096) + u'\n');
        QVERIFY(m_pane->document()->blockCount() >= 4);
        QVERIFY(checked());
        const QString message = QStringLiteral("Строка 3, столбец 5001: у <img> нет атрибута «alt»");
        const int row = int(m_list->lines().indexOf(message));
        QVERIFY2(row >= 0, qPrintable(m_list->lines().join(u'\n')));
        m_list->list()->setCurrentRow(row);
        QTest::keyClick(m_list->list(), Qt::Key_Enter);
        QCOMPARE(caret(), QPoint(5000 - 4096, 3));
    }

    void noErrors()
    {
        m_pane->setPlainText(QStringLiteral("<!DOCTYPE html>\n<html lang=\"ru\"><head><title>Стр</title></head>\n"
                                            "<body><my-widget>x</my-widget><p>ок</p></body></html>\n"));
        QVERIFY(checked());
        QCOMPARE(m_list->lines(), QStringList{CheckList::noErrorsText()});
    }

    // F4 and Shift+F4 step through the messages wherever the focus is;
    // Escape in the list closes it.
    void stepsAndEscape()
    {
        m_pane->setPlainText(QStringLiteral("<!DOCTYPE html>\n<title>t</title><body>\n<img src=a>\n<img src=b>\n</body>\n"));
        QVERIFY(checked());
        QCOMPARE(m_list->lines().size(), 2);
        m_pane->setFocus();
        QTest::keyClick(m_pane, Qt::Key_F4);
        QCOMPARE(caret(), QPoint(0, 2));
        QTest::keyClick(m_pane, Qt::Key_F4);
        QCOMPARE(caret(), QPoint(0, 3));
        QTest::keyClick(m_pane, Qt::Key_F4, Qt::ShiftModifier);
        QCOMPARE(caret(), QPoint(0, 2));
        m_list->list()->setFocus();
        QTest::keyClick(m_list->list(), Qt::Key_Escape);
        QVERIFY(!m_list->isVisible());
        QVERIFY(m_pane->hasFocus());
        // Hidden, the keys do nothing.
        QTest::keyClick(m_pane, Qt::Key_F4);
        QCOMPARE(caret(), QPoint(0, 2));
    }

    // A thousand at most, then how many more.
    void atMostAThousand()
    {
        QString page = QStringLiteral("<!DOCTYPE html>\n<title>t</title><body>\n");
        for (int i = 0; i < 1200; ++i)
            page += QStringLiteral("<img src=a>\n");
        m_pane->setPlainText(page);
        QVERIFY(checked());
        const QStringList lines = m_list->lines();
        QCOMPARE(lines.size(), CheckRun::kKept + 1);
        QCOMPARE(lines.last(), QStringLiteral("и ещё 200"));
        QCOMPARE(lines[999], QStringLiteral("Строка 1002, столбец 1: у <img> нет атрибута «alt»"));
    }

    // Tidy overflows its stack on a page this deeply nested: the program
    // goes on and says the check ended early.
    void helperCrash()
    {
        m_pane->setPlainText(QStringLiteral("<!DOCTYPE html><title>t</title>") + QStringLiteral("<div>\n").repeated(300000));
        QVERIFY(checked());
        QVERIFY2(m_list->lines().last().startsWith(QStringLiteral("Программа проверки завершилась с ошибкой")),
                 qPrintable(m_list->lines().join(u'\n')));
        // A check after it works.
        m_pane->setPlainText(QStringLiteral("<img src=a>"));
        QVERIFY(checked());
        QVERIFY(m_list->lines().join(u'\n').contains(QStringLiteral("нет атрибута «alt»")));
    }

    // Tidy takes many seconds on this one: closing the list, or a new
    // check, kills the process at once.
    void cancel()
    {
        m_pane->setPlainText(QStringLiteral("<!DOCTYPE html><title>t</title>") + QStringLiteral("<div>\n").repeated(100000));
        m_list->check();
        QVERIFY(m_list->isRunning());
        m_list->dismiss();
        QVERIFY(!m_list->isRunning());
        QVERIFY(!m_list->isVisible());
        m_list->check();
        QVERIFY(m_list->isRunning());
        m_pane->setPlainText(QStringLiteral("<img src=a>"));
        QVERIFY(checked());
        QVERIFY(m_list->lines().join(u'\n').contains(QStringLiteral("нет атрибута «alt»")));
    }

    void russianTexts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("text");
        QTest::newRow("known") << "MISSING_ATTRIBUTE" << QStringList{"<img>", "alt"} << "у <img> нет атрибута «alt»";
        QTest::newRow("other arguments: English") << "MISSING_ATTRIBUTE" << QStringList{"<img>"} << "english";
        QTest::newRow("unknown key: English") << "SOMETHING_NEW" << QStringList{} << "english";
        QTest::newRow("no arguments") << "MISSING_DOCTYPE" << QStringList{} << "нет объявления <!DOCTYPE>";
    }
    void russianTexts()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, arguments);
        QFETCH(QString, text);
        QCOMPARE(messagetexts::text(key, arguments, QStringLiteral("english")), text);
    }
};

QTEST_MAIN(TestCheckList)
#include "tst_checklist.moc"
