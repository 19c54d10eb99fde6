// Error texts, safe file replacement and loading text files.

#include "platform/atomicfile.h"
#include "platform/errors.h"
#include "platform/textfile.h"
#include "support/testsupport.h"

#include <QtTest>

#include <cerrno>

using testsupport::DataDir;
using testsupport::errorOf;

// Checks how I/O errors are worded, how a file is replaced without ever showing half a page, and
// how a text file is read into lines. The file tests each make their own DataDir, act on paths in
// it and compare the bytes, the permissions and the folder's listing afterwards, while errorOf
// turns a thrown error into its text. Part of a replacement goes on after the write has returned,
// so atomicfile::waitUntilOnDisk has to come before leftovers or descriptors are counted.
class TestFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows fit one rule: a full stop is added when the last character sorts after the full
    // stop itself, 0x2E. Blank (0x20), closing parenthesis (0x29), comma (0x2C) and hyphen (0x2D)
    // sort before it and stay as they are; the slash, 0x2F, is the first one after it and gets a
    // stop.
    void fullStopRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Disk full" << "Disk full.";
        QTest::newRow("digit") << "I/O error 28" << "I/O error 28.";
        QTest::newRow("cyrillic") << "Ошибка" << "Ошибка.";
        QTest::newRow("full stop") << "Done." << "Done.";
        QTest::newRow("comma") << "a," << "a,";
        QTest::newRow("hyphen") << "a-" << "a-";
        QTest::newRow("parenthesis") << "(a)" << "(a)";
        QTest::newRow("blank") << "a " << "a ";
        QTest::newRow("slash sorts after") << "/tmp/" << "/tmp/.";
        // There is no last character to look at here, and the text stays empty.
        QTest::newRow("empty") << "" << "";
    }
    void fullStopRule()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(tarm::withFullStop(text), shown);
    }

    // Several system errors share one text. Those without a text of their own keep their number,
    // which is built from the constant so that the row holds whatever value the platform gives it.
    void ioTexts_data()
    {
        QTest::addColumn<int>("err");
        QTest::addColumn<QString>("text");
        QTest::newRow("missing folder") << ENOENT << "Invalid filename";
        QTest::newRow("not a folder") << ENOTDIR << "Invalid filename";
        QTest::newRow("permission") << EACCES << "File access denied";
        QTest::newRow("read-only file system") << EROFS << "File access denied";
        QTest::newRow("a folder") << EISDIR << "File access denied";
        QTest::newRow("no space") << ENOSPC << "Disk full";
        QTest::newRow("file size limit") << EFBIG << "Disk full";
        QTest::newRow("too many files") << EMFILE << "Too many open files";
        QTest::newRow("other: I/O") << EIO << QStringLiteral("I/O error %1").arg(EIO);
        QTest::newRow("other: interrupted") << EINTR << QStringLiteral("I/O error %1").arg(EINTR);
    }
    void ioTexts()
    {
        QFETCH(int, err);
        QFETCH(QString, text);
        QCOMPARE(tarm::ioErrorFromErrno(err).text(), text);
    }

    // These numbers are the program's own codes and not errno values. On Linux ENOENT is 2 as
    // well, yet code 2 reads "File not found" while ioErrorFromErrno(ENOENT) gives "Invalid
    // filename", so the two must not be mixed. A code without a text, such as 32, shows its
    // number.
    void codeTexts()
    {
        QCOMPARE(tarm::ioErrorText(2), QStringLiteral("File not found"));
        QCOMPARE(tarm::ioErrorText(100), QStringLiteral("Read beyond end of file"));
        QCOMPARE(tarm::ioErrorText(106), QStringLiteral("Invalid numeric input"));
        QCOMPARE(tarm::ioErrorText(32), QStringLiteral("I/O error 32"));
        QCOMPARE(tarm::cannotOpenFile(QStringLiteral("/x y")).text(), QStringLiteral("Cannot open file /x y"));
    }

    void writeCreatesAndReplaces()
    {
        DataDir dir;
        const QString path = dir.file(QStringLiteral("page.html"));
        atomicfile::write(path, "first");
        QCOMPARE(dir.read(QStringLiteral("page.html")), QByteArray("first"));
        // Read permission for others serves as the mark to look for: the second write puts a new
        // copy under the name, and the copy has to take over the old file's permissions.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        atomicfile::write(path, "second");
        QCOMPARE(dir.read(QStringLiteral("page.html")), QByteArray("second"));
        // Qt reports the rights of the running user beside those of the owner. The test owns the
        // file, so both sets are expected although only the owner's was set.
        QCOMPARE(QFile::permissions(path),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
                     | QFileDevice::ReadOther);
        // No temporary file is left behind: the old file, which swapped
        // names with the new copy, goes once the copy is on the disk.
        atomicfile::waitUntilOnDisk();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("page.html")});
    }

    // A file written piece by piece: nothing shows under the name until
    // commit, an abandoned one leaves the old file, and the descriptors kept
    // to make each copy durable are all given back.
    void replacementInPieces()
    {
        DataDir dir;
        const QString path = dir.file(QStringLiteral("page.html"));
        dir.write(QStringLiteral("page.html"), "old");
        {
            // The inner block ends without commit, so the destructor has to drop the pieces
            // written.
            atomicfile::Replacement file(path);
            file.write("new ");
            file.write("text");
            QCOMPARE(dir.read(QStringLiteral("page.html")), QByteArray("old"));
        }
        QCOMPARE(dir.read(QStringLiteral("page.html")), QByteArray("old"));
        // Nothing is waited for here: an abandoned copy has to be gone as soon as its block ends.
        // Hidden entries are listed too, so a leftover whose name starts with a dot would show.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("page.html")});

        // Counts the process's open descriptors through /proc, which ties the test to Linux. The
        // one that the listing itself opens is in both counts and cancels out.
        const auto openFiles = [] { return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(); };
        // Work still pending from earlier writes holds descriptors, and counting before it ends
        // would make the starting number too high.
        atomicfile::waitUntilOnDisk();
        const qsizetype before = openFiles();
        for (int i = 0; i < 40; ++i) {
            atomicfile::Replacement file(path);
            file.write(QByteArray::number(i));
            file.write(" pieces");
            file.commit();
            // The new text must be readable straight after commit, without waiting: the wait is
            // for the disk, not for the name.
            QCOMPARE(dir.read(QStringLiteral("page.html")), QByteArray::number(i) + " pieces");
        }
        atomicfile::waitUntilOnDisk();
        QCOMPARE(openFiles(), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("page.html")});
    }

    void writeFollowsSymbolicLinks()
    {
        DataDir dir;
        dir.write(QStringLiteral("real.html"), "old");
        QVERIFY(QFile::link(dir.file(QStringLiteral("real.html")), dir.file(QStringLiteral("link.html"))));
        atomicfile::write(dir.file(QStringLiteral("link.html")), "new");
        QCOMPARE(dir.read(QStringLiteral("real.html")), QByteArray("new"));
        // Renaming a new copy over the link's own name would turn the link into a plain file and
        // leave real.html old.
        QVERIFY(QFileInfo(dir.file(QStringLiteral("link.html"))).isSymLink());
    }

    void writeFailures()
    {
        DataDir dir;
        QCOMPARE(errorOf([&] { atomicfile::write(dir.file(QStringLiteral("no/such/folder.html")), "x"); }),
                 QStringLiteral("Invalid filename"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        QCOMPARE(errorOf([&] { atomicfile::write(dir.file(QStringLiteral("folder")), "x"); }),
                 QStringLiteral("File access denied"));
        // 300 characters are more than the 255 bytes Linux file systems commonly allow in a name.
        // The error reads like the one for a missing folder.
        QCOMPARE(errorOf([&] { atomicfile::write(dir.file(QString(300, u'a')), "x"); }),
                 QStringLiteral("Invalid filename"));
    }

    void fullDiskLeavesTheOldFileWhole()
    {
        DataDir dir;
        dir.write(QStringLiteral("page.html"), "the previous version");
        WriteFaults faults;
        // The fault is set to hit the next write, so the failure comes while the copy is being
        // made and the old file still has its name.
        faults.failNextWrite();
        QCOMPARE(errorOf([&] { atomicfile::write(dir.file(QStringLiteral("page.html")), QByteArray(1000, 'x'), &faults); }),
                 QStringLiteral("Disk full"));
        QCOMPARE(dir.read(QStringLiteral("page.html")), QByteArray("the previous version"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("page.html")});
    }

    void permissionsAsAUser()
    {
        // Permission bits do not stop root, so the refusals below would not happen for it. When
        // the helper returns true, this process leaves the checks out.
        if (testsupport::rerunUnprivileged("permissionsAsAUser"))
            return;
        DataDir dir;
        // A read-only file in a writable folder is not replaced.
        dir.write(QStringLiteral("ro.html"), "keep");
        // Renaming over a file needs rights on the folder only, so the system would let this one
        // be replaced. The refusal has to come from looking at the file's own permissions.
        QFile::setPermissions(dir.file(QStringLiteral("ro.html")), QFileDevice::ReadOwner);
        QCOMPARE(errorOf([&] { atomicfile::write(dir.file(QStringLiteral("ro.html")), "x"); }),
                 QStringLiteral("File access denied"));
        QCOMPARE(dir.read(QStringLiteral("ro.html")), QByteArray("keep"));

        // A read-only folder: no new file, but a writable file in it is saved.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("locked")));
        dir.write(QStringLiteral("locked/w.html"), "old");
        // Without write permission on the folder no name in it can be made or changed, so w.html
        // cannot be saved by swapping in a copy. The execute bit stays, as files inside cannot be
        // reached without it.
        QFile::setPermissions(dir.file(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QCOMPARE(errorOf([&] { atomicfile::write(dir.file(QStringLiteral("locked/new.html")), "x"); }),
                 QStringLiteral("File access denied"));
        atomicfile::write(dir.file(QStringLiteral("locked/w.html")), "new");
        QCOMPARE(dir.read(QStringLiteral("locked/w.html")), QByteArray("new"));
        // Files in the folder can be removed again only once it is writable.
        QFile::setPermissions(dir.file(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        // A file nobody may read cannot be loaded.
        dir.write(QStringLiteral("secret.html"), "x");
        QFile::setPermissions(dir.file(QStringLiteral("secret.html")), QFileDevice::WriteOwner);
        QCOMPARE(errorOf([&] { textfile::read(dir.file(QStringLiteral("secret.html"))); }),
                 QStringLiteral("Cannot open file ") + dir.file(QStringLiteral("secret.html")));
    }

    void readText()
    {
        DataDir dir;
        // Three kinds of line end in one file: CR LF, LF and a final CR. Each becomes one LF,
        // except the last, which ends the text and is left out.
        dir.write(QStringLiteral("a.txt"), "\xCF\xF0\xE8\r\n\xE2\xE5\xF2\n!\r");
        QCOMPARE(textfile::read(dir.file(QStringLiteral("a.txt"))), QStringLiteral("При\nвет\n!"));
        QCOMPARE(errorOf([&] { textfile::read(dir.file(QStringLiteral("none.txt"))); }),
                 QStringLiteral("Cannot open file ") + dir.file(QStringLiteral("none.txt")));
        QCOMPARE(errorOf([&] { textfile::read(dir.path()); }),
                 QStringLiteral("Cannot open file ") + dir.path());
    }
};

QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
