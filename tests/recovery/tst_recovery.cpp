// The recovery journal in one process: what it holds and when it goes,
// the bars that offer an ended run's journal back and each of their
// answers, and when writes are due.

#include "app/mainwindow.h"
#include "editor/editorpane.h"
#include "editor/pagetext/pagetext.h"
#include "platform/fileidentity.h"
#include "platform/heldrecord.h"
#include "recovery/journalschedule.h"
#include "recovery/recovery.h"
#include "support/recoverysupport.h"
#include "support/testsupport.h"

#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;
using namespace recoverytest;

namespace {

// Mixes Cyrillic, no-break spaces, a line break and a check mark that Windows-1251 has no byte
// for, so a journal kept in the page's own encoding, or one that turned no-break spaces into plain
// ones, would not compare equal.
const QString kTyped = QStringLiteral("Привет,\u00A0мир ✓\n<p>\u00A0\u00A0абв</p>");

// Keeps the permission bits together with set-user-ID, set-group-ID and sticky. A path that cannot
// be examined gives 0, so a missing file fails a comparison with 0600 or 0700 and is not mistaken
// for a match.
mode_t modeOf(const QString &path)
{
    // The struct keyword is needed because the function stat hides the type of the same name.
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

// Each test, and each data row, runs between init() and cleanup() with a state folder of its own,
// so a journal left by one row is never offered in the next. Tests that need an earlier run's
// journal either plant a file with leaveJournal() or writeJournalFile() before calling
// offerRecovery(), or stop and start the program within the test.
class TestRecovery : public ProgramTest {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_state;

    // Looked up anew on each call, since some tests stop and start the program halfway and a kept
    // pointer would belong to the earlier run.
    Journal *journal() const { return w->findChild<Recovery *>()->journal(); }
    Recovery *bars() const { return w->findChild<Recovery *>(); }

    // Types into the pane and waits until the journal holds the pane's text.
    QString typeAndJournal(const QString &text)
    {
        // The text goes in at the caret, so the expected value is read back from the pane and not
        // taken from the argument. An empty argument types nothing and just brings on a write of
        // what is there.
        type(w->RichEdit1, text);
        journal()->writeNow();
        const QString expected = paneText(w->RichEdit1);
        // QTRY_COMPARE leaves its function with a bare return when it fails, which a function
        // returning QString cannot have; the lambda takes that return. A failure is still
        // recorded, but the code after it runs on, and value(0) then gives an empty name where an
        // index would be out of range.
        [&] { QTRY_COMPARE(journals().size(), 1); }();
        [&] { QTRY_COMPARE(parseJournal(readJournal(journals().value(0))).text, expected); }();
        return expected;
    }

    // Searches by object name at any depth, so bars for damaged journals, which carry another
    // name, are not counted.
    QList<QFrame *> recoveryBars() const { return bars()->findChildren<QFrame *>(QStringLiteral("RecoveryBar")); }

private Q_SLOTS:
    void init()
    {
        // The variable has to point at the new folder before start(), so that the program never
        // looks in the state folder of the user running the tests.
        m_state = std::make_unique<QTemporaryDir>();
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_state->path()));
        start();
    }
    void cleanup()
    {
        // The program goes first, while its state folder still exists; resetting the pointer then
        // deletes the folder. Tests that stop the program themselves bring a second stop() here.
        stop();
        m_state.reset();
    }

