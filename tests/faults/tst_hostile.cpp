// Hostile input: binary files, huge files, very long lines, odd line ends,
// damaged settings files, and a data directory whose name looks like a
// shell command. Nothing crashes, and whatever is written back is sound.

#include "actions/scriptactionsdialog.h"
#include "app/mainwindow.h"
#include "editor/editorpane.h"
#include "editor/pagetext/pagetext.h"
#include "metadata/metadatadialog.h"
#include "platform/inifile.h"
#include "stylesheet/stylesheetdialog.h"
#include "support/testsupport.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QtTest>

#include <memory>

using namespace testsupport;

// Runs the whole program against damaged or oversized input and checks what ends up on disk. Most
// tests build a data directory, start the program in it, open a file through the Open command,
// save the page as out.html and compare bytes. The directory has to exist before the program
// starts and must outlive it, so the two are made in that order and dropped in reverse. The
// settings test fills the directory before the start, and the test of odd directory names keeps
// its own directory and program in local scopes.
class TestHostile : public QObject {
    Q_OBJECT

    std::unique_ptr<DataDir> m_dir;
    // Declared after m_dir, so that member destruction also takes the program down before its
    // directory.
    std::unique_ptr<Program> m_forms;
    // Borrowed from mainWindow() and fetched anew after each Program is made; never deleted here.
    MainWindow *w = nullptr;

    void start(bool shipped = true)
    {
        m_dir = std::make_unique<DataDir>(shipped);
        m_forms = std::make_unique<Program>();
        w = mainWindow();
        QVERIFY(showMainWindow());
    }

    // Opens path through the Open command and saves it under out.
    QByteArray openAndSave(const QString &path, qint64 *openMs = nullptr)
    {
        // Both answers are queued before anything is triggered: the first goes to the Open dialog,
        // the second to the save dialog. The script has to live until both have been shown.
        ModalScript answers;
        answers.then(chooseFile(path)).then(chooseFile(m_dir->file(QStringLiteral("out.html"))));
        QElapsedTimer timer;
        timer.start();
        w->control<QAction>("Action1")->trigger();
        // Opening may go on after trigger() returns, so the time is taken only once it has ended.
        // On failure the empty result makes the caller's comparison fail, and openMs is left as it
        // was.
        if (!testsupport::waitForOpen())
            return {};
        if (openMs)
            *openMs = timer.elapsed();
        w->control<QAction>("savepage")->trigger();
        return m_dir->read(QStringLiteral("out.html"));
    }

private Q_SLOTS:
    // Qt Test calls this after each test, failed ones too. Where a test keeps its own directory
    // and program, both pointers are null and the resets do nothing.
    void cleanup()
    {
        m_forms.reset();
        m_dir.reset();
    }

    void binaryFile()
    {
        start(false);
        QByteArray bytes(1 << 20, Qt::Uninitialized);
        // A fixed seed gives the same bytes in every run, so a failure can be repeated.
        QRandomGenerator gen(7);
        for (char &c : bytes)
            c = char(gen.bounded(256));
        m_dir->write(QStringLiteral("bin.dat"), bytes);
        const QByteArray saved = openAndSave(m_dir->file(QStringLiteral("bin.dat")));
        // Every byte but NUL comes back, line ends as the first one is, the
        // last line as it was.
        const qsizetype first = std::min(bytes.indexOf('\r') < 0 ? bytes.size() : bytes.indexOf('\r'),
                                         bytes.indexOf('\n') < 0 ? bytes.size() : bytes.indexOf('\n'));
        // The first break decides for the whole file. In "a\r\nb\rc" the first break is at 1 and a
        // line feed follows at 2, so the style is CR LF and the lone CR later on is expected back
        // as CR LF too.
        const QByteArray style = bytes[first] == '\n' ? "\n" : bytes[first + 1] == '\n' ? "\r\n" : "\r";
        QByteArray expected = bytes;
        // Pairs go first: were single CRs replaced before them, each CR LF would turn into two
        // line breaks.
        expected.replace("\r\n", "\n").replace('\r', '\n');
        const bool ended = expected.endsWith('\n');
        if (ended)
            expected.chop(1);
        expected.replace('\n', style);
        if (ended)
            expected += style;
        // NULs are taken out of both sides, so it does not matter whether the program keeps or
        // drops them. This comes after the line ends are settled: CR, NUL, LF counts as two
        // breaks, not as one pair.
        QByteArray savedNoNul = saved;
        expected.replace('\0', "");
        savedNoNul.replace('\0', "");
        // Sizes first, so that a lost or added byte is reported as two numbers.
        QCOMPARE(savedNoNul.size(), expected.size());
        QVERIFY(savedNoNul == expected);
    }

