// Replacing a file under every fault: who may read the new copy while it is
// written, names at the length limit, what a killed save leaves behind and
// what the next one removes, what the saved file keeps (owner, group,
// attributes, other names), and writing in place with the old bytes kept.

#include "platform/atomicfile.h"
#include "platform/errors.h"
#include "platform/fileidentity.h"
#include "platform/inplacewrite.h"
#include "platform/leftovers.h"
#include "platform/statefiles.h"
#include "support/testsupport.h"

#include <QProcess>
#include <QtTest>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using testsupport::DataDir;
using testsupport::errorOf;

namespace {

QStringList hiddenCopies(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral(".tarm-*")}, QDir::Files | QDir::Hidden | QDir::System);
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

struct stat statOf(const QString &path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

uid_t nobodyUid()
{
    const passwd *user = ::getpwnam("nobody");
    return user ? user->pw_uid : 65534;
}

// The group "users", which the user nobody is given in the children that
// save as another user; -1 where the system has none.
gid_t usersGid()
{
    const group *users = ::getgrnam("users");
    return users ? users->gr_gid : gid_t(-1);
}

// Whether the user nobody could open the file for reading now.
bool nobodyCanRead(const QByteArray &path)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(nobodyUid()) != 0)
            ::_exit(2);
        ::_exit(::open(path.constData(), O_RDONLY) >= 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// This test program again, running one of its functions in the mode the
// environment names: as the user nobody with the group "users" where asked.
int runChild(const char *function, const QMap<QString, QString> &vars, bool asNobody = false)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARM_CHILD"), QStringLiteral("1"));
    for (auto it = vars.begin(); it != vars.end(); ++it)
        env.insert(it.key(), it.value());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList args{QCoreApplication::applicationFilePath(), QString::fromLatin1(function)};
    if (asNobody)
        args = QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                           QStringLiteral("--groups=users")} + args;
    child.start(asNobody ? QStringLiteral("setpriv") : args.takeFirst(), args);
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit)
        return -1;
    return child.exitCode();
}

} // namespace