    void writesAreDue_data()
    {
        // Times are in milliseconds on one clock, and -1 stands for an edit or write that has not
        // happened. The values carry the ll suffix because QTest wants each one to have exactly
        // its column's type.
        QTest::addColumn<qint64>("now");
        QTest::addColumn<qint64>("lastEdit");
        QTest::addColumn<qint64>("firstUnwritten");
        QTest::addColumn<qint64>("lastWrite");
        QTest::addColumn<qint64>("pageChars");
        QTest::addColumn<qint64>("delay");
        // Due 2000 after the last edit: 1000 + 2000 - 1000 = 2000.
        QTest::newRow("2 s after one edit") << 1000ll << 1000ll << 1000ll << -1ll << 100ll << 2000ll;
        // The last edit alone would give 30500, but the first unwritten one sets a limit of 0 +
        // 30000. The earlier counts: 30000 - 29000 = 1000.
        QTest::newRow("typing on: 30 s after the first") << 29000ll << 28500ll << 0ll << -1ll << 100ll << 1000ll;
        // The limit of 30000 passed 10000 ago, and the delay is 0, not negative.
        QTest::newRow("overdue") << 40000ll << 39900ll << 0ll << -1ll << 100ll << 0ll;
        // With no edit since, only the limit counts: 5000 + 30000 - 5000 = 30000.
        QTest::newRow("after a failure: 30 s") << 5000ll << -1ll << 5000ll << 4000ll << 100ll << 30000ll;
        // The edit would be due at 12000, but a page this long also waits 60000 from the last
        // write, until 65000. The later counts: 65000 - 10000 = 55000.
        QTest::newRow("over 64 MB: once a minute")
            << 10000ll << 10000ll << 10000ll << 5000ll << (65ll << 20) << 55000ll;
        // The minute ended at 65000, so the usual 2 s after the edit decide: 71000 - 70000 = 1000.
        QTest::newRow("over 64 MB, a minute gone")
            << 70000ll << 69000ll << 69000ll << 5000ll << (65ll << 20) << 1000ll;
        // The bound itself is not yet over it, so the last write at 5000 holds nothing back: 12000
        // - 10000 = 2000.
        QTest::newRow("64 MB exactly: as any page")
            << 10000ll << 10000ll << 10000ll << 5000ll << (64ll << 20) << 2000ll;
    }
    void writesAreDue()
    {
        QFETCH(qint64, now);
        QFETCH(qint64, lastEdit);
        QFETCH(qint64, firstUnwritten);
        QFETCH(qint64, lastWrite);
        QFETCH(qint64, pageChars);
        QFETCH(qint64, delay);
        QCOMPARE(journalschedule::delay(now, lastEdit, firstUnwritten, lastWrite, pageChars), delay);
    }

    void typedTextIsJournaled()
    {
        QVERIFY(journals().isEmpty());
        type(w->RichEdit1, kTyped);
        const QString expected = paneText(w->RichEdit1);
        // Written by itself, 2 s after the last key.
        QTRY_COMPARE_WITH_TIMEOUT(journals().size(), 1, 6000);
        const QString name = journals().value(0);
        // The process id in front keeps apart the journals of instances that share one folder.
        QVERIFY2(QRegularExpression(QStringLiteral("^%1-\\d+\\.rec$").arg(::getpid())).match(name).hasMatch(),
                 qPrintable(name));
        // The wait above ends as soon as a file is there; the contents are read only once the
        // journal has nothing under way.
        QTRY_VERIFY(journal()->isIdle());
        const Read read = parseJournal(readJournal(name));
        QCOMPARE(read.text, expected);
        // A page that has no file yet is recorded with an empty name, not with a made-up one.
        QCOMPARE(read.header.fileName, QString());
        // The format by the names the status bar shows.
        QCOMPARE(read.header.encoding, QStringLiteral("Windows-1251 · CR LF"));
        // Text offsets and document positions agree here because no line is long enough to be
        // split; longLineJournaledAndRestored() covers the case where they differ.
        QCOMPARE(read.header.caret, w->RichEdit1->textCursor().position());
        QVERIFY(qAbs(read.header.written.secsTo(QDateTime::currentDateTime())) < 60);
        // The UTF-8 bytes themselves: the no-break spaces and the check mark.
        QVERIFY(readJournal(name).contains("Привет,\xC2\xA0мир \xE2\x9C\x93\n<p>\xC2\xA0\xC2\xA0"));
        // Folder and file are open to their owner alone, since they hold the text of unsaved
        // pages.
        QCOMPARE(modeOf(statepaths::recoveryFolder()), mode_t(0700));
        QCOMPARE(modeOf(QDir(statepaths::recoveryFolder()).filePath(name)), mode_t(0600));
        // Held: no look for abandoned journals takes it.
        QVERIFY(heldrecord::takeAbandoned(statepaths::Folder::Recovery).empty());

        // The next write replaces it under the same name.
        type(w->RichEdit1, QStringLiteral("ещё"));
        // Types nothing more: it starts the write of the letters just typed without the 2 s wait.
        typeAndJournal(QString());
        QCOMPARE(journals(), QStringList{name});
        QCOMPARE(parseJournal(readJournal(name)).text, paneText(w->RichEdit1));
    }

