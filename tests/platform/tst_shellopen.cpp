// Which program a page or a folder goes to: stand-ins registered in a
// temporary desktop (XDG folders) for text/html, https, http and folders,
// and an x-www-browser, each recording its name and arguments, started by
// the real GIO and the real xdg-open. Each open runs in a process of its
// own, as the program's first Preview does: GIO reads the desktop's files
// once a process and follows later changes only as the system tells it.

#include "platform/errors.h"
#include "platform/shellopen.h"
#include "support/owndesktop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

const char *const kMimeappsFiles[] = {
    "config/tarmtest-mimeapps.list", "config/mimeapps.list", "etc/mimeapps.list",
    "share/applications/mimeapps.list", "system/applications/mimeapps.list",
};

QString noViewer(const QString &path)
{
    return QStringLiteral("Не удалось открыть %1: не найдена программа для просмотра страниц.").arg(path);
}

// The child's side: opens the path, says what went wrong on its output
// ("error: ..." at once, "late: ..." after), and ends once the desktop's
// handler it started has.
int openInThisProcess(const QString &path)
{
    QTextStream out(stdout);
    shellopen::setLateFailureHandler([&](const tarm::Error &error) { out << "late: " << error.text() << '\n'; });
    try {
        shellopen::open(path);
    } catch (const tarm::Error &error) {
        out << "error: " << error.text() << '\n';
    }
    const QDeadlineTimer deadline(20000);
    while (!QCoreApplication::instance()->findChildren<QProcess *>().isEmpty() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return 0;
}

} // namespace

