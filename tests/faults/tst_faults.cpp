// Every file the program writes, under every fault a disk can have: the
// standard error box says what went wrong, the program goes on, and the
// file that was there before is still whole.

#include "app/mainwindow.h"
#include "editor/editorpane.h"
#include "metadata/metadatadialog.h"
#include "platform/inifile.h"
#include "stylesheet/stylesheetdialog.h"
#include "support/testsupport.h"

#include <QProcess>
#include <QtTest>

#include <memory>

#ifndef Q_OS_WIN
#include <sys/mount.h>
#include <unistd.h>
#endif

using namespace testsupport;

namespace {

// The files the program writes, and the command that writes each.
enum class Target { Document, Preview, Options, Metadata, StyleSheet, StyleWork };

// The two flags steer everything below: `chosen` decides whether a file dialog has to be answered
// first, `ini` decides which error text is expected and what a well-formed old file looks like.
struct Case {
    Target target;
    QString file;     // relative to the data directory
    bool ini;         // an INI file: its error names the file
    bool chosen;      // its name comes from a file dialog
};

// The switch has no default, so a compiler can warn when a new Target is left out. The empty Case
// after it is reached only by a value outside the enum.
Case caseOf(Target t)
{
    switch (t) {
    case Target::Document: return {t, QStringLiteral("page.html"), false, true};
    case Target::Preview: return {t, QStringLiteral("_tmf/temp.html"), false, false};
    case Target::Options: return {t, QStringLiteral("_opt.conf"), true, false};
    case Target::Metadata: return {t, QStringLiteral("_mds.conf"), true, false};
    case Target::StyleSheet: return {t, QStringLiteral("style.css"), false, true};
    case Target::StyleWork: return {t, QStringLiteral("_tmf/tcssf.css"), false, false};
    }
    return {};
}

// Old content for the plain files. INI cases use a small [main] section instead.
const QByteArray kOld = "the previous version\r\n";

// Runs the command that writes the case's file, choosing `chosen` in a file
// dialog where the command asks for a name, and answers the error box.
// Returns the error box's text, or "" when none appeared.
QString runCommand(const Case &c, const QString &dataDir, const QString &chosen)
{
    // Answers are queued before the command runs, because a modal box holds up the call that
    // opened it. Their order must be the order in which the boxes appear.
    ModalScript answers;
    // `chosen` is ignored here: the options file has a fixed name, and what Open asks for is a
    // page to read. That page lies in the data directory, so it must still be there.
    if (c.target == Target::Options) {
        // Open writes "last" and "num".
        answers.then(chooseFile(dataDir + QStringLiteral("/actions/kl1h.act")));
    } else if (c.chosen) {
        answers.then(chooseFile(chosen));
    }
    // Queued even when no error box is expected to come; the caller learns that from the empty
    // string returned.
    answers.then(pressButton(QStringLiteral("OK")));
    switch (c.target) {
    case Target::Document: mainWindow()->control<QAction>("savepage")->trigger(); break;
    case Target::Preview: mainWindow()->control<QAction>("Action4")->trigger(); break;
    case Target::Options: mainWindow()->control<QAction>("Action1")->trigger(); break;
    case Target::Metadata: mainWindow()->metadataDialog()->show(); mainWindow()->metadataDialog()->writeSettings(); break;
    case Target::StyleSheet: mainWindow()->styleSheetDialog()->show(); mainWindow()->styleSheetDialog()->saveStyleSheet(); break;
    case Target::StyleWork: mainWindow()->styleSheetDialog()->show(); mainWindow()->styleSheetDialog()->showDemonstration(); break;
    }
    // The file dialog, where there is one, is entry 0 of what was shown and the error box entry 1;
    // otherwise the error box is entry 0. value() gives an empty string when the list is shorter,
    // so a missing error box fails the caller's comparison instead of crashing.
    const int skip = (c.target == Target::Options || c.chosen) ? 1 : 0;
    return answers.shown().value(skip);
}

QString expectedText(const Case &c, const QString &path, const QString &ioText)
{
    // `ioText` counts only for plain files and `path` only for INI files. With _opt.conf in /d the
    // result is "tarm | Unable to write to /d/_opt.conf."
    return QStringLiteral("tarm | ") + (c.ini ? QStringLiteral("Unable to write to ") + path + u'.' : ioText);
}

// The target travels as an int, which needs no metatype declaration; each test casts it back. The
// row names also serve as data tags when a row is rerun by name.
void addRows()
{
    QTest::addColumn<int>("target");
    const std::pair<const char *, Target> rows[] = {
        {"document", Target::Document}, {"preview", Target::Preview}, {"options", Target::Options},
        {"metadata", Target::Metadata}, {"style sheet", Target::StyleSheet}, {"style work file", Target::StyleWork}};
    for (const auto &[name, t] : rows)
        QTest::newRow(name) << int(t);
}

// A small file system of its own, to fill up.
class SmallDisk {
public:
    SmallDisk()
    {
#ifndef Q_OS_WIN
        // Mounting takes root. Without it, or where the mount fails, m_mounted stays false and the
        // test is skipped through ok(). The 256k limit keeps filling quick.
        if (::geteuid() == 0)
            m_mounted = ::mount("tarm-test", m_dir.path().toLocal8Bit().constData(), "tmpfs", 0, "size=256k") == 0;
#endif
    }
    // This body runs before m_dir is destroyed, so the mount is gone when the temporary folder is
    // removed. MNT_DETACH lets go even while the disk is in use, as when a failed check returns
    // with the working directory still on it.
    ~SmallDisk()
    {
#ifndef Q_OS_WIN
        if (m_mounted)
            ::umount2(m_dir.path().toLocal8Bit().constData(), MNT_DETACH);
#endif
    }
    bool ok() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    // QFile buffers its writes, so a full disk may show only at flush(); hence both are checked in
    // each round. Whole blocks come first, at most 64 of them in 256k, then single bytes. The
    // filler file stays until the caller removes it.
    void fill() const
    {
        QFile filler(m_dir.filePath(QStringLiteral(".filler")));
        if (!filler.open(QIODevice::WriteOnly))
            return;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        // Whatever is left is smaller than a page.
        while (filler.write("f", 1) == 1 && filler.flush()) {
        }
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

} // namespace

class TestFaults : public QObject {
    Q_OBJECT

