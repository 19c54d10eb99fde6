// The journal across processes: instances of the program, run as children
// of this test, type into their windows and are killed (SIGKILL) once their
// journals hold the text; the next start offers the text back exactly, and
// of two instances only the dead one's journal is offered, by one starter
// alone. And a state folder on a full or read-only disk: one message,
// journaling again once writing works.
//
// The full disk is a small tmpfs mounted in a mount namespace of the
// test's own (unshare), so nothing is left mounted whatever happens.

#include "app/mainwindow.h"
#include "editor/editorpane.h"
#include "recovery/recovery.h"
#include "support/recoverysupport.h"
#include "support/testsupport.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

#include <memory>

#include <cstdio>

#include <sys/mount.h>
#include <unistd.h>

using namespace testsupport;
using namespace recoverytest;

namespace {


// What a child types, by the name its parent gives it; "big" adds a 5 MB
// paste to it.
QString typedText(const QString &which)
{
    return QStringLiteral("<p>%1:\u00A0Съешь же ещё этих мягких булок ✓</p>\n\u00A0\u00A0конец").arg(which);
}

QString bigText()
{
    QString text;
    text.reserve(5 << 20);
    for (int i = 0; text.size() < (5 << 20); ++i)
        text += QStringLiteral("<li>строка\u00A0%1 — ✓ €</li>\n").arg(i);
    return text;
}

Recovery *recovery() { return mainWindow()->findChild<Recovery *>(); }

QList<QFrame *> offered() { return recovery()->findChildren<QFrame *>(QStringLiteral("RecoveryBar")); }

// A child instance: this test again with TARM_RECOVERY_CHILD set.
class Child {
public:
    Child(const QString &state, const QString &data, const QString &mode, const QString &which)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_STATE_HOME"), state);
        env.insert(QStringLiteral("TARM_RECOVERY_CHILD"), mode);
        env.insert(QStringLiteral("TARM_RECOVERY_WHICH"), which);
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(data);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("child")});
    }
    ~Child()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // Waits for a line starting with what; the rest of it.
    QByteArray waitFor(const QByteArray &what)
    {
        while (m_process.waitForReadyRead(60000) || m_process.canReadLine()) {
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine().trimmed();
                if (line.startsWith(what))
                    return line.mid(what.size());
            }
        }
        return "<never said>";
    }
    bool kill()
    {
        m_process.kill();
        return m_process.waitForFinished(20000) && m_process.exitStatus() == QProcess::CrashExit;
    }

private:
    QProcess m_process;
};

} // namespace

// The program's next start with the state folder, in a data directory of
// its own, the journals there offered as start-up offers them.
class NextStart {
public:
    explicit NextStart(const QString &stateFolder)
    {
        qputenv("XDG_STATE_HOME", QFile::encodeName(stateFolder));
        m_dir = std::make_unique<DataDir>();
        m_program = std::make_unique<Program>();
        shown = showMainWindow();
        mainWindow()->offerRecovery();
    }
    bool shown = false;

private:
    std::unique_ptr<DataDir> m_dir;
    std::unique_ptr<Program> m_program;
};

class TestRecoveryKill : public QObject {
    Q_OBJECT

