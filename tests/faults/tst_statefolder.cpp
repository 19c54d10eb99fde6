// A state folder other users can reach (a shared XDG_STATE_HOME, folders
// made under a wide umask): what another user plants there restores
// nothing, deletes nothing and is offered as nothing; folders of theirs and
// links are not used, the user's own too open ones are narrowed; and a
// save in place says when the state folder is at fault. The other user is
// "nobody", through setpriv, which needs root.

#include "app/mainwindow.h"
#include "editor/editorpane.h"
#include "platform/atomicfile.h"
#include "platform/fileidentity.h"
#include "platform/statefiles.h"
#include "recovery/recovery.h"
#include "support/recoverysupport.h"
#include "support/testsupport.h"

#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;
using statepaths::Folder;

namespace {

const QByteArray kTheirText = "the other user's text\r\n";
const QByteArray kPageText = "the user's own page\r\n";

// Runs the shell script as the user nobody with args as $1..., bytes on
// its standard input; true when it ends well.
bool asNobody(const QString &script, const QStringList &args = {}, const QByteArray &input = {})
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                                       QStringLiteral("--clear-groups"), QStringLiteral("/bin/sh"),
                                                       QStringLiteral("-c"), script, QStringLiteral("sh")}
                                               + args);
    if (!child.waitForStarted())
        return false;
    child.write(input);
    child.closeWriteChannel();
    return child.waitForFinished(60000) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

// A file of nobody's that anyone may write, as another user plants it.
bool plantAsNobody(const QString &path, const QByteArray &bytes)
{
    return asNobody(QStringLiteral("umask 0; cat > \"$1\""), {path}, bytes);
}