    std::unique_ptr<DataDir> m_dir;
    // Depends on the data directory, so it is made after m_dir and dropped before it.
    std::unique_ptr<Program> m_forms;

    void start()
    {
        m_dir = std::make_unique<DataDir>(true);
        m_forms = std::make_unique<Program>();
        mainWindow()->show();
    }
    // The program goes on: the pane still takes typing.
    void stillWorks()
    {
        QVERIFY(mainWindow()->isVisible());
        mainWindow()->RichEdit1->setFocus();
        mainWindow()->RichEdit1->moveCursor(QTextCursor::End);
        QTest::keyClicks(mainWindow()->RichEdit1, QStringLiteral("ok"));
        QVERIFY(mainWindow()->RichEdit1->toPlainText().endsWith(QStringLiteral("ok")));
        // Back to an unchanged page, so the next command asks nothing.
        mainWindow()->RichEdit1->document()->setModified(false);
    }

private Q_SLOTS:
    // QtTest calls this after each row, failed ones included. The program goes first, while its
    // directory still exists. Tests that never call start() leave both pointers null, and
    // resetting those does nothing.
    void cleanup()
    {
        m_forms.reset();
        m_dir.reset();
    }

    void missingFolder_data() { addRows(); }
    void missingFolder()
    {
        QFETCH(int, target);
        const Case c = caseOf(Target(target));
        start();
        QString path = m_dir->file(c.file);
        // A sibling of the data directory, not a file in it, so Open can still read this page once
        // the directory has been renamed.
        const QString outside = m_dir->path() + QStringLiteral("-page.html");
        if (c.target == Target::Options) {
            QFile page(outside);
            QVERIFY(page.open(QIODevice::WriteOnly));
            page.write("x\r\n");
        }
        if (c.chosen) {
            path = m_dir->file(QStringLiteral("no folder/") + c.file);
        } else if (c.ini) {
            // The data directory itself is gone (moved away while running).
            QVERIFY(QDir().rename(m_dir->path(), m_dir->path() + QStringLiteral("-moved")));
        } else {
            QVERIFY(QDir(m_dir->file(QStringLiteral("_tmf"))).removeRecursively());
        }
        QString shown;
        // runCommand would choose a page inside the data directory, which has just been moved
        // away, so the same steps are done here with the page outside.
        if (c.ini && c.target == Target::Options) {
            ModalScript answers;
            answers.then(chooseFile(outside)).then(pressButton(QStringLiteral("OK")));
            mainWindow()->control<QAction>("Action1")->trigger();
            shown = answers.shown().value(1);
        } else {
            shown = runCommand(c, m_dir->path(), path);
        }
        // Moved back before anything is compared: a failing QCOMPARE returns at once and would
        // leave the directory under the wrong name for cleanup.
        if (c.ini)
            QVERIFY(QDir().rename(m_dir->path() + QStringLiteral("-moved"), m_dir->path()));
        QFile::remove(outside);
        QCOMPARE(shown, expectedText(c, m_dir->file(c.file), QStringLiteral("Invalid filename.")));
        stillWorks();
    }

