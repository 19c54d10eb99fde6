// Open and Save in the window under the faults another program or the
// system makes: a file that is not a regular file or does not fit in
// memory is refused with the page left alone, and a page changed on disk
// since it was opened or saved is overwritten only when the user says so.

#include "app/mainwindow.h"
#include "editor/editorpane.h"
#include "platform/textfile.h"
#include "support/testsupport.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;

namespace {

// Drives Open and Save through the window's actions with scripted dialog answers, then compares
// the dialogs' texts, the page and the bytes on disk. The refusal test first opens a good page, so
// that there is something a refused file could spoil. The other test opens, edits and saves a
// page, alters its file behind the program's back and saves again. File status read straight from
// the system lets it prove that one of these alterations shows in the change time alone.
struct stat statOf(const QString &path)
{
    // Zeroed, so a failed stat gives zeros rather than stray values. The word struct is needed
    // because a function has the same name.
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

// Dialog texts are compared as title, bar and message; %1 takes the page's full path.
const QString kChanged = QStringLiteral("Тарм | Файл %1 изменен другой программой. Перезаписать его?");

} // namespace

class TestSaveOpen : public ProgramTest {
    Q_OBJECT

    // Opens path through the Open command; returns what the dialogs said.
    QStringList open(const QString &path, bool refused)
    {
        // An unscripted dialog has no answer waiting, so refused must say beforehand whether a
        // message will follow the file dialog.
        ModalScript answers;
        answers.then(chooseFile(path));
        if (refused)
            answers.then(pressButton(QStringLiteral("OK")));
        w->control<QAction>("Action1")->trigger();
        // The text comes back as if a dialog had said it, so the caller's comparison fails and
        // prints it.
        if (!testsupport::waitForOpen())
            return {QStringLiteral("the Open never ended")};
        // The first entry is the file dialog itself. Without it, an empty list means that the file
        // opened with no message.
        return answers.shown().mid(1);
    }

private Q_SLOTS:
    void refusedOpen_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        const QString notRegular = QStringLiteral("Это не обычный файл.");
        QTest::newRow("FIFO") << "fifo" << notRegular;
        QTest::newRow("endless device") << "/dev/zero" << notRegular;
        QTest::newRow("empty device") << "/dev/null" << notRegular;
        QTest::newRow("folder") << "folder" << notRegular;
        QTest::newRow("bigger than the memory available") << "huge"
                                                          << QStringLiteral("Недостаточно памяти, чтобы открыть файл.");
        // 2 GB of NUL bytes, one line of more characters than the document
        // has positions: refused once read, never decoded.
        QTest::newRow("longer than the document holds") << "long"
                                                        << QStringLiteral("Недостаточно памяти, чтобы открыть файл.");
    }
    void refusedOpen()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        // A kind that starts with a slash is the path itself, such as /dev/zero; any other becomes
        // a name in the data directory, where the branches below create it.
        QString path = kind.startsWith(u'/') ? kind : m_dir->file(kind);
        if (kind == u"fifo") {
            // No process writes to this FIFO, so a plain blocking open for reading would hang
            // instead of failing.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == u"folder") {
            QVERIFY(QDir().mkdir(path));
        } else if (kind == u"huge") {
            QFile huge(path);
            QVERIFY(huge.open(QIODevice::WriteOnly));
            // The file is made as large as the memory available at this moment. Resizing leaves it
            // sparse, so it needs hardly any disk space, and the figure must be positive for the
            // case to mean anything.
            const qint64 available = textfile::availableMemory();
            QVERIFY(available > 0);
            if (!huge.resize(available))
                QSKIP("this file system takes no sparse file that large");
        } else if (kind == u"long") {
            if (qEnvironmentVariableIsEmpty("TARM_BIG_FILES"))
                QSKIP("a file of 2 GB is read in tst_saveopen_big, which runs alone");
            QFile sparse(path);
            QVERIFY(sparse.open(QIODevice::WriteOnly));
            // 2147483648 bytes, one more than the largest int, the type in which QTextDocument
            // counts its positions.
            if (!sparse.resize(qint64(1) << 31))
                QSKIP("this file system takes no sparse file that large");
        } else if (!QFileInfo::exists(path)) {
            QSKIP("no such device here");
        }
        // The good page is opened before the bad path, to show that a refusal replaces neither the
        // text nor the file name.
        m_dir->write(QStringLiteral("page.html"), "the page\r\n");
        QCOMPARE(open(m_dir->file(QStringLiteral("page.html")), false), QStringList());
        const QString before = w->RichEdit1->toPlainText();