    void hugeFile()
    {
        start(false);
        QByteArray bytes;
        QByteArray encodedLine;
        // Encodes Windows-1251 by hand, apart from the program's own encoder. It holds for ASCII
        // and for U+0410 to U+044F only: "С" is U+0421, which gives 0x11 + 0xC0 = 0xD1. A letter
        // such as "ё" in the sample would come out wrong.
        for (const QChar c : QStringLiteral("<p>Строка с кириллицей и ascii 0123456789</p>"))
            encodedLine += c.unicode() < 0x80 ? char(c.unicode()) : char(c.unicode() - 0x410 + 0xC0);
        encodedLine += "\r\n";
        // The loop adds whole lines and may pass 100 MB by less than one line, hence the extra
        // room.
        bytes.reserve(100 * 1024 * 1024 + encodedLine.size());
        while (bytes.size() < 100 * 1024 * 1024)
            bytes += encodedLine;
        m_dir->write(QStringLiteral("big.html"), bytes);
        qint64 ms = 0;
        const QByteArray saved = openAndSave(m_dir->file(QStringLiteral("big.html")), &ms);
        qInfo("opening 100 MB took %lld ms", ms);
        QVERIFY(saved == bytes);
        // A document of this size must still take a key at its very end and be shown as modified.
        QTest::keyClick(w->RichEdit1, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(w->RichEdit1, Qt::Key_A);
        QCOMPARE(w->panelText(1), QStringLiteral("Изменен"));
    }

    void veryLongLine()
    {
        start(false);
        // 2097159 bytes with no line end at all; the save must not add one.
        const QByteArray bytes = "<p>" + QByteArray(2 * 1024 * 1024, 'x') + "</p>";
        m_dir->write(QStringLiteral("long.html"), bytes);
        qint64 ms = 0;
        const QByteArray saved = openAndSave(m_dir->file(QStringLiteral("long.html")), &ms);
        qInfo("opening a 2 MB line took %lld ms", ms);
        QCOMPARE(saved, bytes);
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(w->RichEdit1, Qt::Key_B);
        qInfo("a key in the 2 MB line took %lld ms", timer.elapsed());
        QTextDocument *doc = w->RichEdit1->document();
        // characterCount() includes the final block's separator, so one less is the end of the
        // text. The size expected is 2097160, the file plus the typed "b": borders between pieces
        // must not count as characters.
        QCOMPARE(pagetext::textBetween(*doc, 0, doc->characterCount() - 1).size(), bytes.size() + 1);
        // Such a line is held in pieces, whose blocks stay short.
        QVERIFY(doc->blockCount() > 1);
        // A block's length() includes its separator, hence the one on top of the piece limit.
        QVERIFY(doc->lastBlock().length() <= pagetext::kLongestPiece + 1);
        ModalScript answers;
        // The typed "b" left the page modified, so the New command asks before dropping it.
        answers.then(pressButton(QStringLiteral("Не сохранять")));
        w->control<QAction>("Action2")->trigger();
        // New's page in place of the long line (a page of its own: the
        // long one goes on another thread).
        doc = w->RichEdit1->document();
        QVERIFY(!w->RichEdit1->toPlainText().contains(QStringLiteral("xxxxxxxx")));
        QVERIFY(!doc->isModified());
        // A pasted long line goes in in pieces too.
        const QString pasted(4 * pagetext::kLongestPiece, u'z');
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(w->RichEdit1, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(w->RichEdit1, Qt::Key_V, Qt::ControlModifier);
        // The pointer is fetched again after the paste rather than trusting the one taken before
        // it.
        doc = w->RichEdit1->document();
        QVERIFY(pagetext::textBetween(*doc, 0, doc->characterCount() - 1).endsWith(pasted));
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
            QVERIFY(block.length() <= pagetext::kLongestPiece + 1);
    }

    void onlyCarriageReturns()
    {
        start(false);
        m_dir->write(QStringLiteral("cr.html"), "<html>\r<body>\r\rx\r</html>");
        // Saved with its own line ends, the last line as it was.
        QCOMPARE(openAndSave(m_dir->file(QStringLiteral("cr.html"))), QByteArray("<html>\r<body>\r\rx\r</html>"));
        // "<html>", "<body>", an empty line, "x" and "</html>": two CRs in a row make an empty
        // line, not one break.
        QCOMPARE(w->RichEdit1->document()->blockCount(), 5);
    }

    void damagedSettingsFiles()
    {
        // start() is not used here, because the damaged files must be in place before the program
        // reads its settings.
        m_dir = std::make_unique<DataDir>(true);
        static const char raw[] =
            "\x00\x01\xFF garbage line\r\n=novalue\r\n[MAIN]\r\n30=0\r\n30=1\r\nname=First\r\n"
            "[main]\r\n31=0\r\nname=Second\r\n[ broken\r\n;33=0\r\nno equals sign\r\nnone=x";
        // The length is given because the data begins with a NUL, at which a C string would end.
        // The one taken off is the literal's own terminator.
        const QByteArray garbage(raw, sizeof raw - 1);
        m_dir->write(QStringLiteral("_opt.conf"), garbage);
        m_dir->write(QStringLiteral("_mds.conf"), garbage);
        m_forms = std::make_unique<Program>();
        w = mainWindow();
        // The first "main" section and its first key win, whatever the case.
        QVERIFY(!w->control<QAction>("N30")->isChecked());
        // 31=0 stands only in the second section, so it is not seen and the action keeps its
        // checked default.
        QVERIFY(w->control<QAction>("N31")->isChecked());
        QVERIFY(w->RichEdit1->toPlainText().contains(QStringLiteral("Copyright (c) First | ТАРМ")));
        // Written back well-formed, nothing else lost.
        mainWindow()->metadataDialog()->writeSettings();
        w->close();
        for (const char *file : {"_opt.conf", "_mds.conf"}) {
            const QByteArray bytes = m_dir->read(QLatin1String(file));
            // The first 40 bytes run up to and including the first "30=0", so the garbage ahead of
            // the section and the spelling [MAIN] must survive.
            QVERIFY(bytes.startsWith(QByteArray(raw, 40)));
            // The input ends in "none=x" without a line end, so the write has to supply one.
            QVERIFY(bytes.endsWith("\r\n"));
            QVERIFY(bytes.contains("\r\n[main]\r\n31=0\r\nname=Second\r\n[ broken\r\n;33=0\r\n"));
        }
        const IniFile opt(m_dir->file(QStringLiteral("_opt.conf")));
        QCOMPARE(opt.readString(QStringLiteral("main"), QStringLiteral("30"), QString()), QStringLiteral("0"));
        // The new value went into the first section, while the check above found 31=0 still in the
        // second.
        QCOMPARE(opt.readString(QStringLiteral("main"), QStringLiteral("31"), QString()), QStringLiteral("1"));
        QCOMPARE(opt.readString(QStringLiteral("main"), QStringLiteral("num"), QString()), QStringLiteral("0"));
        const IniFile mds(m_dir->file(QStringLiteral("_mds.conf")));
        QCOMPARE(mds.readString(QStringLiteral("main"), QStringLiteral("name"), QString()), QStringLiteral("First"));
        QCOMPARE(mds.readString(QStringLiteral("main"), QStringLiteral("CSS"), QString()), QStringLiteral("link.css"));
    }

    // Every command with a data directory whose name holds blanks, quotes,
    // a command substitution, backquotes and Cyrillic letters.
    void hostileDataDirectory()
    {
        DataDir outer;
        // If a shell ever expanded this name, the two touch commands would leave files behind,
        // which the end of the test looks for.
        const QString name = QStringLiteral("a b 'q' \"d\" $(touch PWNED) `touch PWNED2` Дом");
        QVERIFY(QDir(outer.path()).mkdir(name));
        const QString data = outer.file(name);
        QDir::setCurrent(data);
        {
            DataDir shipped(true);   // a copy of the data folder, moved into place
            for (const QFileInfo &entry : QDir(shipped.path()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
                QVERIFY(QFile::rename(entry.filePath(), data + u'/' + entry.fileName()));
        }
        // Set again once the temporary copy is gone, so that the program starts in the oddly named
        // directory.
        QVERIFY(QDir::setCurrent(data));
        OpenRecorder opened;
        {
            Program forms;
            w = mainWindow();
            w->show();
            ModalScript answers;
            // The only answer queued. The count of shown dialogs below proves that no later
            // command, New and closing included, asked anything.
            answers.then(chooseFile(data + QStringLiteral("/page.html")));
            w->control<QAction>("savepage")->trigger();
            w->control<QAction>("Action4")->trigger();
            w->control<QAction>("N64")->trigger();
            mainWindow()->metadataDialog()->writeSettings();
            mainWindow()->styleSheetDialog()->showDemonstration();
            mainWindow()->scriptActionsDialog()->openSamplePage();
            w->control<QAction>("Action2")->trigger();
            w->close();
            QCOMPARE(answers.shown().size(), 1);
        }
        for (const char *file : {"page.html", "_tmf/temp.html", "_mds.conf", "_tmf/tcssf.css", "_opt.conf"})
            QVERIFY2(QFileInfo::exists(data + u'/' + QLatin1String(file)), file);
        // The list is in the order of the commands above, and each path must arrive whole, without
        // quoting or escaping.
        QCOMPARE(opened.paths(),
                 (QStringList{data + QStringLiteral("/_tmf/temp.html"), data + QStringLiteral("/help/index.html"),
                              data + QStringLiteral("/_tmf/tcss.html"), data + QStringLiteral("/actions/Samples/")}));
        // A touch would write into the working directory of whoever ran it, so each likely place
        // is searched.
        for (const QString &where : {outer.path(), data, QDir::currentPath()}) {
            QVERIFY(!QFileInfo::exists(where + QStringLiteral("/PWNED")));
            QVERIFY(!QFileInfo::exists(where + QStringLiteral("/PWNED2")));
        }
    }
};

// Makes the QApplication that the widgets need and runs the private slots as tests.
QTEST_MAIN(TestHostile)
#include "tst_hostile.moc"