    void pathNamesAFolder_data() { addRows(); }
    void pathNamesAFolder()
    {
        QFETCH(int, target);
        const Case c = caseOf(Target(target));
        start();
        // A folder now stands where the file should go. mkpath fails if a file of that name is
        // already there, so the check also guards the setup.
        QVERIFY(QDir().mkpath(m_dir->file(c.file)));
        QCOMPARE(runCommand(c, m_dir->path(), m_dir->file(c.file)),
                 expectedText(c, m_dir->file(c.file), QStringLiteral("File access denied.")));
        QVERIFY(QFileInfo(m_dir->file(c.file)).isDir());
        stillWorks();
    }

    // Only these two take their name from a dialog; the others write fixed names.
    void refusedName_data()
    {
        QTest::addColumn<int>("target");
        QTest::newRow("document") << int(Target::Document);
        QTest::newRow("style sheet") << int(Target::StyleSheet);
    }
    void refusedName()
    {
        QFETCH(int, target);
        const Case c = caseOf(Target(target));
        start();
        // 300 Cyrillic letters take 600 bytes in UTF-8, and even counted as characters they pass
        // the usual limit of 255 for one name.
        const QString tooLong = m_dir->file(QString(300, u'я') + QStringLiteral(".html"));
        QCOMPARE(runCommand(c, m_dir->path(), tooLong), expectedText(c, tooLong, QStringLiteral("Invalid filename.")));
        stillWorks();
    }

    void fullDisk_data() { addRows(); }
    void fullDisk()
    {
        QFETCH(int, target);
        const Case c = caseOf(Target(target));
        SmallDisk disk;
        if (!disk.ok())
            QSKIP("mounting a small file system needs root");
        // The shipped data, then the old file, then fill the disk.
        {
            // Needed only as the source of the copy, so it lives in a block of its own. The "/."
            // copies the folder's contents, hidden files too, rather than the folder itself.
            DataDir shipped(true);
            QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-R"), shipped.path() + QStringLiteral("/."), disk.path()});
        }
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(disk.path()));
        {
            // Made here instead of through start(), since the data must lie on the small disk. The
            // block ends it before the working directory is put back.
            Program forms;
            mainWindow()->show();
            QFile old(disk.path() + u'/' + c.file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            if (c.ini)
                old.write("[main]\r\nkept=yes\r\n");
            else
                old.write(kOld);
            old.close();
            // Read back from the disk, so one comparison serves both kinds of old content. It must
            // happen before the command runs.
            const QByteArray before = [&] { QFile f(old.fileName()); f.open(QIODevice::ReadOnly); return f.readAll(); }();
            disk.fill();
            QCOMPARE(runCommand(c, disk.path(), old.fileName()),
                     expectedText(c, old.fileName(), QStringLiteral("Disk full.")));
            QFile after(old.fileName());
            QVERIFY(after.open(QIODevice::ReadOnly));
            QCOMPARE(after.readAll(), before);
            // Nothing half-written is left beside it.
            for (const QString &name : QDir(QFileInfo(old).path()).entryList(QDir::Files | QDir::Hidden))
                QVERIFY2(!name.contains(QStringLiteral(".tarm-")), qPrintable(name));
            stillWorks();
            // Room is made again before `forms` is destroyed at the end of the block.
            QFile::remove(disk.path() + QStringLiteral("/.filler"));
        }
        QDir::setCurrent(previous);
    }