class TestShellOpen : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    QString m_page;     // in a folder whose name a shell would run
    QString m_folder;
    QString m_record;
    QString m_recorder;
    QStringList m_late;
    QString m_dataDirs;
    QString m_tools;   // the system's programs less the web browsers
    QString m_debians;   // an x-www-browser of the test's own
    int m_run = 0;

    QString file(const QString &relative) const { return m_root.filePath(relative); }

    void write(const QString &relative, const QByteArray &bytes, bool executable = false)
    {
        QDir().mkpath(QFileInfo(file(relative)).path());
        QFile out(file(relative));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        if (executable)
            out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void registerStandIn(const char *name, const QByteArray &exec)
    {
        write(QStringLiteral("share/applications/tarm-test-%1.desktop").arg(QLatin1String(name)),
              "[Desktop Entry]\nType=Application\nName=" + QByteArray(name) + "\nExec=" + exec + "\n");
    }

    // What the stand-in that ran last was called with: its name first.
    QStringList recorded() const
    {
        QFile in(m_record);
        if (!in.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(in.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    QString pageUrl() const { return QString::fromLatin1(QUrl::fromLocalFile(m_page).toEncoded()); }

    // A desktop entry's program gets the page as its Exec line asks: GIO
    // hands a local file's path even for "%u", which browsers open alike.
    QStringList recordedFile() const
    {
        QStringList got = recorded();
        if (got.size() == 2 && got[1].startsWith(QLatin1String("file:")))
            got[1] = QUrl(got[1]).toLocalFile();
        return got;
    }

    void choose(const QString &relative, const QByteArray &lines)
    {
        write(relative, "[Default Applications]\n" + lines);
    }

    // Opens the path in a child process: the error it threw, if any; what
    // failed later goes to m_late.
    QString openInChild(const QString &path)
    {
        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QStringLiteral("--open"), path});
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start();
        if (!child.waitForFinished(60000))
            return QStringLiteral("<the child did not end>");
        QString thrown;
        for (const QString &line : QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
            if (line.startsWith(QLatin1String("error: ")))
                thrown = line.sliced(7);
            else if (line.startsWith(QLatin1String("late: ")))
                m_late << line.sliced(6);
        }
        return thrown;
    }

    // Where programs are looked for: the system's, and Debian's browser
    // choice or not.
    void usePath(bool withDebiansBrowser)
    {
        qputenv("PATH", (withDebiansBrowser ? m_debians + u':' + m_tools : m_tools).toUtf8());
    }

private Q_SLOTS:
    // GIO reads the folders of desktop entries once, at its first use: every
    // stand-in is there before.
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_recorder = file(QStringLiteral("bin/recorder"));
        write(QStringLiteral("bin/recorder"),
              "#!/bin/sh\n{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$TARM_RECORD.part\"\n"
              "mv \"$TARM_RECORD.part\" \"$TARM_RECORD\"\n",
              true);
        const QByteArray recorder = m_recorder.toUtf8();
        registerStandIn("html", recorder + " html %f");
        registerStandIn("https", recorder + " https %u");
        registerStandIn("http", recorder + " http %u");
        registerStandIn("folder", recorder + " folder %f");
        registerStandIn("fails", "/bin/false %f");
        registerStandIn("gone", "/nonexistent/browser %u");
        // Installed for https, chosen nowhere: found in a data folder that
        // only the case about it sees.
        write(QStringLiteral("declared/applications/tarm-test-declared.desktop"),
              "[Desktop Entry]\nType=Application\nName=declared\nExec=" + recorder
                  + " declared %u\nMimeType=x-scheme-handler/https;x-scheme-handler/http;\n");
        // As update-desktop-database writes it when a package installs one.
        write(QStringLiteral("declared/applications/mimeinfo.cache"),
              "[MIME Cache]\nx-scheme-handler/https=tarm-test-declared.desktop;\n"
              "x-scheme-handler/http=tarm-test-declared.desktop;\n");
        m_debians = file(QStringLiteral("debian"));
        write(QStringLiteral("debian/x-www-browser"), "#!/bin/sh\nexec " + recorder + " www \"$@\"\n", true);
        // The machine's own x-www-browser (a real browser) stays out of
        // reach, and so do the browsers xdg-open falls back to.
        m_tools = testsupport::programsWithoutBrowsers(file(QStringLiteral("tools")));
        QDir().mkpath(file(QStringLiteral("etc")));
        QDir().mkpath(file(QStringLiteral("system/applications")));

        m_folder = file(QStringLiteral("a b 'q' & $(touch PWNED) `touch PWNED2` Дом"));
        QVERIFY(QDir().mkpath(m_folder));
        m_page = m_folder + QStringLiteral("/page.html");
        // A real page: xdg-open finds the type from the contents.
        QFile page(m_page);
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html>\r\n<body>\r\n</body>\r\n</html>\r\n");
        page.close();

        qputenv("XDG_CONFIG_HOME", file(QStringLiteral("config")).toUtf8());
        qputenv("XDG_CONFIG_DIRS", file(QStringLiteral("etc")).toUtf8());
        qputenv("XDG_DATA_HOME", file(QStringLiteral("share")).toUtf8());
        // The system's MIME database stays in sight, in folders that hold no
        // desktop entries: xdg-mime reads it through mimetype(1) where that
        // is installed, and finds no type without it.
        m_dataDirs = file(QStringLiteral("system")) + u':' + testsupport::mimeDataFolders();
        qputenv("XDG_CURRENT_DESKTOP", "TarmTest");
        // xdg-open consults the desktop's handlers only when it sees a display.
        qputenv("DISPLAY", ":99");
    }

    void init()
    {
        for (const char *name : kMimeappsFiles)
            QFile::remove(file(QLatin1String(name)));
        choose(QStringLiteral("config/mimeapps.list"),
               "text/html=tarm-test-html.desktop\ninode/directory=tarm-test-folder.desktop\n");
        qunsetenv("BROWSER");
        qputenv("XDG_DATA_DIRS", m_dataDirs.toUtf8());
        usePath(false);
        m_record = file(QStringLiteral("record-%1.txt").arg(++m_run));
        qputenv("TARM_RECORD", m_record.toUtf8());
        m_late.clear();
    }

    void cleanup()
    {
        QVERIFY(!QFileInfo::exists(file(QStringLiteral("PWNED"))));
        QVERIFY(!QFileInfo::exists(QStringLiteral("PWNED")));
        QVERIFY(!QFileInfo::exists(QStringLiteral("PWNED2")));
    }

    // The desktop's browser for https (else http) gets the page's address,
    // even where text/html has a handler of its own: the one chosen in a
    // mimeapps.list, else an entry installed for the scheme, else Debian's
    // x-www-browser. With none of them, the handler of text/html gets the
    // path.
    void pageGoesToTheChosenBrowser_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<bool>("debians");
        QTest::addColumn<bool>("declared");
        QTest::addColumn<QString>("started");
        const QString user = QStringLiteral("config/mimeapps.list");
        QTest::newRow("https beats text/html and http")
            << user << QByteArray("x-scheme-handler/http=tarm-test-http.desktop\nx-scheme-handler/https=tarm-test-https.desktop\n")
            << true << true << QStringLiteral("https");
        QTest::newRow("http without https") << user << QByteArray("x-scheme-handler/http=tarm-test-http.desktop\n")
                                            << true << false << QStringLiteral("http");
        QTest::newRow("the first installed of a list")
            << user << QByteArray("x-scheme-handler/https=gone.desktop;tarm-test-gone.desktop;tarm-test-https.desktop;\n")
            << true << true << QStringLiteral("https");
        QTest::newRow("only entries not installed")
            << user << QByteArray("x-scheme-handler/https=tarm-test-gone.desktop\n") << false << false << QStringLiteral("html");
        QTest::newRow("https in a later file beats http in the first")
            << QStringLiteral("system/applications/mimeapps.list") << QByteArray("x-scheme-handler/https=tarm-test-https.desktop\n")
            << true << true << QStringLiteral("https");
        QTest::newRow("a comment chooses nothing")
            << user << QByteArray("#x-scheme-handler/https=tarm-test-https.desktop\n") << false << false << QStringLiteral("html");
        QTest::newRow("nothing chosen") << user << QByteArray() << false << false << QStringLiteral("html");
        QTest::newRow("nothing chosen, an entry installed for https")
            << user << QByteArray() << true << true << QStringLiteral("declared");
        QTest::newRow("nothing chosen, Debian's browser") << user << QByteArray() << true << false << QStringLiteral("www");
        QTest::newRow("only entries not installed, Debian's browser")
            << user << QByteArray("x-scheme-handler/https=tarm-test-gone.desktop\n") << true << false << QStringLiteral("www");
    }
    void pageGoesToTheChosenBrowser()
    {
        QFETCH(QString, list);
        QFETCH(QByteArray, lines);
        QFETCH(bool, debians);
        QFETCH(bool, declared);
        QFETCH(QString, started);
        usePath(debians);
        if (declared)
            qputenv("XDG_DATA_DIRS", (m_dataDirs + u':' + file(QStringLiteral("declared"))).toUtf8());
        if (list == QLatin1String("config/mimeapps.list"))
            lines = "text/html=tarm-test-html.desktop\n" + lines;
        else
            choose(QStringLiteral("config/mimeapps.list"), "x-scheme-handler/http=tarm-test-http.desktop\n"
                                                            "text/html=tarm-test-html.desktop\n");
        choose(list, lines);
        QCOMPARE(openInChild(m_page), QString());
        QTRY_COMPARE_WITH_TIMEOUT(recordedFile(), (QStringList{started, m_page}), 10000);
    }

    // The files in the XDG order: the desktop's own before the common one,
    // the user's before the system's, configuration before data.
    void theFirstFileWins_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("later");
        QTest::newRow("desktop's own file") << QStringLiteral("config/tarmtest-mimeapps.list")
                                            << QStringLiteral("config/mimeapps.list");
        QTest::newRow("user over system") << QStringLiteral("config/mimeapps.list") << QStringLiteral("etc/mimeapps.list");
        QTest::newRow("configuration over data") << QStringLiteral("etc/mimeapps.list")
                                                 << QStringLiteral("share/applications/mimeapps.list");
        QTest::newRow("user's data over system's") << QStringLiteral("share/applications/mimeapps.list")
                                                   << QStringLiteral("system/applications/mimeapps.list");
    }
    void theFirstFileWins()
    {
        QFETCH(QString, first);
        QFETCH(QString, later);
        choose(later, "x-scheme-handler/https=tarm-test-http.desktop\n");
        choose(first, "x-scheme-handler/https=tarm-test-https.desktop\n");
        QCOMPARE(openInChild(m_page), QString());
        QTRY_COMPARE_WITH_TIMEOUT(recordedFile(), (QStringList{QStringLiteral("https"), m_page}), 10000);
    }

    // BROWSER comes first: its commands in order, the address where "%s"
    // stands or else at the end, each run without a shell.
    void browserVariable_data()
    {
        QTest::addColumn<QString>("browser");
        QTest::addColumn<QStringList>("arguments");
        const QString url = QString::fromLatin1(QUrl::fromLocalFile(m_page).toEncoded());
        QTest::newRow("%s") << m_recorder + QStringLiteral(" env --new-tab=%s") << QStringList{QStringLiteral("env"), QStringLiteral("--new-tab=") + url};
        QTest::newRow("at the end") << m_recorder + QStringLiteral(" \"two words\"") << QStringList{QStringLiteral("two words"), url};
        QTest::newRow("the first that starts")
            << QStringLiteral("/nonexistent/browser %s:") + m_recorder + QStringLiteral(" second")
            << QStringList{QStringLiteral("second"), url};
    }
    void browserVariable()
    {
        QFETCH(QString, browser);
        QFETCH(QStringList, arguments);
        choose(QStringLiteral("config/mimeapps.list"), "x-scheme-handler/https=tarm-test-https.desktop\n");
        qputenv("BROWSER", browser.toUtf8());
        QCOMPARE(openInChild(m_page), QString());
        QTRY_COMPARE_WITH_TIMEOUT(recorded(), arguments, 10000);
    }

    // A folder goes to its own handler, browser or not.
    void folderGoesToItsHandler()
    {
        choose(QStringLiteral("config/mimeapps.list"), "x-scheme-handler/https=tarm-test-https.desktop\n"
                                                        "inode/directory=tarm-test-folder.desktop\n");
        qputenv("BROWSER", m_recorder.toUtf8());
        QCOMPARE(openInChild(m_folder + u'/'), QString());
        QTRY_COMPARE_WITH_TIMEOUT(recorded(), (QStringList{QStringLiteral("folder"), m_folder + u'/'}), 10000);
    }

    void nothingToStart()
    {
        // No browser chosen, no xdg-open.
        qputenv("PATH", file(QStringLiteral("etc")).toUtf8());
        QCOMPARE(openInChild(m_page), noViewer(m_page));
        usePath(true);
        // A BROWSER that names nothing that starts.
        qputenv("BROWSER", "/nonexistent/browser:/nonexistent/other %s");
        QCOMPARE(openInChild(m_page), noViewer(m_page));
        QVERIFY(m_late.isEmpty());
    }

    // The default handler ends with an error after open() has returned:
    // the error goes to the handler of late failures, once.
    void handlerFailsLater()
    {
        choose(QStringLiteral("config/mimeapps.list"), "text/html=tarm-test-fails.desktop\n");
        QCOMPARE(openInChild(m_page), QString());
        QCOMPARE(m_late, QStringList{noViewer(m_page)});
    }

    // A page that is not there is no missing program: nothing is reported,
    // as Help reports nothing of a help page the user deleted.
    void missingPageReportsNothing()
    {
        const QString missing = m_folder + QStringLiteral("/missing.html");
        QCOMPARE(openInChild(missing), QString());
        QVERIFY(m_late.isEmpty());
        QVERIFY(recorded().isEmpty());
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--open") == 0)
        return openInThisProcess(QCoreApplication::arguments().at(2));
    TestShellOpen test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_shellopen.moc"
