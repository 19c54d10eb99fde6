// The New command: the page skeleton built from _mds.conf.

#include "app/mainwindow.h"
#include "editor/editorpane.h"
#include "platform/cp1251.h"
#include "support/testsupport.h"

#include <QtTest>

using namespace testsupport;

namespace {

// Fixture bytes: the Windows-1251 form of UTF-8 source text.
QByteArray cp(const char *utf8)
{
    // Needed only for rows with Cyrillic text; plain ASCII has the same bytes in both encodings
    // and is written directly.
    return cp1251::encode(QString::fromUtf8(utf8));
}

// The empty strings become blank lines once the list is joined, and they are compared too.
const QStringList kTail = {QStringLiteral("</head>"), QString(), QString(),
                           QStringLiteral("<body bgcolor=\"#FFFFFF\" text=\"#000000\">"), QString(),
                           QStringLiteral("<!--Поместите ваш код здесь -->"), QString(),
                           QStringLiteral("</body>"), QStringLiteral("</html>")};
// Expected in every page whatever the flags say, after the free comment and before the stylesheet
// link.
const QString kMeta = QStringLiteral("<META content=\"text/html; charset=windows-1251\" http-equiv=Content-Type>");

// Builds the whole expected text from only the lines that vary. Two head lines give 3 + 2 + 9 = 14
// lines, each ended by a line feed, the last one included.
QString page(const QStringList &head)
{
    QStringList lines = {QStringLiteral("<html>"), QStringLiteral("<head>"),
                         QStringLiteral("<title>Untitled Document</title>")};
    lines << head << kTail;
    return lines.join(u'\n') + u'\n';
}

} // namespace