    void readOnlyFileAndFolder_data() { addRows(); }
    void readOnlyFileAndFolder()
    {
        QFETCH(int, target);
        // Permission bits do not hold root back, so the row is rerun without privileges, named as
        // function and tag, for example "readOnlyFileAndFolder:preview". A true result ends the
        // row here.
        if (rerunUnprivileged(qPrintable(QStringLiteral("readOnlyFileAndFolder:") + QLatin1String(QTest::currentDataTag()))))
            return;
        const Case c = caseOf(Target(target));
        start();
        // A read-only file keeps its content.
        m_dir->write(c.file, c.ini ? QByteArray("[main]\r\nkept=yes\r\n") : kOld);
        const QByteArray before = m_dir->read(c.file);
        QFile::setPermissions(m_dir->file(c.file), QFileDevice::ReadOwner);
        QCOMPARE(runCommand(c, m_dir->path(), m_dir->file(c.file)),
                 expectedText(c, m_dir->file(c.file), QStringLiteral("File access denied.")));
        QCOMPARE(m_dir->read(c.file), before);
        stillWorks();

        // A read-only folder takes no new file.
        QFile::setPermissions(m_dir->file(c.file), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(QFile::remove(m_dir->file(c.file)));
        const QString folder = QFileInfo(m_dir->file(c.file)).path();
        // Execute permission stays so that paths through the folder still resolve; only adding or
        // removing entries is refused.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const QString shown = runCommand(c, m_dir->path(), m_dir->file(c.file));
        // Restored before the comparisons, since a failure there would otherwise leave a folder
        // that cleanup cannot empty.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(shown, expectedText(c, m_dir->file(c.file), QStringLiteral("File access denied.")));
        QVERIFY(!m_dir->exists(c.file));
        stillWorks();
    }

    // Two programs closing at the same moment in one data directory: the
    // options file stays well-formed, whoever wins.
    void twoInstancesClosingTogether()
    {
        // The test starts its own executable twice, and this variable sends those children into
        // the writing loop instead of starting children in turn. Each makes 200 rounds of six
        // writes; the values flip between 0 and 1, so the file keeps changing.
        if (qEnvironmentVariableIsSet("TARM_CLOSE_LOOP")) {
            IniFile opt(QStringLiteral("_opt.conf"));
            for (int i = 0; i < 200; ++i) {
                for (const char *key : {"30", "31", "32", "33", "34"})
                    opt.writeInteger(QStringLiteral("main"), QLatin1String(key), i % 2);
                opt.writeInteger(QStringLiteral("main"), QStringLiteral("num"), 0);
            }
            return;
        }
        DataDir dir;
        QProcess a, b;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARM_CLOSE_LOOP"), QStringLiteral("1"));
        for (QProcess *p : {&a, &b}) {
            p->setWorkingDirectory(dir.path());
            p->setProcessEnvironment(env);
            p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("twoInstancesClosingTogether")});
        }
        // One to six keys are allowed, because the file grows by a key at a time during the first
        // round. An empty or cut-off file does not match.
        QRegularExpression wellFormed(QStringLiteral("^\\[main\\]\\r\\n((30|31|32|33|34|num)=[01]\\r\\n){1,6}$"));
        int checks = 0;
        while (a.state() != QProcess::NotRunning || b.state() != QProcess::NotRunning) {
            const QByteArray bytes = dir.read(QStringLiteral("_opt.conf"));
            if (bytes != "<missing>") {
                QVERIFY2(wellFormed.match(QString::fromLatin1(bytes)).hasMatch(), bytes.constData());
                ++checks;
            }
            // Also runs the event loop, through which QProcess notices that a child has ended;
            // without it the loop condition would not change.
            QTest::qWait(1);
        }
        for (QProcess *p : {&a, &b}) {
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
        }
        // Guards against a pass in which the file was never seen while the children ran.
        QVERIFY(checks > 0);
        const QByteArray last = dir.read(QStringLiteral("_opt.conf"));
        QVERIFY2(wellFormed.match(QString::fromLatin1(last)).hasMatch(), last.constData());
        // The section line and the six keys, 30 to 34 and num: no key lost or doubled by the two
        // writers.
        QCOMPARE(last.count('\n'), 7);
    }
};

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