class TestReplace : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // A fresh state folder for each case; a child uses its parent's.
        if (qEnvironmentVariableIsSet("TARM_CHILD"))
            return;
        m_state = std::make_unique<QTemporaryDir>();
        QFile::setPermissions(m_state->path(), QFileDevice::Permissions(0x7777));
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_state->path()));
    }

    void statePaths()
    {
        qputenv("XDG_STATE_HOME", "/var/u/state/");
        QCOMPARE(statepaths::folder(), QStringLiteral("/var/u/state/tarm"));
        QCOMPARE(statepaths::backupFolder(), QStringLiteral("/var/u/state/tarm/backup"));
        QCOMPARE(statepaths::leftoversFolder(), QStringLiteral("/var/u/state/tarm/leftovers"));
        qputenv("XDG_STATE_HOME", "relative/state");
        QCOMPARE(statepaths::folder(), QDir::homePath() + QStringLiteral("/.local/state/tarm"));
        qunsetenv("XDG_STATE_HOME");
        QCOMPARE(statepaths::folder(), QDir::homePath() + QStringLiteral("/.local/state/tarm"));

        // Made with every folder above, each for this user alone.
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_state->path() + QStringLiteral("/a/b")));
        statefiles::open(statepaths::Folder::Backup);
        for (const QString &folder : {m_state->path() + QStringLiteral("/a"), statepaths::folder(), statepaths::backupFolder()})
            QCOMPARE(statOf(folder).st_mode & 07777, mode_t(0700));

        const fileidentity::Identity id{1, 2, 3, 1700000000123456789};
        QCOMPARE(fileidentity::Identity::fromText(id.toText()), std::optional(id));
        QVERIFY(!fileidentity::Identity::fromText("1 2 x 4"));
    }

    // The new copy is made readable by this user alone, and has the final
    // mode before its first byte.
    void newCopyIsPrivateFromTheStart_data()
    {
        QTest::addColumn<int>("oldMode");   // -1: no old file
        QTest::newRow("private page") << 0600;
        QTest::newRow("group page") << 0640;
        QTest::newRow("public page") << 0644;
        QTest::newRow("executable") << 0755;
        QTest::newRow("new page") << -1;
    }
    void newCopyIsPrivateFromTheStart()
    {
        QFETCH(int, oldMode);
        DataDir dir;
        QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7755));
        const QString path = dir.file(QStringLiteral("page.html"));
        if (oldMode >= 0) {
            dir.write(QStringLiteral("page.html"), "old");
            ::chmod(QFile::encodeName(path).constData(), mode_t(oldMode));
        }
        const mode_t mask = ::umask(022);
        const mode_t expected = oldMode >= 0 ? mode_t(oldMode) : mode_t(0644);
        int createdMode = -1;
        bool readableByOthers = true;
        WriteFaults faults;
        faults.setCreatedHook([&](int fd, const QByteArray &temp) {
            struct stat st;
            ::fstat(fd, &st);
            createdMode = int(st.st_mode & 07777);
            readableByOthers = ::geteuid() == 0 ? nobodyCanRead(temp) : false;
        });
        {
            atomicfile::Replacement file(path, &faults);
            QCOMPARE(createdMode, 0600);
            QVERIFY(!readableByOthers);
            const QStringList copies = hiddenCopies(dir.path());
            QCOMPARE(copies.size(), 1);
            QCOMPARE(statOf(dir.file(copies[0])).st_mode & 07777, expected);
            file.write("new");
            file.commit();
        }
        ::umask(mask);
        QCOMPARE(dir.read(QStringLiteral("page.html")), QByteArray("new"));
        QCOMPARE(statOf(path).st_mode & 07777, expected);
    }

    // Any name the folder takes can be saved; the new copy's name is short.
    void namesAtTheLengthLimit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("120 Cyrillic letters") << QString(120, u'ж') + QStringLiteral(".html");
        QTest::newRow("125 Cyrillic letters, 255 bytes") << QString(125, u'ж') + QStringLiteral(".html");
        QTest::newRow("255 bytes") << QString(250, u'a') + QStringLiteral(".html");
        QTest::newRow("a dot and more") << QStringLiteral(".") + QString(249, u'b') + QStringLiteral(".htm");
    }
    void namesAtTheLengthLimit()
    {
        QFETCH(QString, name);
        QVERIFY(QFile::encodeName(name).size() <= 255);
        DataDir dir;
        const QString path = dir.file(name);
        atomicfile::write(path, "first");
        atomicfile::write(path, "second");
        QCOMPARE(dir.read(name), QByteArray("second"));
        atomicfile::waitUntilOnDisk();
        QCOMPARE(entries(dir.path()), QStringList{name});
    }

    // A save killed before its end leaves a hidden file; the next save into
    // that folder removes it, and only the very file recorded, only when
    // it is still a regular file of this user.
    void leftoversOfAKilledSave_data()
    {
        QTest::addColumn<QString>("becomes");
        QTest::addColumn<bool>("removed");
        QTest::newRow("as left") << "file" << true;
        QTest::newRow("a folder since") << "folder" << false;
        QTest::newRow("a symbolic link since") << "link" << false;
        QTest::newRow("another user's file since") << "theirs" << false;
    }
    void leftoversOfAKilledSave()
    {
        QFETCH(QString, becomes);
        QFETCH(bool, removed);
        DataDir dir;
        dir.write(QStringLiteral("page.html"), "old");
        dir.write(QStringLiteral("other.html"), "other");
        QCOMPARE(runChild("killedSave", {{QStringLiteral("TARM_KILLED_SAVE"), dir.file(QStringLiteral("page.html"))}}), 0);
        const QStringList left = hiddenCopies(dir.path());
        QCOMPARE(left.size(), 1);
        const QString leftover = dir.file(left[0]);
        QCOMPARE(QFileInfo(leftover).size(), 4);
        if (becomes == u"folder") {
            QVERIFY(QFile::remove(leftover));
            QVERIFY(QDir().mkdir(leftover));
        } else if (becomes == u"link") {
            QVERIFY(QFile::remove(leftover));
            QVERIFY(QFile::link(dir.file(QStringLiteral("other.html")), leftover));
        } else if (becomes == u"theirs") {
            if (::geteuid() != 0)
                QSKIP("giving a file to another user needs root");
            QCOMPARE(::chown(QFile::encodeName(leftover).constData(), nobodyUid(), 65534), 0);
        }
        // A live save's hidden file is not touched.
        atomicfile::Replacement live(dir.file(QStringLiteral("other.html")));
        live.write("x");
        atomicfile::write(dir.file(QStringLiteral("page.html")), "new");
        QCOMPARE(QFileInfo::exists(leftover) || QFileInfo(leftover).isSymLink(), !removed);
        QCOMPARE(dir.read(QStringLiteral("other.html")), QByteArray("other"));
        QCOMPARE(dir.read(QStringLiteral("page.html")), QByteArray("new"));
        // Each record went with its file, kept or not.
        atomicfile::waitUntilOnDisk();
        QCOMPARE(entries(statepaths::leftoversFolder()).size(), 1);   // the live one
    }
    // In the child: a save killed after its first bytes.
    void killedSave()
    {
        const QString path = qEnvironmentVariable("TARM_KILLED_SAVE");
        if (path.isEmpty())
            return;
        atomicfile::Replacement file(path);
        file.write("half");
        ::_exit(0);
    }

    // Saves one after the other keep at most one old copy beside the file.
    void backToBackSavesLeaveOneCopy()
    {
        DataDir dir;
        const QString path = dir.file(QStringLiteral("page.html"));
        for (int i = 0; i < 30; ++i) {
            atomicfile::write(path, QByteArray(64 << 10, char('a' + i % 26)));
            QVERIFY(hiddenCopies(dir.path()).size() <= 1);
        }
        atomicfile::waitUntilOnDisk();
        QCOMPARE(hiddenCopies(dir.path()), QStringList());
        QCOMPARE(entries(statepaths::leftoversFolder()), QStringList());
    }

    // What the saved file keeps, as root and as a user in the group "users".
    void whatASaveKeeps_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("own file, another group of the user") << "own file, group";
        QTest::newRow("own file, set-group-id") << "own file, setgid";
        QTest::newRow("own file of a group the user is not in") << "own file, foreign group";
        QTest::newRow("another user's file the group may write") << "their file";
        QTest::newRow("a second name (hard link)") << "hard link";
        QTest::newRow("extended attribute") << "xattr";
        QTest::newRow("access control list") << "acl";
        QTest::newRow("symbolic link to the file") << "link";
        QTest::newRow("symbolic link to nothing") << "dangling link";
    }
    void whatASaveKeeps()
    {
        QFETCH(QString, kind);
        if (::geteuid() != 0)
            QSKIP("setting up files of several users needs root");
        if (usersGid() == gid_t(-1))
            QSKIP("no group \"users\" here");
        DataDir dir;
        QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777));
        const QString path = dir.file(QStringLiteral("page.html"));
        const QByteArray native = QFile::encodeName(path);
        dir.write(QStringLiteral("page.html"), "old");
        bool asNobody = false;
        uid_t owner = 0;
        gid_t group = 0;
        mode_t mode = 0644;
        QByteArray acl;
        if (kind.startsWith(u"own file") || kind == u"their file") {
            asNobody = true;
            owner = kind == u"their file" ? 0 : nobodyUid();
            group = kind == u"own file, foreign group" ? 0 : usersGid();
            mode = kind == u"own file, setgid" ? 02775 : kind == u"own file, foreign group" ? 0640 : 0664;
        } else if (kind == u"hard link") {
            QCOMPARE(::link(native.constData(), QFile::encodeName(dir.file(QStringLiteral("second.html"))).constData()), 0);
        } else if (kind == u"xattr") {
            if (::setxattr(native.constData(), "user.comment", "kept", 4, 0) != 0)
                QSKIP("this file system keeps no extended attributes of users");
        } else if (kind == u"acl") {
            // Owner rw, the user nobody r, group r, mask r, others nothing.
            const quint32 header = 2;
            struct Entry { quint16 tag, perm; quint32 id; } const list[] = {
                {1, 6, 0xffffffff}, {2, 4, nobodyUid()}, {4, 4, 0xffffffff}, {0x10, 4, 0xffffffff}, {0x20, 0, 0xffffffff}};
            acl = QByteArray(reinterpret_cast<const char *>(&header), 4)
                  + QByteArray(reinterpret_cast<const char *>(list), sizeof list);
            if (::setxattr(native.constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0) != 0)
                QSKIP("this file system keeps no access control lists");
            mode = 0640;
        } else if (kind == u"link") {
            QVERIFY(QFile::rename(path, dir.file(QStringLiteral("real.html"))));
            QVERIFY(QFile::link(dir.file(QStringLiteral("real.html")), path));
        } else if (kind == u"dangling link") {
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::link(dir.file(QStringLiteral("nowhere/real.html")), path));
        }
        if (!kind.contains(u"link") || kind == u"hard link") {
            QCOMPARE(::chown(native.constData(), owner, group), 0);
            QCOMPARE(::chmod(native.constData(), mode), 0);
        }

        if (asNobody)
            QCOMPARE(runChild("saveInChild", {{QStringLiteral("TARM_SAVE"), path}}, true), 0);
        else
            atomicfile::write(path, "new");

        if (kind == u"link") {
            QVERIFY(QFileInfo(path).isSymLink());
            QCOMPARE(dir.read(QStringLiteral("real.html")), QByteArray("new"));
            return;
        }
        if (kind == u"dangling link") {
            QVERIFY(!QFileInfo(path).isSymLink());
            QVERIFY(!QFileInfo::exists(dir.file(QStringLiteral("nowhere"))));
            QCOMPARE(dir.read(QStringLiteral("page.html")), QByteArray("new"));
            return;
        }
        QCOMPARE(dir.read(QStringLiteral("page.html")), QByteArray("new"));
        const struct stat st = statOf(path);
        QCOMPARE(st.st_uid, owner);
        QCOMPARE(st.st_gid, group);
        QCOMPARE(st.st_mode & 07777, mode);
        if (kind == u"hard link") {
            QCOMPARE(dir.read(QStringLiteral("second.html")), QByteArray("new"));
            QCOMPARE(st.st_nlink, nlink_t(2));
        }
        if (kind == u"xattr") {
            char value[16] = {};
            QCOMPARE(::getxattr(native.constData(), "user.comment", value, sizeof value), ssize_t(4));
            QCOMPARE(QByteArray(value), QByteArray("kept"));
        }
        if (kind == u"acl") {
            QByteArray value(256, '\0');
            const ssize_t n = ::getxattr(native.constData(), "system.posix_acl_access", value.data(), size_t(value.size()));
            QCOMPARE(value.left(n), acl);
        }
        atomicfile::waitUntilOnDisk();
        QCOMPARE(hiddenCopies(dir.path()), QStringList());
    }
    // In the child: one save of "new".
    void saveInChild()
    {
        const QString path = qEnvironmentVariable("TARM_SAVE");
        if (path.isEmpty())
            return;
        atomicfile::write(path, "new");
        atomicfile::waitUntilOnDisk();
    }

    // Written in place (here a file with two names): a failed write puts
    // the old bytes back; where that fails too, the error says where the
    // copy is; without a copy nothing is written.
    void inPlaceFailures()
    {
        DataDir dir;
        const QString path = dir.file(QStringLiteral("page.html"));
        dir.write(QStringLiteral("page.html"), "the previous version");
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(dir.file(QStringLiteral("second.html"))).constData()), 0);

        WriteFaults faults;
        faults.failNextWrite();
        QCOMPARE(errorOf([&] { atomicfile::write(path, QByteArray(1000, 'x'), &faults); }), QStringLiteral("Disk full"));
        QCOMPARE(dir.read(QStringLiteral("second.html")), QByteArray("the previous version"));
        QCOMPARE(entries(statepaths::backupFolder()), QStringList());

        faults.failNextWrite();
        faults.failNextRestore();
        const QString shown = errorOf([&] { atomicfile::write(path, QByteArray(1000, 'x'), &faults); });
        const QStringList kept = QDir(statepaths::backupFolder()).entryList({QStringLiteral("copy-*")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        const QString copy = statepaths::backupFolder() + u'/' + kept[0];
        QCOMPARE(shown, QStringLiteral("Не удалось восстановить %1; прежнее содержимое сохранено в %2.").arg(path, copy));
        QFile copyFile(copy);
        QVERIFY(copyFile.open(QIODevice::ReadOnly));
        QCOMPARE(copyFile.readAll(), QByteArray("the previous version"));
        QCOMPARE(statOf(copy).st_mode & 07777, mode_t(0600));
        QCOMPARE(statOf(statepaths::backupFolder()).st_mode & 07777, mode_t(0700));
        // The next start tells again where the copy is, and leaves the
        // file alone: it was this run's to write.
        dir.write(QStringLiteral("page.html"), "written again");
        QCOMPARE(inplacewrite::recoverAbandoned(), QStringList{shown});
        QCOMPARE(dir.read(QStringLiteral("second.html")), QByteArray("written again"));
        QVERIFY(QFile::remove(copy));

        // No copy, no save: the file stays as it was, and the message says
        // where the fault is.
        QVERIFY(QDir(statepaths::backupFolder()).removeRecursively());
        dir.write(QStringLiteral("in the way"), "x");
        qputenv("XDG_STATE_HOME", QFile::encodeName(dir.file(QStringLiteral("in the way"))));
        QCOMPARE(errorOf([&] { atomicfile::write(path, "new"); }),
                 QStringLiteral("Не удалось сохранить резервную копию в %1: Invalid filename")
                     .arg(statepaths::backupFolder()));
        QCOMPARE(dir.read(QStringLiteral("second.html")), QByteArray("written again"));
    }

    // A program killed while it wrote a file in place: the next start puts
    // the old bytes back, unless another program has replaced the file.
    void tornFileAfterACrash_data()
    {
        QTest::addColumn<bool>("replacedSince");
        QTest::newRow("left torn") << false;
        QTest::newRow("replaced since") << true;
    }
    void tornFileAfterACrash()
    {
        QFETCH(bool, replacedSince);
        DataDir dir;
        const QString path = dir.file(QStringLiteral("page.html"));
        const QByteArray old(100000, 'o');
        dir.write(QStringLiteral("page.html"), old);
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(dir.file(QStringLiteral("second.html"))).constData()), 0);
        QCOMPARE(runChild("killedSave", {{QStringLiteral("TARM_KILLED_SAVE"), path}}), 0);
        QCOMPARE(dir.read(QStringLiteral("page.html")), "half" + old.mid(4));
        if (replacedSince) {
            QVERIFY(QFile::remove(path));
            dir.write(QStringLiteral("page.html"), "theirs");
        }
        const QStringList said = inplacewrite::recoverAbandoned();
        QCOMPARE(said.size(), 1);
        if (replacedSince) {
            QVERIFY2(said[0].startsWith(QStringLiteral("Не удалось восстановить ") + path), qPrintable(said[0]));
            QCOMPARE(dir.read(QStringLiteral("page.html")), QByteArray("theirs"));
            QCOMPARE(QDir(statepaths::backupFolder()).entryList({QStringLiteral("copy-*")}, QDir::Files).size(), 1);
        } else {
            QCOMPARE(said[0], QStringLiteral("Файл %1 восстановлен после сбоя.").arg(path));
            QVERIFY(dir.read(QStringLiteral("page.html")) == old);
            QCOMPARE(entries(statepaths::backupFolder()), QStringList());
        }
        QCOMPARE(inplacewrite::recoverAbandoned(), QStringList());
    }

private:
    std::unique_ptr<QTemporaryDir> m_state;
};

QTEST_GUILESS_MAIN(TestReplace)
#include "tst_replace.moc"
