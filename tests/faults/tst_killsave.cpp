// A program killed (SIGKILL) at random moments while it saves, over and
// over: after the next start every file holds its whole old or whole new
// text, and nothing of the save is left beside it or in the state folder.
// Both ways of saving take part: the new copy that takes the old file's
// place, and writing in place (a file with a second name) with the old
// bytes kept aside.
//
// The files live on a small tmpfs mounted in a mount namespace of the
// test's own (unshare), so nothing is left mounted whatever happens.

#include "app/mainwindow.h"
#include "editor/pagefile.h"
#include "platform/cp1251.h"
#include "support/testsupport.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTextDocument>
#include <QtTest>

#include <cstdio>

#include <sys/mount.h>
#include <unistd.h>

using namespace testsupport;

namespace {

constexpr int kRounds = 8;

QString pageText(const char *word, int lines)
{
    QString text;
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("<p>%1 строка %2 страницы</p>\n").arg(QLatin1String(word)).arg(i);
    return text;
}

// The page file of the text: its lines in Windows-1251, each with CR LF.
QByteArray fileOf(const QString &text)
{
    QByteArray out;
    cp1251::appendEncodedLines(out, text);
    return out + "\r\n";
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList named(const QString &folder, const QString &pattern)
{
    return QDir(folder).entryList({pattern}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

} // namespace

class TestKillSave : public QObject {
    Q_OBJECT

    QString m_folder;

    QString page(const char *name) const { return m_folder + u'/' + QLatin1String(name); }

    // In the saver: the two pages saved one after the other, old and new
    // text in turn, until the process is killed.
    void save()
    {
        QTextDocument oldText(pageText("old", 60000));
        QTextDocument newText(pageText("new", 90000));
        std::printf("saving\n");
        std::fflush(stdout);
        for (int i = 0;; ++i) {
            const QTextDocument &text = i % 2 ? oldText : newText;
            pagefile::write(page("replaced.html"), text);
            pagefile::write(page("linked.html"), text);
        }
    }

    // In the namespace: the rounds.
    void rounds()
    {
        QTemporaryDir disk;
        testsupport::mountTmpfs(disk.path(), "96m");
        m_folder = disk.path() + QStringLiteral("/pages");
        QVERIFY(QDir().mkdir(m_folder));
        const QString state = disk.path() + QStringLiteral("/state");
        qputenv("XDG_STATE_HOME", QFile::encodeName(state));

        const QByteArray oldBytes = fileOf(pageText("old", 60000));
        const QByteArray newBytes = fileOf(pageText("new", 90000));
        for (const char *name : {"replaced.html", "linked.html"}) {
            QFile file(page(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(oldBytes), oldBytes.size());
        }
        QCOMPARE(::link(QFile::encodeName(page("linked.html")).constData(),
                        QFile::encodeName(page("second name.html")).constData()), 0);

        const quint32 seed = qEnvironmentVariableIsSet("TARM_KILL_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("TARM_KILL_SEED"))
                                 : QRandomGenerator::global()->generate();
        std::printf("seed %u (TARM_KILL_SEED=%u repeats these delays)\n", seed, seed);
        QRandomGenerator delays(seed);
        int restored = 0;
        for (int round = 0; round < kRounds; ++round) {
            QProcess saver;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("TARM_KILL_LOOP"), QStringLiteral("saver"));
            env.insert(QStringLiteral("TARM_KILL_FOLDER"), m_folder);
            saver.setProcessEnvironment(env);
            saver.start(QCoreApplication::applicationFilePath(), {QStringLiteral("killedSavesLeaveWholeFiles")});
            QByteArray said;
            while (!said.contains("saving\n") && saver.waitForReadyRead(20000))
                said += saver.readAllStandardOutput();
            QVERIFY2(said.contains("saving\n"), said.constData());
            // The random moment of the kill: the test's point, not a wait
            // for something to happen.
            QThread::msleep(delays.bounded(5, 160));
            saver.kill();
            QVERIFY(saver.waitForFinished(20000));
            QCOMPARE(saver.exitStatus(), QProcess::CrashExit);

            {
                // The next start, which says what it put back.
                Program next;
                const QString status = mainWindow()->panelText(0);
                if (!status.isEmpty()) {
                    QCOMPARE(status, QStringLiteral("Файл %1 восстановлен после сбоя.").arg(page("linked.html")));
                    ++restored;
                }
            }
            for (const char *name : {"replaced.html", "linked.html", "second name.html"}) {
                const QByteArray bytes = readFile(page(name));
                QVERIFY2(bytes == oldBytes || bytes == newBytes,
                         qPrintable(QStringLiteral("round %1: %2 holds %3 bytes, neither old (%4) nor new (%5)")
                                        .arg(round).arg(QLatin1String(name)).arg(bytes.size())
                                        .arg(oldBytes.size()).arg(newBytes.size())));
            }
            // Nothing beside the pages.
            QCOMPARE(QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                     (QStringList{QStringLiteral("linked.html"), QStringLiteral("replaced.html"),
                                  QStringLiteral("second name.html")}));
            QCOMPARE(named(state + QStringLiteral("/backup"), QStringLiteral("*")), QStringList());
            QCOMPARE(named(state + QStringLiteral("/leftovers"), QStringLiteral("*")), QStringList());
        }
        std::printf("%d rounds, %d of them killed while writing in place\n", kRounds, restored);
        ::umount2(QFile::encodeName(disk.path()).constData(), MNT_DETACH);
    }

private Q_SLOTS:
    void killedSavesLeaveWholeFiles()
    {
        const QByteArray mode = qgetenv("TARM_KILL_LOOP");
        if (mode == "saver") {
            m_folder = qEnvironmentVariable("TARM_KILL_FOLDER");
            save();
            return;
        }
        if (testsupport::inMountNamespace()) {
            rounds();
            return;
        }
        if (::geteuid() != 0)
            QSKIP("mounting a tmpfs in a mount namespace of its own needs root");
        const testsupport::NamespaceRun run = testsupport::rerunInMountNamespace("killedSavesLeaveWholeFiles", 120000);
        if (run == testsupport::NamespaceRun::Unavailable)
            QSKIP("no tmpfs can be mounted in a mount namespace here");
        QCOMPARE(run, testsupport::NamespaceRun::Passed);
    }
};

QTEST_MAIN(TestKillSave)
#include "tst_killsave.moc"