        QCOMPARE(open(path, true), QStringList{QStringLiteral("tarm | Cannot open file ") + path + u'\n' + reason});
        QCOMPARE(w->RichEdit1->toPlainText(), before);
        QCOMPARE(before, QStringLiteral("the page"));
        // Were the name to change, the next Save would go to the refused path.
        QCOMPARE(w->currentFileName(), m_dir->file(QStringLiteral("page.html")));
    }

    // Save after another program wrote the file: asked; "Отмена" writes
    // nothing and the page stays modified, "Перезаписать" writes it.
    void changedOnDisk_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("answer");
        QTest::newRow("rewritten, cancelled") << "rewritten" << true << "Отмена";
        QTest::newRow("rewritten, overwritten") << "rewritten" << true << "Перезаписать";
        QTest::newRow("replaced by a new file") << "replaced" << true << "Отмена";
        QTest::newRow("same bytes, later time") << "touched" << true << "Отмена";
        QTest::newRow("same size, time set back") << "set back" << true << "Отмена";
        // With the file gone there is nothing of another program's to lose, so Save writes it
        // again without asking.
        QTest::newRow("removed") << "removed" << false << "";
        QTest::newRow("untouched") << "none" << false << "";
    }
    void changedOnDisk()
    {
        QFETCH(QString, change);
        QFETCH(bool, asked);
        QFETCH(QString, answer);
        const QString path = m_dir->file(QStringLiteral("page.html"));
        m_dir->write(QStringLiteral("page.html"), "opened\r\n");
        QCOMPARE(open(path, false), QStringList());
        // The final line end is not a line in the editor, so Return and "mine" after "opened" give
        // the two lines checked below.
        w->RichEdit1->moveCursor(QTextCursor::End);
        QTest::keyClick(w->RichEdit1, Qt::Key_Return);
        QTest::keyClicks(w->RichEdit1, QStringLiteral("mine"));
        {
            // One save first: the identity kept is the saved file's.
            ModalScript none;
            // The script is empty because this save must ask nothing: the file is still as it was
            // opened.
            w->control<QAction>("save")->trigger();
            QCOMPARE(none.shown(), QStringList());
        }
        QCOMPARE(m_dir->read(QStringLiteral("page.html")), QByteArray("opened\r\nmine\r\n"));
        // Modifies the page again, so that the save under test has something to write.
        QTest::keyClicks(w->RichEdit1, QStringLiteral(" again"));

        // What the disk must hold after a cancelled save. The cases that change only the time keep
        // these bytes.
        QByteArray theirs = "opened\r\nmine\r\n";
        if (change == u"rewritten") {
            theirs = "another program's text\r\n";
            m_dir->write(QStringLiteral("page.html"), theirs);
        } else if (change == u"replaced") {
            theirs = "a new file\r\n";
            // The new file is written while the old one still exists, so the two cannot share an
            // inode number. The old one is removed first because QFile::rename does not overwrite.
            m_dir->write(QStringLiteral("new.html"), theirs);
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::rename(m_dir->file(QStringLiteral("new.html")), path));
        } else if (change == u"touched") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // ReadWrite does not truncate, so the bytes stay. Five seconds ahead is a clear
            // difference even where file times are coarse.
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
        } else if (change == u"set back") {
            // Rewritten in place to the same size, the modification time put
            // back: only the change time tells (once the clock has moved on
            // from the save's).
            theirs = "OPENED\r\nMINE\r\n";
            // Taken once, before the first rewrite, so that every attempt is measured against the
            // program's own save.
            const struct stat saved = statOf(path);
            const auto rewriteSetBack = [&] {
                QFile file(path);
                // Flushed before the time is set back, as a write reaching the file afterwards
                // would move the modification time again. The new text has the same 14 bytes as
                // the saved one.
                if (!file.open(QIODevice::ReadWrite) || file.write(theirs) != theirs.size() || !file.flush())
                    return false;
                // The first entry is the access time, left alone; the second puts back the saved
                // modification time to the nanosecond.
                const timespec times[2] = {{0, UTIME_OMIT}, saved.st_mtim};
                ::futimens(file.handle(), times);
                file.close();
                const struct stat now = statOf(path);
                // True only if inode, size and modification time all match and the change time
                // differs, which futimens cannot set to a chosen value.
                return now.st_ino == saved.st_ino && now.st_size == saved.st_size
                       && now.st_mtim.tv_sec == saved.st_mtim.tv_sec && now.st_mtim.tv_nsec == saved.st_mtim.tv_nsec
                       && (now.st_ctim.tv_sec != saved.st_ctim.tv_sec || now.st_ctim.tv_nsec != saved.st_ctim.tv_nsec);
            };
            // The clock behind file times moves in steps, so a rewrite right after the save may
            // get the same change time. The whole rewrite is repeated until it differs.
            QTRY_VERIFY(rewriteSetBack());
        } else if (change == u"removed") {
            QVERIFY(QFile::remove(path));
        }

        ModalScript answers;
        // Where no question is expected the script stays empty, and the comparison below requires
        // that nothing was shown.
        if (asked)
            answers.then(pressButton(answer));
        w->control<QAction>("save")->trigger();
        QCOMPARE(answers.shown(), asked ? QStringList{kChanged.arg(path)} : QStringList());
        // A save goes through when nothing was asked or when the user chose to overwrite; the
        // file, the panel and the modified flag must all agree with this.
        const bool written = !asked || answer == u"Перезаписать";
        QCOMPARE(m_dir->read(QStringLiteral("page.html")), written ? QByteArray("opened\r\nmine again\r\n") : theirs);
        QCOMPARE(w->panelText(1), written ? QString() : QStringLiteral("Изменен"));
        QCOMPARE(w->RichEdit1->document()->isModified(), !written);
        if (!written)
            return;
        // Saved: the next save asks nothing.
        ModalScript none;
        // After an overwrite, or after a removed file was written anew, the program must know the
        // new file as its own.
        w->control<QAction>("save")->trigger();
        QCOMPARE(none.shown(), QStringList());
    }
};

// Runs each data row as a test of its own, within one QApplication.
QTEST_MAIN(TestSaveOpen)
#include "tst_saveopen.moc"