// A file of this user's, readable by the user alone, as the program
// makes its own.
void writeOwn(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

mode_t modeOf(const QString &path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

QString filePath(Folder folder, const QString &name)
{
    return statepaths::path(folder) + u'/' + name;
}

// The texts of the notice bars above the main window's pane.
QStringList noticeBars()
{
    QStringList texts;
    for (QFrame *bar : mainWindow()->findChildren<QFrame *>(QStringLiteral("StateFolderNoticeBar")))
        if (bar->isVisibleTo(mainWindow()))
            texts << bar->findChild<QLabel *>()->text();
    return texts;
}

QString notTrusted(const QString &path, const char *why)
{
    return QStringLiteral("Файл %1 оставлен как есть и не прочитан: %2.").arg(path, QString::fromUtf8(why));
}

QString narrowed(const QString &path)
{
    return QStringLiteral("Папка %1 была доступна другим пользователям; теперь она только ваша (права 0700).").arg(path);
}

} // namespace

class TestStateFolder : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_base;

    // The folders of the state folder down to folder, as this user made
    // them: the last with mode (a wide umask's, say), those above made
    // where missing as the program makes them.
    static void makeOwn(Folder folder, mode_t mode)
    {
        QString path = statepaths::base();
        const QStringList steps = statepaths::steps(folder);
        for (qsizetype i = 0; i < steps.size(); ++i) {
            path += u'/' + steps[i];
            const bool last = i + 1 == steps.size();
            if (QFileInfo::exists(path) && !last)
                continue;
            QVERIFY(QDir().mkpath(path));
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), last ? mode : 0700), 0);
        }
    }

    // Drops what was said and not yet shown, for a test of its own.
    static void forgetNotices()
    {
        statefiles::setNoticeHandler([](const QString &) {});
        statefiles::setNoticeHandler({});
    }

    // In the namespace: a save in place with the state folder full or
    // read-only names the state folder, and leaves the file as it was.
    void stateFolderFullOrReadOnlyChild()
    {
        QTemporaryDir disk;
        testsupport::mountTmpfs(disk.path(), "256k");
        const QByteArray where = QFile::encodeName(disk.path());
        qputenv("XDG_STATE_HOME", where);
        DataDir pages;
        const QByteArray old(200 * 1024, 'o');
        pages.write(QStringLiteral("page.html"), old);
        const QString page = pages.file(QStringLiteral("page.html"));
        QCOMPARE(::link(QFile::encodeName(page).constData(), QFile::encodeName(pages.file(QStringLiteral("second"))).constData()), 0);
        statefiles::open(Folder::Backup);

        QFile filler(disk.filePath(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        QCOMPARE(errorOf([&] { atomicfile::write(page, "new"); }),
                 QStringLiteral("Не удалось сохранить резервную копию в %1: Disk full").arg(statepaths::backupFolder()));
        QVERIFY(pages.read(QStringLiteral("second")) == old);

        QVERIFY(filler.remove());
        QCOMPARE(::mount(nullptr, where.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
        QCOMPARE(errorOf([&] { atomicfile::write(page, "new"); }),
                 QStringLiteral("Не удалось сохранить резервную копию в %1: File access denied").arg(statepaths::backupFolder()));
        QVERIFY(pages.read(QStringLiteral("second")) == old);
        ::umount2(where.constData(), MNT_DETACH);
    }

    static bool needsRoot()
    {
        return ::geteuid() != 0;
    }

private Q_SLOTS:
    void init()
    {
        // A shared folder of state, as /tmp is: anyone may make a folder in it.
        m_base = std::make_unique<QTemporaryDir>();
        QCOMPARE(::chmod(QFile::encodeName(m_base->path()).constData(), 01777), 0);
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_base->path()));
        forgetNotices();
    }

    void cleanup()
    {
        forgetNotices();
        m_base.reset();
    }

    // A record in backup/ puts a copy's bytes into the file it names at
    // the next start only when the record and the copy are this user's
    // own, of the program's making, and the copy lies in backup/ under the
    // name the program gives its copies.
    void plantedBackupRecord_data()
    {
        QTest::addColumn<bool>("theirRecord");
        QTest::addColumn<QString>("copy");
        QTest::addColumn<bool>("restored");
        QTest::newRow("their record, their copy elsewhere") << true << "theirs elsewhere" << false;
        QTest::newRow("their record, their copy in backup/") << true << "theirs" << false;
        QTest::newRow("own record, their copy in backup/") << false << "theirs" << false;
        QTest::newRow("own record, own copy elsewhere") << false << "own elsewhere" << false;
        QTest::newRow("own record, own copy of another name") << false << "own misnamed" << false;
        QTest::newRow("own record, own copy with a second name") << false << "own linked" << false;
        QTest::newRow("own record and copy, as a killed save leaves them") << false << "own" << true;
    }
    void plantedBackupRecord()
    {
        QFETCH(bool, theirRecord);
        QFETCH(QString, copy);
        QFETCH(bool, restored);
        if ((theirRecord || copy.startsWith(u"theirs")) && needsRoot())
            QSKIP("making files of another user (nobody) needs root");
        makeOwn(Folder::State, 0755);
        makeOwn(Folder::Backup, 0777);
        DataDir pages;
        pages.write(QStringLiteral("page.html"), kPageText);
        const QString page = pages.file(QStringLiteral("page.html"));

        QString copyPath = filePath(Folder::Backup, QStringLiteral("copy-0000000000001"));
        if (copy == u"theirs elsewhere") {
            copyPath = m_base->filePath(QStringLiteral("theirs.txt"));
            QVERIFY(plantAsNobody(copyPath, kTheirText));
        } else if (copy == u"theirs") {
            QVERIFY(plantAsNobody(copyPath, kTheirText));
        } else if (copy == u"own elsewhere") {
            copyPath = pages.file(QStringLiteral("elsewhere.txt"));
            writeOwn(copyPath, kTheirText);
        } else if (copy == u"own misnamed") {
            copyPath = filePath(Folder::Backup, QStringLiteral("page.html"));
            writeOwn(copyPath, kTheirText);
        } else {
            writeOwn(copyPath, kTheirText);
            if (copy == u"own linked")
                QCOMPARE(::link(QFile::encodeName(copyPath).constData(),
                                QFile::encodeName(pages.file(QStringLiteral("second"))).constData()), 0);
        }
        const QByteArray record = "W 09000000000000000000\n" + QFile::encodeName(page) + '\n'
                                  + QFile::encodeName(copyPath) + '\n' + fileidentity::of(page)->toText() + '\n';
        const QString recordPath = filePath(Folder::Backup, QStringLiteral("0000000000002.rec"));
        if (theirRecord)
            QVERIFY(plantAsNobody(recordPath, record));
        else
            writeOwn(recordPath, record);

        Program start;
        if (restored) {
            QCOMPARE(mainWindow()->panelText(0), QStringLiteral("Файл %1 восстановлен после сбоя.").arg(page));
            QCOMPARE(pages.read(QStringLiteral("page.html")), kTheirText);
            QVERIFY(!QFileInfo::exists(copyPath));
            return;
        }
        QCOMPARE(mainWindow()->panelText(0), QString());
        QCOMPARE(pages.read(QStringLiteral("page.html")), kPageText);
        // Another user's files stay where they are, unread, and are said;
        // so does a record whose copy may not be believed.
        QCOMPARE(QFileInfo::exists(recordPath), theirRecord || copy == u"theirs" || copy == u"own linked");
        if (copy.startsWith(u"theirs"))
            QCOMPARE(readAll(copyPath), kTheirText);
        QStringList expected{narrowed(statepaths::folder()), narrowed(statepaths::backupFolder())};
        if (theirRecord)
            expected << notTrusted(recordPath, "он принадлежит другому пользователю");
        else if (copy == u"theirs")
            expected << notTrusted(copyPath, "он принадлежит другому пользователю");
        else if (copy == u"own linked")
            expected << notTrusted(copyPath, "у него есть другие имена");
        QTRY_COMPARE(noticeBars(), expected);
        QCOMPARE(modeOf(statepaths::folder()), mode_t(0700));
        QCOMPARE(modeOf(statepaths::backupFolder()), mode_t(0700));
    }

    // A record in leftovers/ removes at the next start only a file of the
    // hidden copies' name, of this user's, and only when the record is this
    // user's own.
    void plantedLeftoverRecord_data()
    {
        QTest::addColumn<bool>("theirRecord");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("removed");
        QTest::newRow("their record naming a page") << true << "important.html" << false;
        QTest::newRow("their record naming a hidden copy's name") << true << ".tarm-0000abcd" << false;
        QTest::newRow("own record naming a page") << false << "important.html" << false;
        QTest::newRow("own record naming a name near a hidden copy's") << false << ".tarm-0000abcde" << false;
        QTest::newRow("own record naming a hidden copy") << false << ".tarm-0000abcd" << true;
    }
    void plantedLeftoverRecord()
    {
        QFETCH(bool, theirRecord);
        QFETCH(QString, name);
        QFETCH(bool, removed);
        if (theirRecord && needsRoot())
            QSKIP("making files of another user (nobody) needs root");
        makeOwn(Folder::State, 0755);
        makeOwn(Folder::Leftovers, 0777);
        DataDir pages;
        pages.write(name, kPageText);
        const QByteArray record = QFile::encodeName(QFileInfo(pages.path()).canonicalFilePath()) + '\n'
                                  + QFile::encodeName(name) + '\n';
        const QString recordPath = filePath(Folder::Leftovers, QStringLiteral("0000000000001.rec"));
        if (theirRecord)
            QVERIFY(plantAsNobody(recordPath, record));
        else
            writeOwn(recordPath, record);

        Program start;
        QCOMPARE(pages.exists(name), !removed);
        QCOMPARE(QFileInfo::exists(recordPath), theirRecord);
        QStringList expected{narrowed(statepaths::folder()), narrowed(statepaths::leftoversFolder())};
        if (theirRecord)
            expected << notTrusted(recordPath, "он принадлежит другому пользователю");
        QTRY_COMPARE(noticeBars(), expected);
    }

    // Only the user's own journals are offered back; any other stays where
    // it is, unread and unmoved, and is said.
    void journalsNotOffered_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("another user's") << "theirs" << "он принадлежит другому пользователю";
        QTest::newRow("own, others may read it") << "0644" << "его могут читать или менять другие пользователи";
        QTest::newRow("own, with a second name") << "linked" << "у него есть другие имена";
        QTest::newRow("own, a link to a journal") << "link" << "это символическая ссылка";
        QTest::newRow("own, larger than the memory can open") << "huge" << "он больше, чем может быть такой файл";
    }
    void journalsNotOffered()
    {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        if (kind == u"theirs" && needsRoot())
            QSKIP("making files of another user (nobody) needs root");
        makeOwn(Folder::Recovery, 0700);
        DataDir pages;
        journalfile::Header header;
        header.written = QDateTime::currentDateTime();
        header.fileName = QDir::homePath() + QStringLiteral("/.bashrc");
        header.encoding = QStringLiteral("UTF-8");
        header.textBytes = kTheirText.size();
        const QByteArray journal = journalfile::header(header) + kTheirText;
        const QString path = filePath(Folder::Recovery, QStringLiteral("7-7.rec"));
        if (kind == u"theirs") {
            QCOMPARE(::chmod(QFile::encodeName(statepaths::folder()).constData(), 0755), 0);
            QCOMPARE(::chmod(QFile::encodeName(statepaths::recoveryFolder()).constData(), 0777), 0);
            QVERIFY(plantAsNobody(path, journal));
        } else if (kind == u"link") {
            writeOwn(pages.file(QStringLiteral("elsewhere.rec")), journal);
            QVERIFY(QFile::link(pages.file(QStringLiteral("elsewhere.rec")), path));
        } else {
            writeOwn(path, journal);
            if (kind == u"0644")
                QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0644), 0);
            if (kind == u"linked")
                QCOMPARE(::link(QFile::encodeName(path).constData(),
                                QFile::encodeName(pages.file(QStringLiteral("second"))).constData()), 0);
            if (kind == u"huge") {
                // Sparse: no disk taken, only the size.
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadWrite));
                if (!file.resize(qint64(1) << 40))
                    QSKIP("this file system takes no sparse file that large");
            }
        }
        const QStringList before = QDir(statepaths::recoveryFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        Program start;
        QVERIFY(showMainWindow());
        const QString page = mainWindow()->RichEdit1->toPlainText();
        mainWindow()->offerRecovery();
        QStringList expected;
        if (kind == u"theirs")
            expected << narrowed(statepaths::folder()) << narrowed(statepaths::recoveryFolder());
        expected << notTrusted(path, why.toUtf8().constData());
        QTRY_COMPARE(noticeBars(), expected);
        QVERIFY(mainWindow()->findChildren<QFrame *>(QStringLiteral("RecoveryBar")).isEmpty());
        QVERIFY(mainWindow()->findChildren<QFrame *>(QStringLiteral("DamagedJournalBar")).isEmpty());
        QCOMPARE(QDir(statepaths::recoveryFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QCOMPARE(mainWindow()->RichEdit1->toPlainText(), page);
    }

    // Any other file the program keeps there (a list, a page for the
    // browser) is read only when it may be believed, and written anew,
    // never through what was put in its place.
    void otherFilesOfTheStateFolder_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("why");
        QTest::newRow("nothing") << "" << "";
        QTest::newRow("a link to a page of the user's") << "link" << "это символическая ссылка";
        QTest::newRow("another user's file") << "theirs" << "он принадлежит другому пользователю";
        QTest::newRow("a file others may read") << "0644" << "его могут читать или менять другие пользователи";
        QTest::newRow("a file larger than its kind") << "large" << "он больше, чем может быть такой файл";
    }
    void otherFilesOfTheStateFolder()
    {
        QFETCH(QString, planted);
        QFETCH(QString, why);
        if (planted == u"theirs" && needsRoot())
            QSKIP("making files of another user (nobody) needs root");
        makeOwn(Folder::State, 0700);
        DataDir pages;
        pages.write(QStringLiteral("page.html"), kPageText);
        const QString path = filePath(Folder::State, QStringLiteral("list"));
        if (planted == u"link") {
            QVERIFY(QFile::link(pages.file(QStringLiteral("page.html")), path));
        } else if (planted == u"theirs") {
            QCOMPARE(::chmod(QFile::encodeName(statepaths::folder()).constData(), 0777), 0);
            QVERIFY(plantAsNobody(path, kTheirText));
        } else if (planted == u"0644") {
            writeOwn(path, kTheirText);
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0644), 0);
        } else if (planted == u"large") {
            writeOwn(path, QByteArray(statefiles::kRecordLimit + 1, 'x'));
        }
        QStringList said;
        statefiles::setNoticeHandler([&said](const QString &text) { said << text; });
        QCOMPARE(statefiles::readFile(Folder::State, "list", statefiles::recordSized), std::optional<QByteArray>());
        QStringList expected;
        if (planted == u"theirs")
            expected << narrowed(statepaths::folder());
        if (!why.isEmpty())
            expected << notTrusted(path, why.toUtf8().constData());
        QCOMPARE(said, expected);

        statefiles::writeFile(Folder::State, "list", "the program's own list");
        QCOMPARE(pages.read(QStringLiteral("page.html")), kPageText);
        QCOMPARE(modeOf(path), mode_t(0600));
        QVERIFY(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
        QCOMPARE(statefiles::readFile(Folder::State, "list", statefiles::recordSized),
                 std::optional<QByteArray>("the program's own list"));
        QCOMPARE(said, expected);
    }

    // A folder of the state folder that is another user's, or a link, or
    // no folder, is not used: nothing is written into it, and journaling
    // and saves in place say which folder and why. The user's own, open to
    // others, is narrowed to 0700 and said once.
    void foldersOfTheStateFolder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("refusal");   // %1: the state folder; empty: used
        QTest::newRow("own, others may read it") << "own 0755" << "";
        QTest::newRow("own, others may write it") << "own 0777" << "";
        QTest::newRow("another user's") << "theirs" << "папка %1 принадлежит другому пользователю";
        QTest::newRow("a link to another user's folder") << "link to theirs" << "папка %1 — символическая ссылка";
        QTest::newRow("a link to a folder of the user's") << "link to own" << "папка %1 — символическая ссылка";
        QTest::newRow("a file") << "file" << "%1 — не папка";
    }
    void foldersOfTheStateFolder()
    {
        QFETCH(QString, kind);
        QFETCH(QString, refusal);
        if (kind.contains(u"theirs") && needsRoot())
            QSKIP("making files of another user (nobody) needs root");
        const QString state = statepaths::folder();
        const QString elsewhere = m_base->filePath(QStringLiteral("elsewhere"));
        if (kind == u"own 0755") {
            makeOwn(Folder::State, 0755);
        } else if (kind == u"own 0777") {
            makeOwn(Folder::Recovery, 0777);
        } else if (kind == u"theirs") {
            QVERIFY(asNobody(QStringLiteral("umask 0; mkdir \"$1\""), {state}));
        } else if (kind == u"link to theirs") {
            QVERIFY(asNobody(QStringLiteral("umask 0; mkdir \"$1\" && ln -s \"$1\" \"$2\""), {elsewhere, state}));
        } else if (kind == u"link to own") {
            QVERIFY(QDir().mkdir(elsewhere));
            QVERIFY(QFile::link(elsewhere, state));
        } else {
            writeOwn(state, "not a folder");
        }
        DataDir pages;
        pages.write(QStringLiteral("page.html"), kPageText);
        const QString page = pages.file(QStringLiteral("page.html"));
        // A file of two names is written in place, through backup/.
        QCOMPARE(::link(QFile::encodeName(page).constData(), QFile::encodeName(pages.file(QStringLiteral("second"))).constData()), 0);

        QStringList said;
        statefiles::setNoticeHandler([&said](const QString &text) { said << text; });
        const QString saveError = errorOf([&] { atomicfile::write(page, "new"); });
        if (refusal.isEmpty()) {
            QCOMPARE(saveError, QStringLiteral("<no error>"));
            QCOMPARE(pages.read(QStringLiteral("second")), QByteArray("new"));
            statefiles::open(Folder::Recovery);
            for (const Folder folder : {Folder::State, Folder::Backup, Folder::Recovery})
                QCOMPARE(modeOf(statepaths::path(folder)), mode_t(0700));
            QCOMPARE(said, QStringList{narrowed(kind == u"own 0755" ? state : statepaths::recoveryFolder())});
            return;
        }
        forgetNotices();
        const QString why = refusal.arg(state);
        QCOMPARE(saveError, QStringLiteral("Не удалось сохранить резервную копию в %1: %2").arg(statepaths::backupFolder(), why));
        QCOMPARE(pages.read(QStringLiteral("second")), kPageText);

        {
            Program start;
            QVERIFY(showMainWindow());
            MainWindow *w = mainWindow();
            w->offerRecovery();
            QSignalSpy failures(w->findChild<Recovery *>()->journal(), &Journal::failed);
            type(w->RichEdit1, QStringLiteral("текст"));
            w->findChild<Recovery *>()->journal()->writeNow();
            QTRY_COMPARE(failures.size(), 1);
            QCOMPARE(w->panelText(0), QStringLiteral("Автосохранение невозможно: ") + why);
            // Said once, though start-up, the journal and the offers all met it.
            QTRY_COMPARE(noticeBars(), QStringList{QStringLiteral("Сохраненное программой не используется: %1.").arg(why)});
        }
        // Nothing went into the folder that is not the user's.
        if (kind != u"file")
            QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        if (kind == u"theirs")
            QCOMPARE(QDir(state).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    void stateFolderFullOrReadOnly()
    {
        if (testsupport::inMountNamespace()) {
            stateFolderFullOrReadOnlyChild();
            return;
        }
        if (needsRoot())
            QSKIP("mounting a tmpfs in a mount namespace of its own needs root");
        const testsupport::NamespaceRun run = testsupport::rerunInMountNamespace("stateFolderFullOrReadOnly", 60000);
        if (run == testsupport::NamespaceRun::Unavailable)
            QSKIP("no tmpfs can be mounted in a mount namespace here");
        QCOMPARE(run, testsupport::NamespaceRun::Passed);
    }
};

QTEST_MAIN(TestStateFolder)
#include "tst_statefolder.moc"