    // In a child: types, waits until its own journal holds the pane's text
    // (written by itself, 2 s after the last key), says so and waits to be
    // killed; or only looks for journals to offer and says how many.
    void runChild(const QByteArray &mode)
    {
        const QString which = qEnvironmentVariable("TARM_RECOVERY_WHICH");
        Program program;
        QVERIFY(showMainWindow());
        mainWindow()->offerRecovery();
        if (mode == "look") {
            std::printf("offered %d\n", int(offered().size()));
            std::fflush(stdout);
            return;
        }
        EditorPane *pane = mainWindow()->RichEdit1;
        type(pane, typedText(which));
        if (which == u"big")
            pane->textCursor().insertText(bigText());
        const QString expected = paneText(pane);
        QFile out(QStringLiteral("expected-%1.txt").arg(which));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(expected.toUtf8());
        out.close();
        // Its own journal, named by its process id.
        const auto own = [] { return journals().filter(QRegularExpression(QStringLiteral("^%1-").arg(::getpid()))); };
        QTRY_VERIFY_WITH_TIMEOUT(own().size() == 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(parseJournal(readJournal(own().value(0))).text, expected, 20000);
        std::printf("journaled %s\n", qPrintable(own().value(0)));
        std::fflush(stdout);
        for (;;)
            QTest::qWait(1000);
    }

    static QString expectedOf(const QTemporaryDir &data, const char *which)
    {
        QFile file(data.filePath(QStringLiteral("expected-%1.txt").arg(QString::fromUtf8(which))));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
    }

    // In the namespace: journaling onto the small tmpfs.
    void onSmallDisk()
    {
        QTemporaryDir disk, data;
        testsupport::mountTmpfs(disk.path(), "256k");
        const QByteArray where = QFile::encodeName(disk.path());
        qputenv("XDG_STATE_HOME", where);
        QVERIFY(QDir::setCurrent(data.path()));
        struct Case {
            const char *name;
            QString message;
        };
        for (const Case &c : {Case{"full", QStringLiteral("Автосохранение невозможно: Disk full")},
                              Case{"read-only", QStringLiteral("Автосохранение невозможно: File access denied")}}) {
            std::printf("case %s\n", c.name);
            Program program;
            QVERIFY(showMainWindow());
            MainWindow *w = mainWindow();
            Journal *journal = recovery()->journal();
            QSignalSpy failures(journal, &Journal::failed);
            ModalScript noDialogs;
            const QString filler = disk.filePath(QStringLiteral("filler"));
            if (qstrcmp(c.name, "full") == 0) {
                QFile fill(filler);
                QVERIFY(fill.open(QIODevice::WriteOnly));
                const QByteArray block(4096, 'x');
                while (fill.write(block) == block.size() && fill.flush()) {
                }
            } else {
                QCOMPARE(::mount(nullptr, where.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
            }
            // Edits while writes fail: one message, no error box.
            for (int i = 0; i < 3; ++i) {
                type(w->RichEdit1, QStringLiteral("текст страницы "));
                journal->writeNow();
                QTRY_VERIFY(journal->isIdle());
            }
            QCOMPARE(w->panelText(0), c.message);
            QCOMPARE(failures.size(), 1);
            QCOMPARE(noDialogs.shown(), QStringList());
            QCOMPARE(w->RichEdit1->document()->isModified(), true);
            // Writing works again: so does journaling, and the message goes.
            if (qstrcmp(c.name, "full") == 0)
                QVERIFY(QFile::remove(filler));
            else
                QCOMPARE(::mount(nullptr, where.constData(), nullptr, MS_REMOUNT, nullptr), 0);
            type(w->RichEdit1, QStringLiteral("ещё"));
            QTRY_COMPARE_WITH_TIMEOUT(journals().size(), 1, 6000);
            QTRY_COMPARE(parseJournal(readJournal(journals().value(0))).text, paneText(w->RichEdit1));
            // The journal's thread tells the window after the file is in place.
            QTRY_COMPARE(w->panelText(0), QString());
        }
        ::umount2(where.constData(), MNT_DETACH);
    }

private Q_SLOTS:
    void child()
    {
        const QByteArray mode = qgetenv("TARM_RECOVERY_CHILD");
        if (mode.isEmpty())
            QSKIP("run by the other tests, as a child");
        runChild(mode);
    }

    void killedRunIsOfferedBack()
    {
        QTemporaryDir state, data;
        Child typing(state.path(), data.path(), QStringLiteral("type"), QStringLiteral("big"));
        QVERIFY(typing.waitFor("journaled ").endsWith(".rec"));
        QVERIFY(typing.kill());

        const NextStart next(state.path());
        QVERIFY(next.shown);
        QCOMPARE(offered().size(), 1);
        const QDateTime written = parseJournal(readJournal(journals().value(0))).header.written;
        QVERIFY(qAbs(written.secsTo(QDateTime::currentDateTime())) < 60);
        QCOMPARE(offered()[0]->findChild<QLabel *>()->text(),
                 QStringLiteral("Найден несохраненный текст от %1 (новая страница).")
                     .arg(written.toString(QStringLiteral("dd.MM.yyyy HH:mm"))));
        QTest::mouseClick(offered()[0]->findChild<QPushButton *>(QStringLiteral("RestoreButton")), Qt::LeftButton);
        const QString expected = expectedOf(data, "big");
        QVERIFY(expected.size() > (5 << 20));
        QVERIFY(paneText(mainWindow()->RichEdit1) == expected);
        QCOMPARE(mainWindow()->currentFileName(), QString());
        QCOMPARE(mainWindow()->panelText(1), QStringLiteral("Изменен"));
    }

    void twoInstancesKeepTheirOwn()
    {
        QTemporaryDir state, data;
        Child first(state.path(), data.path(), QStringLiteral("type"), QStringLiteral("первый"));
        Child second(state.path(), data.path(), QStringLiteral("type"), QStringLiteral("второй"));
        const QByteArray firstJournal = first.waitFor("journaled ");
        const QByteArray secondJournal = second.waitFor("journaled ");
        QVERIFY(firstJournal.endsWith(".rec") && secondJournal.endsWith(".rec"));
        QVERIFY(firstJournal != secondJournal);
        QVERIFY(first.kill());

        const NextStart next(state.path());
        QVERIFY(next.shown);
        // The dead one's alone: the live one holds its own.
        QCOMPARE(offered().size(), 1);
        // And while this start offers it, another start offers nothing.
        QCOMPARE(Child(state.path(), data.path(), QStringLiteral("look"), QString()).waitFor("offered "), "0");
        QTest::mouseClick(offered()[0]->findChild<QPushButton *>(QStringLiteral("RestoreButton")), Qt::LeftButton);
        QCOMPARE(paneText(mainWindow()->RichEdit1), expectedOf(data, "первый"));
        QCOMPARE(journals().size(), 2);

        // Once the second is killed too, a start offers its journal alone.
        QVERIFY(second.kill());
        QCOMPARE(Child(state.path(), data.path(), QStringLiteral("look"), QString()).waitFor("offered "), "1");
    }

    void fullOrReadOnlyStateFolder()
    {
        if (testsupport::inMountNamespace()) {
            onSmallDisk();
            return;
        }
        if (::geteuid() != 0)
            QSKIP("mounting a tmpfs in a mount namespace of its own needs root");
        const testsupport::NamespaceRun run = testsupport::rerunInMountNamespace("fullOrReadOnlyStateFolder", 60000);
        if (run == testsupport::NamespaceRun::Unavailable)
            QSKIP("no tmpfs can be mounted in a mount namespace here");
        QCOMPARE(run, testsupport::NamespaceRun::Passed);
    }
};

QTEST_MAIN(TestRecoveryKill)
#include "tst_recoverykill.moc"
