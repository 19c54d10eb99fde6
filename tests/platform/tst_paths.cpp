// The data directory's paths, and handing a file to the desktop's handler.

#include "platform/datapaths.h"
#include "platform/errors.h"
#include "platform/shellopen.h"
#include "support/owndesktop.h"
#include "support/testsupport.h"

#include <QScopeGuard>
#include <QtTest>

using testsupport::DataDir;

class TestPaths : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // No test sees the machine's desktop, whatever is installed: no desktop
    // entry of its programs, and no choice of the user's or the system's,
    // for GIO or xdg-open to start.
    void theMachinesDesktopIsOutOfSight()
    {
        for (const char *variable : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
            QVERIFY2(!qEnvironmentVariable(variable).isEmpty(), variable);   // unset reads as the system's
        const QStringList data = QStringList{qEnvironmentVariable("XDG_DATA_HOME")}
                                 + qEnvironmentVariable("XDG_DATA_DIRS").split(u':', Qt::SkipEmptyParts);
        for (const QString &folder : data) {
            QVERIFY2(!QFileInfo::exists(folder + QStringLiteral("/applications")), qPrintable(folder));
            QVERIFY2(QFileInfo(folder).canonicalFilePath() != QLatin1String("/usr/share"), qPrintable(folder));
        }
        // The MIME database stays, for the handlers' types.
        QVERIFY(data.join(u':').contains(testsupport::mimeDataFolders()));
        const QStringList config = QStringList{qEnvironmentVariable("XDG_CONFIG_HOME")}
                                   + qEnvironmentVariable("XDG_CONFIG_DIRS").split(u':', Qt::SkipEmptyParts);
        for (const QString &folder : config) {
            const QStringList lists = QDir(folder).entryList({QStringLiteral("*mimeapps.list"), QStringLiteral("defaults.list")});
            QVERIFY2(lists.isEmpty(), qPrintable(folder + u'/' + lists.join(u' ')));
            QVERIFY2(QFileInfo(folder).canonicalFilePath() != QLatin1String("/etc/xdg"), qPrintable(folder));
        }
    }

    void composed()
    {
        // The directory need not exist, since these functions are compared purely as text.
        const QString d = QStringLiteral("/home/u/data");
        QCOMPARE(datapaths::optionsFile(d), QStringLiteral("/home/u/data/_opt.conf"));
        QCOMPARE(datapaths::metadataFile(d), QStringLiteral("/home/u/data/_mds.conf"));
        QCOMPARE(datapaths::previewFile(d), QStringLiteral("/home/u/data/_tmf/temp.html"));
        QCOMPARE(datapaths::helpPage(d), QStringLiteral("/home/u/data/help/index.html"));
        QCOMPARE(datapaths::styleWorkFile(d), QStringLiteral("/home/u/data/_tmf/tcssf.css"));
        QCOMPARE(datapaths::styleDemoPage(d), QStringLiteral("/home/u/data/_tmf/tcss.html"));
        QCOMPARE(datapaths::actionFile(d, QStringLiteral("kl1h.act")), QStringLiteral("/home/u/data/actions/kl1h.act"));
        // The page name arrives with a backslash between folder and file and must come out with
        // forward slashes.
        QCOMPARE(datapaths::samplePage(d, QStringLiteral("kalendar3\\kalendar3.html")),
                 QStringLiteral("/home/u/data/actions/Samples/kalendar3/kalendar3.html"));
        // An empty name yields the samples folder itself, with its trailing slash.
        QCOMPARE(datapaths::samplePage(d, QString()), QStringLiteral("/home/u/data/actions/Samples/"));
        // At the root the separator doubles, naming the same file.
        QCOMPARE(datapaths::optionsFile(QStringLiteral("/")), QStringLiteral("//_opt.conf"));
    }

    void currentFollowsTheProcess()
    {
        DataDir dir;
        // The system reports the working directory with symbolic links resolved, so the expected
        // path has to be resolved as well.
        QCOMPARE(datapaths::current(), QDir(dir.path()).canonicalPath());
        // After a change of directory the answer must follow at once, so it cannot be remembered
        // from the first call.
        QVERIFY(QDir::setCurrent(QStringLiteral("/")));
        QCOMPARE(datapaths::current(), QStringLiteral("/"));
    }

    // The real xdg-open with a stand-in handler registered for HTML pages,
    // and no browser: the path arrives whole, and nothing in it is run.
    void hostilePathRunsNothing()
    {
        DataDir dir;
        const QString home = dir.file(QStringLiteral("home"));
        QDir().mkpath(home + QStringLiteral("/config"));
        QDir().mkpath(home + QStringLiteral("/share/applications"));
        const QString record = dir.file(QStringLiteral("opened.txt"));
        QFile script(dir.file(QStringLiteral("handler.sh")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s' \"$1\" > \"$TARM_RECORD\"\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile desktop(home + QStringLiteral("/share/applications/recorder.desktop"));
        QVERIFY(desktop.open(QIODevice::WriteOnly));
        desktop.write("[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + script.fileName().toUtf8()
                      + " %f\nMimeType=text/html;\n");
        desktop.close();
        QFile mimeapps(home + QStringLiteral("/config/mimeapps.list"));
        QVERIFY(mimeapps.open(QIODevice::WriteOnly));
        mimeapps.write("[Default Applications]\ntext/html=recorder.desktop\n");
        mimeapps.close();

        const QString folder = dir.file(QStringLiteral("a b 'q' \"d\" $(touch PWNED) `touch PWNED2` Дом"));
        QVERIFY(QDir().mkpath(folder));
        const QString page = folder + QStringLiteral("/page.html");
        // A real page: where xdg-open finds the type from the contents, an
        // empty file is no HTML page.
        QFile pageFile(page);
        QVERIFY(pageFile.open(QIODevice::WriteOnly));
        pageFile.write("<html>\r\n<body>\r\n</body>\r\n</html>\r\n");
        pageFile.close();

        // The stand-in is the only program for pages in sight: no browser
        // for https addresses (GIO would start it first) and no
        // x-www-browser, of the machine or of anyone.
        qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_DATA_HOME", (home + QStringLiteral("/share")).toUtf8());
        qputenv("XDG_DATA_DIRS", (home + QStringLiteral("/share:") + testsupport::mimeDataFolders()).toUtf8());
        const auto restorePath = qScopeGuard([path = qgetenv("PATH")] { qputenv("PATH", path); });
        qputenv("PATH", QFile::encodeName(testsupport::programsWithoutBrowsers(dir.file(QStringLiteral("bin")))));
        qputenv("TARM_RECORD", record.toUtf8());
        qunsetenv("BROWSER");
        // xdg-open consults the desktop's handlers only when it sees a display.
        qputenv("DISPLAY", ":99");
        qunsetenv("XDG_CURRENT_DESKTOP");
        shellopen::open(page);
        auto recorded = [&] {
            QFile got(record);
            return got.open(QIODevice::ReadOnly) ? QString::fromUtf8(got.readAll()) : QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(recorded(), page, 10000);
        QVERIFY(!QFileInfo::exists(dir.file(QStringLiteral("PWNED"))));
        QVERIFY(!QFileInfo::exists(dir.file(QStringLiteral("PWNED2"))));
        QVERIFY(!QFileInfo::exists(QStringLiteral("PWNED")));
    }

    void noHandlerAtAllIsReported()
    {
        DataDir dir;
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", dir.path().toUtf8());   // no xdg-open to be found
        qunsetenv("BROWSER");
        QString error;
        try {
            shellopen::open(dir.file(QStringLiteral("page.html")));
        } catch (const tarm::Error &e) {
            error = e.text();
        }
        qputenv("PATH", path);
        QCOMPARE(error, QStringLiteral("Не удалось открыть %1: не найдена программа для просмотра страниц.")
                            .arg(dir.file(QStringLiteral("page.html"))));
    }
};

QTEST_GUILESS_MAIN(TestPaths)
#include "tst_paths.moc"