// The page is built when the program starts and again on New, so a test puts the settings in place
// before either and then compares the editor's text.
class TestNewPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startUpPage_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("expected");

        // Empty bytes mean that no file is written, so the signature consists of defaults alone.
        QTest::newRow("no settings file") << QByteArray()
            << page({QStringLiteral("<!-- Copyright (c) Тарм | ТАРМ | @ | Сделанно с помощью Тарма-->"), kMeta});

        // Pins the order of the optional lines: description, keywords, author, free comment, then
        // the fixed META line and the stylesheet. The order of keys in the file differs and has no
        // effect.
        QTest::newRow("every flag on") << cp(
            "[main]\r\ncheck1=1\r\ncheck2=1\r\ncheck3=1\r\ncheck4=1\r\ncheck5=1\r\n"
            "Description=Пример страницы\r\nKeyWords=html, пример\r\nAuthor=Пользователь\r\n"
            "Other=Версия 1\r\nname=Пользователь\r\nini=П\r\nCSS=style.css\r\n"
            "email=@\r\nnone=Сделанно с помощью Тарма\r\n")
            << page({QStringLiteral("<!-- Copyright (c) Пользователь | П | @ | Сделанно с помощью Тарма-->"),
                     QStringLiteral("<meta name=\"Description\" content=\"Пример страницы\">"),
                     QStringLiteral("<meta name=\"KeyWords\" content=\"html, пример\">"),
                     QStringLiteral("<meta name=\"Author\" content=\"Пользователь\">"),
                     QStringLiteral("<!-- Версия 1-->"), kMeta,
                     QStringLiteral("<LINK href=\"style.css\" rel=stylesheet type=text/css>")});

        // A default replaces a missing key, not an empty one: the name stays blank while the other
        // three parts keep their defaults.
        QTest::newRow("empty name is not the default") << QByteArray("[main]\r\nname=\r\n")
            << page({QStringLiteral("<!-- Copyright (c)  | ТАРМ | @ | Сделанно с помощью Тарма-->"), kMeta});
        QTest::newRow("all four signature parts empty") << QByteArray("[main]\r\nname=\r\nini=\r\nemail=\r\nnone=\r\n")
            << page({QStringLiteral("<!-- Copyright (c)  |  |  | -->"), kMeta});

        const QString sign = QStringLiteral("<!-- Copyright (c) Тарм | ТАРМ | @ | Сделанно с помощью Тарма-->");
        const QString desc = QStringLiteral("<meta name=\"Description\" content=\"d\">");
        // The flag is on only if its value reads as the number 1. Description is set in each row,
        // so a missing line is due to the flag alone; a trailing space already spoils the number.
        for (const char *value : {"0", "2", "-1", "yes", "", "1 "})
            QTest::newRow(qPrintable(QStringLiteral("flag %1 leaves the line out").arg(QLatin1String(value))))
                << QByteArray("[main]\r\nDescription=d\r\ncheck1=") + value + "\r\n" << page({sign, kMeta});
        // Leading zeros, a plus sign, a leading space and both hexadecimal prefixes still read as
        // 1.
        for (const char *value : {"1", "01", "0x1", "$1", "+1", " 1"})
            QTest::newRow(qPrintable(QStringLiteral("flag %1 writes the line").arg(QLatin1String(value))))
                << QByteArray("[main]\r\nDescription=d\r\ncheck1=") + value + "\r\n" << page({sign, desc, kMeta});

        // The same rule for the stylesheet: without the key the link names link.css, with an empty
        // key it stays empty.
        QTest::newRow("css on, no key") << QByteArray("[main]\r\ncheck5=1\r\n")
            << page({sign, kMeta, QStringLiteral("<LINK href=\"link.css\" rel=stylesheet type=text/css>")});
        QTest::newRow("css on, empty key") << QByteArray("[main]\r\ncheck5=1\r\nCSS=\r\n")
            << page({sign, kMeta, QStringLiteral("<LINK href=\"\" rel=stylesheet type=text/css>")});
        QTest::newRow("free comment empty") << QByteArray("[main]\r\ncheck4=1\r\n")
            << page({sign, QStringLiteral("<!-- -->"), kMeta});
        // Nothing is escaped: quotes, angle brackets and even a comment end reach the page as
        // typed.
        QTest::newRow("values copied unchanged")
            << QByteArray("[main]\r\ncheck1=1\r\nDescription=say \"hi\" <&>\r\ncheck4=1\r\nOther=a-->b\r\n")
            << page({sign, QStringLiteral("<meta name=\"Description\" content=\"say \"hi\" <&>\">"),
                     QStringLiteral("<!-- a-->b-->"), kMeta});
        // A set flag writes its line even without a text, with empty content.
        QTest::newRow("flag on, text missing") << QByteArray("[main]\r\ncheck3=1\r\n")
            << page({sign, QStringLiteral("<meta name=\"Author\" content=\"\">"), kMeta});
    }
    void startUpPage()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, expected);
        DataDir dir;
        if (!settings.isEmpty())
            dir.write(QStringLiteral("_mds.conf"), settings);
        // Created after the file is written, because the page is built during start-up; as the
        // later local it is also destroyed before the directory.
        Program forms;
        QCOMPARE(mainWindow()->RichEdit1->toPlainText(), expected);
        QCOMPARE(mainWindow()->panelText(1), QString());
        // characterCount() includes the final paragraph separator, so one less is the last caret
        // position: the caret stands at the end of the text.
        QCOMPARE(mainWindow()->RichEdit1->textCursor().position(), mainWindow()->RichEdit1->document()->characterCount() - 1);
        QVERIFY(!mainWindow()->RichEdit1->document()->isModified());
        // The bytes are compared, so rewriting the file in another form would fail as well.
        if (!settings.isEmpty())
            QCOMPARE(dir.read(QStringLiteral("_mds.conf")), settings);   // only read
        else
            QVERIFY(!dir.exists(QStringLiteral("_mds.conf")));
    }

    void newReadsTheSettingsAgainFromTheCurrentDirectory()
    {
        DataDir first;
        Program forms;
        OpenRecorder opened;
        // Makes the text modified; the question about saving that is answered below depends on it.
        QTest::keyClicks(mainWindow()->RichEdit1, QStringLiteral("typed"));
        QCOMPARE(mainWindow()->panelText(1), QStringLiteral("Изменен"));

        // Becomes the current directory while the program is running, with another name in its
        // settings.
        DataDir second;
        second.write(QStringLiteral("_mds.conf"), cp("[main]\r\nname=Второй\r\n"));
        {
            ModalScript answers;
            // Queued before the action is triggered, because the question comes up within
            // trigger(), before the next line runs.
            answers.then(pressButton(QStringLiteral("Не сохранять")));
            mainWindow()->control<QAction>("N2")->trigger();
            // Zero answers left proves that the question was really asked.
            QCOMPARE(answers.pending(), 0);
        }
        QVERIFY(mainWindow()->RichEdit1->toPlainText().contains(
            QStringLiteral("<!-- Copyright (c) Второй | ТАРМ | @ | Сделанно с помощью Тарма-->")));
        QVERIFY(!mainWindow()->RichEdit1->toPlainText().contains(QStringLiteral("typed")));
        QCOMPARE(mainWindow()->panelText(1), QString());
        // Help now points into the new directory.
        mainWindow()->control<QAction>("N64")->trigger();
        // Exactly one path, and from the second directory: the program doesn't hold on to the one
        // it started in.
        QCOMPARE(opened.paths(), QStringList{second.path() + QStringLiteral("/help/index.html")});
    }
};

QTEST_MAIN(TestNewPage)
#include "tst_newpage.moc"