    void journalGoes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Save") << "save";
        QTest::newRow("New answered Не сохранять") << "new";
        QTest::newRow("Open answered Не сохранять") << "open";
        QTest::newRow("undo back to the saved state") << "undo";
        QTest::newRow("a normal close") << "close";
    }
    // Each row leaves the page without unsaved changes by a different way, after which the journal
    // has to be gone and stay gone.
    void journalGoes()
    {
        QFETCH(QString, how);
        m_dir->write(QStringLiteral("other.html"), "<p>other</p>\r\n");
        typeAndJournal(QStringLiteral("абв"));
        // Answers are queued before the call that opens the dialogs, because a modal dialog does
        // not return to the test until it is answered.
        ModalScript answers;
        if (how == u"save") {
            answers.then(chooseFile(m_dir->file(QStringLiteral("saved.html"))));
            w->save();
        } else if (how == u"new") {
            answers.then(pressButton(QStringLiteral("Не сохранять")));
            w->newPage();
        } else if (how == u"open") {
            // The order is that of the dialogs: first the question about the unsaved text, then
            // the choice of file.
            answers.then(pressButton(QStringLiteral("Не сохранять")))
                .then(chooseFile(m_dir->file(QStringLiteral("other.html"))));
            w->openPage();
        } else if (how == u"undo") {
            // How many undo steps the typing made is not assumed; the modified flag says when the
            // saved state is reached.
            while (w->RichEdit1->document()->isModified())
                w->undo();
        } else {
            // Returns early because the checks below ask the running program's journal, which is
            // gone after stop().
            stop();
            QCOMPARE(journals(), QStringList());
            return;
        }
        // No answer left over means that every expected dialog really came up.
        QCOMPARE(answers.pending(), 0);
        QTRY_COMPARE(journals(), QStringList());
        // Nothing comes back without a change.
        QTest::qWait(100);
        QVERIFY(journal()->isIdle());
        QCOMPARE(journals(), QStringList());
    }

    void answers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("Восстановить") << "Восстановить";
        QTest::newRow("Не восстанавливать") << "Не восстанавливать";
        QTest::newRow("Позже") << "Позже";
    }
    // One planted journal goes through the checks common to all bars, then the row's button is
    // pressed. Two answers leave the pane's text as it was and return early; what follows them is
    // for restoring alone.
    void answers()
    {
        QFETCH(QString, answer);
        const QString page = m_dir->file(QStringLiteral("index.html"));
        const QString text = QStringLiteral("<p>Текст\u00A0✓</p>\n\nконец");
        // A fixed moment lets the message be compared as a literal; its seconds are not shown.
        const QDateTime when(QDate(2026, 12, 24), QTime(18, 30, 12));
        // Offset 5 lies after "<p>Те": three characters of markup and two letters. The "!" typed
        // later lands there, as the saved bytes show.
        leaveJournal(QStringLiteral("1-2.rec"), text, page, when, 5);
        const QString before = paneText(w->RichEdit1);
        w->offerRecovery();
        QCOMPARE(recoveryBars().size(), 1);
        QFrame *bar = recoveryBars().value(0);
        QVERIFY(bar->isVisible());
        const auto *message = bar->findChild<QLabel *>(QStringLiteral("RecoveryMessage"));
        QCOMPARE(message->text(), QStringLiteral("Найден несохраненный текст от 24.12.2026 18:30 (index.html)."));
        // Above the pane, and the pane keeps the keyboard.
        QVERIFY(bar->mapTo(w, QPoint(0, bar->height())).y() <= w->RichEdit1->mapTo(w, QPoint(0, 0)).y());
        QVERIFY(w->RichEdit1->hasFocus());
        for (const char *name : {"RestoreButton", "DiscardJournalButton", "LaterButton"}) {
            auto *button = bar->findChild<QPushButton *>(QLatin1String(name));
            QVERIFY2(button, name);
            QCOMPARE(button->accessibleName(), button->text());
        }
        // Held meanwhile: another instance's look finds nothing.
        QVERIFY(heldrecord::takeAbandoned(statepaths::Folder::Recovery).empty());

        auto *button = bar->findChild<QPushButton *>(answer == u"Восстановить" ? "RestoreButton"
                                                     : answer == u"Позже"      ? "LaterButton"
                                                                                : "DiscardJournalButton");
        QCOMPARE(button->text(), answer);
        QTest::mouseClick(button, Qt::LeftButton);
        // Waited for, since the bar need not be gone by the time the click returns.
        QTRY_VERIFY(recoveryBars().isEmpty());
        QVERIFY(!bars()->isVisible());

        if (answer == u"Не восстанавливать") {
            QTRY_COMPARE(journals(), QStringList());
            QCOMPARE(paneText(w->RichEdit1), before);
            return;
        }
        if (answer == u"Позже") {
            QCOMPARE(journals(), QStringList{QStringLiteral("1-2.rec")});
            QCOMPARE(paneText(w->RichEdit1), before);
            // Let go: the next start offers it again.
            stop();
            start();
            w->offerRecovery();
            QCOMPARE(recoveryBars().size(), 1);
            return;
        }
        QCOMPARE(paneText(w->RichEdit1), text);
        QCOMPARE(w->currentFileName(), page);
        QCOMPARE(w->RichEdit1->textCursor().position(), 5);
        // The caret panel shows the restored caret's place, as a key there
        // would.
        const QString caretShown = w->panelText(2);
        // Shift alone changes no text, but makes the panel take the caret's place afresh for
        // comparison.
        QTest::keyClick(w->RichEdit1, Qt::Key_Shift);
        QCOMPARE(caretShown, w->panelText(2));
        QCOMPARE(caretShown, QStringLiteral("0 : 5"));
        QCOMPARE(w->panelText(1), QStringLiteral("Изменен"));
        QVERIFY(w->RichEdit1->document()->isModified());
        // Still there, and now this instance's: held, and rewritten with
        // the next change.
        QCOMPARE(journals(), QStringList{QStringLiteral("1-2.rec")});
        QVERIFY(heldrecord::takeAbandoned(statepaths::Folder::Recovery).empty());
        type(w->RichEdit1, QStringLiteral("!"));
        journal()->writeNow();
        QTRY_COMPARE(parseJournal(readJournal(QStringLiteral("1-2.rec"))).text, paneText(w->RichEdit1));

        // Save asks for the name, starting at the journal's, even where the
        // last Save left the flag that saves without asking.
        m_dir->write(QStringLiteral("_opt.conf"), "[main]\r\nnum=1\r\n");
        QString offered;
        ModalScript script;
        // The dialog's selection is noted before chooseFile() makes its own, otherwise the test
        // would read back its own answer.
        script.then([&](QDialog &dialog) {
            offered = static_cast<QFileDialog &>(dialog).selectedFiles().value(0);
            return chooseFile(page)(dialog);
        });
        w->save();
        QCOMPARE(script.shown(), QStringList{QStringLiteral("Сохранение готовой страницы...")});
        QCOMPARE(offered, page);
        // In Windows-1251 the no-break space is the byte A0, while the check mark has none and
        // becomes a character reference. Line breaks become CR LF, and one is added at the end.
        QCOMPARE(m_dir->read(QStringLiteral("index.html")),
                 QByteArray("<p>\xD2\xE5!\xEA\xF1\xF2\xA0&#10003;</p>\r\n\r\n\xEA\xEE\xED\xE5\xF6\r\n"));
        QTRY_COMPARE(journals(), QStringList());
    }

    // Ctrl+S after "Восстановить": a file as the journal recorded it is
    // written at once, in its own line ends; one another program changed
    // since is asked about first, and "Отмена" leaves it as that program
    // wrote it.
    void saveAfterRestore_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("answer");
        QTest::newRow("as recorded") << false << QString();
        QTest::newRow("changed, Перезаписать") << true << QStringLiteral("Перезаписать");
        QTest::newRow("changed, Отмена") << true << QStringLiteral("Отмена");
    }
    void saveAfterRestore()
    {
        QFETCH(bool, changed);
        QFETCH(QString, answer);
        const QString page = m_dir->file(QStringLiteral("index.html"));
        m_dir->write(QStringLiteral("index.html"), "<p>\xEE\xE4\xE8\xED</p>\n");   // "один"
        journalfile::Header header;
        header.written = QDateTime::currentDateTime();
        header.fileName = page;
        // Taken while the file is still as the journal's run knew it. The other program's write
        // comes afterwards, so in the changed rows the recorded identity no longer fits the file.
        header.identity = fileidentity::of(page);
        header.encoding = QStringLiteral("Windows-1251 · LF");
        const QByteArray text = QStringLiteral("<p>один</p>\n<p>два</p>").toUtf8();
        // Counts UTF-8 bytes, not characters: 22 characters, 7 of them two-byte Cyrillic letters,
        // make 29. It must be set before the header is turned into bytes.
        header.textBytes = text.size();
        writeJournalFile(QStringLiteral("1-2.rec"), journalfile::header(header) + text);
        const QByteArray theirs("<p>another program's</p>\n");
        if (changed)
            m_dir->write(QStringLiteral("index.html"), theirs);

        w->offerRecovery();
        QCOMPARE(recoveryBars().size(), 1);
        QTest::mouseClick(recoveryBars().value(0)->findChild<QPushButton *>(QStringLiteral("RestoreButton")),
                          Qt::LeftButton);
        QTRY_VERIFY(recoveryBars().isEmpty());
        QCOMPARE(w->currentFileName(), page);

        // Left without answers in the unchanged row, where the empty list of shown dialogs proves
        // that nothing was asked.
        ModalScript answers;
        if (changed)
            answers.then(pressButton(answer));
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        const QString question = QStringLiteral("Тарм | Файл %1 изменен другой программой. Перезаписать его?").arg(page);
        QCOMPARE(answers.shown(), changed ? QStringList{question} : QStringList());
        // The recorded LF is kept between the lines and also ends the last one, which had no line
        // end in the journal.
        const QByteArray ours("<p>\xEE\xE4\xE8\xED</p>\n<p>\xE4\xE2\xE0</p>\n");
        QCOMPARE(m_dir->read(QStringLiteral("index.html")), answer == u"Отмена" ? theirs : ours);
        // After "Отмена" nothing was written, so the page still counts as changed.
        QCOMPARE(w->RichEdit1->document()->isModified(), answer == u"Отмена");
        if (answer != u"Отмена")
            QTRY_COMPARE(journals(), QStringList());
    }

    // The journal keeps the page's encoding, and the recovered page is
    // saved in it.
    void encodingKeptAndRestored()
    {
        const QString page = m_dir->file(QStringLiteral("utf8.html"));
        m_dir->write(QStringLiteral("utf8.html"), "<p>\xD0\x96</p>\r\n");
        ModalScript open;
        open.then(chooseFile(page));
        w->openPage();
        // The end lies after the file's last line break, so the letter starts a second line.
        w->RichEdit1->moveCursor(QTextCursor::End);
        typeAndJournal(QStringLiteral("я"));
        QCOMPARE(parseJournal(readJournal(journals().value(0))).header.encoding, QStringLiteral("UTF-8 · CR LF"));
        stop();

        // The next run, in a data directory of its own.
        start();
        // The path is built again because the directory changed with the restart.
        const QString again = m_dir->file(QStringLiteral("utf8.html"));
        leaveJournal(QStringLiteral("1-2.rec"), QStringLiteral("<p>Ж</p>\nя✓"), again, QDateTime::currentDateTime(), 0,
                     QStringLiteral("UTF-8"));
        w->offerRecovery();
        QTest::mouseClick(recoveryBars().value(0)->findChild<QPushButton *>(QStringLiteral("RestoreButton")),
                          Qt::LeftButton);
        ModalScript save;
        save.then(chooseFile(again));
        w->save();
        // The check mark is written as its three UTF-8 bytes; in Windows-1251 it would have come
        // out as a character reference.
        QCOMPARE(m_dir->read(QStringLiteral("utf8.html")), QByteArray("<p>\xD0\x96</p>\r\n\xD1\x8F\xE2\x9C\x93\r\n"));
    }

    // A long line is journaled as one line and restored in pieces (see
    // editor/pagetext/pagetext.h), the caret where it was in the text.
    void longLineJournaledAndRestored()
    {
        QString line;
        // Five times the longest piece, so that the line has to be split however the pieces fall.
        while (line.size() < 5 * pagetext::kLongestPiece)
            line += QStringLiteral("<b>слово</b> ");
        const QString text = QStringLiteral("<p>\n") + line + QStringLiteral("\nконец");
        ModalScript open;
        m_dir->write(QStringLiteral("long.html"), text.toUtf8());
        open.then(chooseFile(m_dir->file(QStringLiteral("long.html"))));
        w->openPage();
        QTextDocument *doc = w->RichEdit1->document();
        // The text has three lines, so more than three blocks prove that the long one was split.
        QVERIFY(doc->blockCount() > 3);
        // An offset in the page's text, well inside the long line. Every split adds a block
        // boundary, which takes up a position in the document, so the offset has to be converted
        // before it can place the cursor.
        const int caret = 3 * pagetext::kPieceLength + 7;
        QTextCursor cursor(doc);
        cursor.setPosition(int(PageText(*doc).toDocument(caret, PageText::Side::Before)));
        w->RichEdit1->setTextCursor(cursor);
        type(w->RichEdit1, QStringLiteral("я"));
        // insert() changes the string it is called on, hence the copy.
        const QString typed = QString(text).insert(caret, u'я');
        journal()->writeNow();
        [&] { QTRY_COMPARE(journals().size(), 1); }();
        [&] { QTRY_COMPARE(parseJournal(readJournal(journals().value(0))).text, typed); }();
        // The typed letter moved the caret one further, still counted in the text and not in the
        // split document.
        QCOMPARE(parseJournal(readJournal(journals().value(0))).header.caret, caret + 1);
        stop();

        // The next run finds such a journal.
        start();
        leaveJournal(QStringLiteral("1-2.rec"), typed, m_dir->file(QStringLiteral("long.html")),
                     QDateTime::currentDateTime(), caret + 1);
        w->offerRecovery();
        QTest::mouseClick(recoveryBars().value(0)->findChild<QPushButton *>(QStringLiteral("RestoreButton")),
                          Qt::LeftButton);
        // The document used before belonged to the run that was stopped.
        doc = w->RichEdit1->document();
        // characterCount() includes the separator that ends the last block, which is no part of
        // the page.
        QCOMPARE(pagetext::textBetween(*doc, 0, doc->characterCount() - 1), typed);
        QVERIFY(doc->blockCount() > 3);
        QCOMPARE(PageText(*doc).toText(w->RichEdit1->textCursor().position()), caret + 1);
    }

    void severalJournalsNewestFirst()
    {
        const QDateTime now = QDateTime::currentDateTime();
        // Ages and file names are in different orders, so sorting by name or keeping the order of
        // creation would not pass. The page paths need not exist for the bars to name them.
        leaveJournal(QStringLiteral("10-1.rec"), QStringLiteral("old"), QStringLiteral("/x/old.html"), now.addDays(-2));
        leaveJournal(QStringLiteral("11-1.rec"), QStringLiteral("new"), QString(), now.addSecs(-60));
        leaveJournal(QStringLiteral("12-1.rec"), QStringLiteral("mid"), QStringLiteral("/x/mid.css"), now.addDays(-1));
        w->offerRecovery();
        QCOMPARE(recoveryBars().size(), 3);
        // In the layout's order, the one shown.
        QStringList inLayout;
        // findChildren() promises nothing about places on screen, so the layout is walked instead.
        // The part after the first bracket tells the bars apart without their dates.
        for (int i = 0; i < bars()->layout()->count(); ++i)
            inLayout << bars()->layout()->itemAt(i)->widget()->findChild<QLabel *>()->text().section(u'(', 1);
        QCOMPARE(inLayout, (QStringList{QStringLiteral("новая страница)."), QStringLiteral("mid.css)."),
                                        QStringLiteral("old.html).")}));
    }

    void damagedJournalIsPutAside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not a journal") << QByteArray("garbage\n");
        QTest::newRow("a newer version") << QByteArray("Tarm recovery journal 2\nwritten 0\n\nabc");
        // Empty bytes are a sign to the test to make the damaged journal itself, from a whole one.
        QTest::newRow("cut short") << QByteArray();
    }
    void damagedJournalIsPutAside()
    {
        QFETCH(QByteArray, bytes);
        if (bytes.isEmpty()) {
            leaveJournal(QStringLiteral("7-7.rec"), QStringLiteral("длинный текст"), QString(),
                         QDateTime::currentDateTime());
            bytes = readJournal(QStringLiteral("7-7.rec"));
            // Three bytes are the last letter and half of the one before, so the text is shorter
            // than its header says and ends inside a character.
            bytes.chop(3);
        }
        writeJournalFile(QStringLiteral("7-7.rec"), bytes);
        w->offerRecovery();
        QVERIFY(recoveryBars().isEmpty());
        const auto damaged = bars()->findChildren<QFrame *>(QStringLiteral("DamagedJournalBar"));
        QCOMPARE(damaged.size(), 1);
        // The file keeps its name in the folder for damaged journals, and the checks below want
        // its bytes unchanged, so what is left of the text can still be got at.
        const QString kept = QDir(statepaths::damagedRecoveryFolder()).filePath(QStringLiteral("7-7.rec"));
        QCOMPARE(damaged[0]->findChild<QLabel *>()->text(),
                 QStringLiteral("Файл восстановления поврежден и отложен: %1").arg(kept));
        QCOMPARE(journals(), QStringList());
        QFile moved(kept);
        QVERIFY(moved.open(QIODevice::ReadOnly));
        QCOMPARE(moved.readAll(), bytes);
        QCOMPARE(modeOf(statepaths::damagedRecoveryFolder()), mode_t(0700));
        auto *close = damaged[0]->findChild<QPushButton *>(QStringLiteral("CloseDamagedButton"));
        QCOMPARE(close->accessibleName(), close->text());
        QTest::mouseClick(close, Qt::LeftButton);
        // With its last bar closed, the whole strip goes, leaving no empty space above the pane.
        QTRY_VERIFY(!bars()->isVisible());
    }

    // Looking for journals must not create their folder; without one there is simply nothing to
    // offer.
    void noJournalFolderNoBar()
    {
        w->offerRecovery();
        QVERIFY(!bars()->isVisible());
        QVERIFY(!QFileInfo::exists(statepaths::recoveryFolder()));
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so its generated
// meta-object code has to be included here.
QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
