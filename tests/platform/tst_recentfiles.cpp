// The recent-files list in the state folder: order, length, the names it
// refuses, the file's bytes and mode, and two processes adding at once.
#include "platform/recentfiles.h"
#include "platform/statepaths.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString listFile()
{
    return statepaths::folder() + QStringLiteral("/recent");
}

QStringList paths(const char *prefix, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("/home/u/%1%2.html").arg(QLatin1String(prefix)).arg(i);
    return list;
}

} // namespace

class TestRecentFiles : public QObject {
    Q_OBJECT

private slots:
    void init() { QFile::remove(listFile()); }

    void newestFirstAndAtMostTen()
    {
        QCOMPARE(recentfiles::read(), QStringList());
        for (const QString &path : paths("p", 12))
            recentfiles::add(path);
        QStringList expected = paths("p", 12).mid(2);
        std::reverse(expected.begin(), expected.end());
        QCOMPARE(recentfiles::read(), expected);

        // Opened again, a page moves to the top and is listed once.
        recentfiles::add(QStringLiteral("/home/u/p5.html"));
        QCOMPARE(recentfiles::read().first(), QStringLiteral("/home/u/p5.html"));
        QCOMPARE(recentfiles::read().count(QStringLiteral("/home/u/p5.html")), 1);
        QCOMPARE(recentfiles::read().size(), 10);

        recentfiles::remove(QStringLiteral("/home/u/p5.html"));
        QVERIFY(!recentfiles::read().contains(QStringLiteral("/home/u/p5.html")));
        QCOMPARE(recentfiles::read().size(), 9);
    }

    // UTF-8, a path a line, readable by the user alone.
    void fileBytesAndMode()
    {
        recentfiles::add(QStringLiteral("/home/u/сайт/a.html"));
        recentfiles::add(QStringLiteral("/home/u/b c.html"));
        QFile file(listFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("/home/u/b c.html\n/home/u/\xD1\x81\xD0\xB0\xD0\xB9\xD1\x82/a.html\n"));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(listFile()).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), 0600);
    }

    // A name holding a line break would read back as two entries.
    void namesWithLineBreaksAreNotListed()
    {
        recentfiles::add(QStringLiteral("/home/u/a.html"));
        recentfiles::add(QStringLiteral("/home/u/two\nlines.html"));
        recentfiles::add(QStringLiteral("/home/u/carriage\rreturn.html"));
        QCOMPARE(recentfiles::read(), QStringList{QStringLiteral("/home/u/a.html")});
    }

    // Two instances adding at the same moment lose no entry: each change
    // is merged with what the file holds under a lock.
    void twoProcessesLoseNothing()
    {
        const QStringList first = paths("first", 5), second = paths("second", 5);
        pid_t children[2];
        for (int child = 0; child < 2; ++child) {
            children[child] = ::fork();
            QVERIFY(children[child] >= 0);
            if (children[child] == 0) {
                for (int round = 0; round < 20; ++round) {
                    for (const QString &path : child == 0 ? first : second)
                        recentfiles::add(path);
                }
                ::_exit(0);
            }
        }
        for (pid_t child : children) {
            int status = 0;
            QCOMPARE(::waitpid(child, &status, 0), child);
            QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        QStringList got = recentfiles::read();
        QCOMPARE(got.size(), 10);
        got.sort();
        QStringList all = first + second;
        all.sort();
        QCOMPARE(got, all);
    }
};

QTEST_APPLESS_MAIN(TestRecentFiles)
#include "tst_recentfiles.moc"
