// Open of a page that comes in while the window goes on answering: the
// progress dialog and its "Отмена", and the page on show when the new one
// is in (find, colouring, the line count and the journal with it).
//
// The sizes and times that make an Open go on in the background are set
// low here, and the loader's thread waits at a gate before it reads, so
// that the dialog is on the screen for as long as a test needs it.

#include "app/mainwindow.h"
#include "app/pageopening.h"
#include "editor/editorpane.h"
#include "editor/pagetext/pagetext.h"
#include "editor/pageloader.h"
#include "recovery/journal.h"
#include "recovery/recovery.h"
#include "support/recoverysupport.h"
#include "support/testsupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <memory>

using namespace testsupport;

namespace {

// Markup on short lines, one line that wraps many times at the pane's
// width, a script on one line long enough to be held in pieces, and a word
// to find on the last line.
QByteArray newPage()
{
    QByteArray bytes;
    for (int i = 0; i < 40; ++i)
        bytes += "<tr><td class=\"c\">\xF1\xF2\xF0\xEE\xEA\xE0 " + QByteArray::number(i) + "</td></tr>\r\n";
    bytes += "<p>";
    for (int i = 0; i < 300; ++i)
        bytes += "word ";
    bytes += "</p>\r\n<script>";
    while (bytes.size() < 40000)
        bytes += "a=1;";
    bytes += "</script>\r\n<!-- the needle at the end -->\r\n";
    return bytes;
}

// AddressSanitizer's heap keeps what is freed for a while, to catch a use
// after it: resident memory there says nothing of what the program gives
// back.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kHeapKeepsFreedMemory = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kHeapKeepsFreedMemory = true;
#else
constexpr bool kHeapKeepsFreedMemory = false;
#endif
#else
constexpr bool kHeapKeepsFreedMemory = false;
#endif

// The process's resident memory, in kB.
qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The text the pane shows for the bytes: Windows-1251, lines joined by LF.
QString textOf(const QByteArray &bytes)
{
    QString text = QString::fromLatin1(bytes);
    for (QChar &c : text)
        if (c.unicode() >= 0xC0)
            c = QChar(c.unicode() - 0xC0 + 0x410);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.chop(1);
    return text;
}

// What the user sees of the page: the colours the blocks' layouts carry,
// one character a coloured run, block by block, and the caret panel at
// the page's end.
struct Seen {
    QStringList colours;
    QString caretAtEnd;
    bool operator==(const Seen &) const = default;
};

} // namespace

class TestPageOpening : public ProgramTest {
    Q_OBJECT

    // The loader's thread waits here before it reads.
    std::shared_ptr<QSemaphore> m_gate;

    QProgressDialog *dialog() const { return w->findChild<QProgressDialog *>(QStringLiteral("OpenProgress")); }
    // The user's text: a join between pieces of a line is no line end.
    QString text() const
    {
        const QTextDocument &doc = *w->RichEdit1->document();
        return pagetext::textBetween(doc, 0, doc.characterCount() - 1);
    }
    void trigger(const char *name) { w->control<QAction>(QLatin1String(name))->trigger(); }
    // A key typed as the system gives it, to the window with the focus.
    void typeInto(QWindow *window, char key) { QTest::keyClick(window ? window : w->windowHandle(), key); }

    // Open of the file through the real command, left to come in in the
    // background; the answers go to the dialogs Open asks first.
    void startOpen(const QString &path, ModalScript &answers)
    {
        answers.then(chooseFile(path));
        w->setOpeningPolicy({.waitedBytes = 0, .dialogMs = 0, .beforeRead = [gate = m_gate] { gate->acquire(); }});
        trigger("Action1");
    }

    void openAtOnce(const QString &path)
    {
        ModalScript answers;
        answers.then(chooseFile(path));
        trigger("Action1");
        QVERIFY(!w->isOpening());
    }

    Seen seen()
    {
        EditorPane *pane = w->RichEdit1;
        Seen out;
        QTest::keyClick(pane, Qt::Key_End, Qt::ControlModifier);
        // The panel follows the caret on the next key.
        QTest::keyClick(pane, Qt::Key_End, Qt::ControlModifier);
        out.caretAtEnd = w->panelText(2);
        pane->moveCursor(QTextCursor::Start);
        // As the pane paints of itself, unforced; whether the colours came is
        // what the callers compare.
        (void)QTest::qWaitFor([&] { return !pane->document()->firstBlock().layout()->formats().isEmpty(); });
        for (QTextBlock b = pane->document()->begin(); b.isValid(); b = b.next()) {
            QString runs;
            for (const QTextLayout::FormatRange &r : b.layout()->formats())
                runs += r.format.foreground().color().name() + u'@' + QString::number(r.start) + u'+'
                        + QString::number(r.length) + u' ';
            out.colours << runs;
        }
        return out;
    }

private Q_SLOTS:
    void init()
    {
        m_gate = std::make_shared<QSemaphore>();
        start();
    }

    void cleanup()
    {
        // A failed test may leave the thread at the gate.
        m_gate->release(10);
        stop();
    }

    // "Отмена" (or Escape) leaves the page on show as it was: its text,
    // file name, modified mark, caret and undo, with the keys typed
    // meanwhile put in; and a save writes it, not the new one.
    void cancelLeavesThePage_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Отмена") << false;
        QTest::newRow("Escape") << true;
    }
    void cancelLeavesThePage()
    {
        QFETCH(bool, byEscape);
        m_gate->release();
        m_dir->write(QStringLiteral("old.html"), "<p>old</p>\r\n");
        openAtOnce(m_dir->file(QStringLiteral("old.html")));
        w->RichEdit1->moveCursor(QTextCursor::End);
        QTest::keyClicks(w->RichEdit1, QStringLiteral("typed"));
        QTest::keyClick(w->RichEdit1, Qt::Key_Left);
        const QString before = text();
        const int caret = w->RichEdit1->textCursor().position();
        QCOMPARE(before, QStringLiteral("<p>old</p>typed"));
        QCOMPARE(w->panelText(1), QStringLiteral("Изменен"));

        m_dir->write(QStringLiteral("new.html"), newPage());
        {
            ModalScript answers;
            answers.then(pressButton(QStringLiteral("Не сохранять")));
            startOpen(m_dir->file(QStringLiteral("new.html")), answers);
            QVERIFY(w->isOpening());
            QTRY_VERIFY(dialog() && dialog()->isVisible());
        }
        QCOMPARE(dialog()->labelText(), QStringLiteral("Открытие страницы…"));
        // Not modal: the window's input is held instead (a modal dialog
        // would make the toolkit drop the keys sent to the window before
        // the dialog has the focus).
        QVERIFY(!dialog()->isModal());
        auto *cancel = dialog()->findChild<QPushButton *>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QStringLiteral("Отмена"));
        // Nothing reaches the page on show meanwhile, nor the dialog's
        // button but a click: the keys wait for the page.
        QTest::keyClicks(w->RichEdit1, QStringLiteral("zz"));
        QTest::keyClick(cancel, Qt::Key_Space);
        QCOMPARE(text(), before);
        QVERIFY(w->isOpening());

        if (byEscape)
            QTest::keyClick(dialog(), Qt::Key_Escape);
        else
            QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(!w->isOpening());
        m_gate->release();
        QTRY_VERIFY(!dialog());
        // The keys held go to the page on show, the old one, at its caret.
        QTRY_COMPARE(text(), QStringLiteral("<p>old</p>typezz d"));
        QCOMPARE(w->RichEdit1->textCursor().position(), caret + 3);
        QCOMPARE(w->currentFileName(), m_dir->file(QStringLiteral("old.html")));
        QCOMPARE(w->panelText(1), QStringLiteral("Изменен"));
        QVERIFY(w->RichEdit1->document()->isModified());
        QVERIFY(w->control<QAction>("EditUndo1")->isEnabled());
        QTRY_COMPARE(QApplication::activeWindow(), w);
        QVERIFY(w->RichEdit1->hasFocus());

        {
            ModalScript none;
            trigger("save");
        }
        QCOMPARE(m_dir->read(QStringLiteral("old.html")), QByteArray("<p>old</p>typezz d\r\n"));
        while (w->RichEdit1->document()->isUndoAvailable())
            trigger("EditUndo1");
        QCOMPARE(text(), QStringLiteral("<p>old</p>"));
    }

    // The page comes in once read: the window active, the focus in the
    // pane, the page unmodified and without undo, and find, the status bar
    // and the journal on the new page.
    void thePageComesIn()
    {
        const QByteArray bytes = newPage();
        m_dir->write(QStringLiteral("new.html"), bytes);
        {
            ModalScript answers;
            startOpen(m_dir->file(QStringLiteral("new.html")), answers);
            QTRY_VERIFY(dialog() && dialog()->isVisible());
            m_gate->release();
            QVERIFY(waitForOpen());
        }
        QTRY_VERIFY(!dialog());
        QCOMPARE(text(), textOf(bytes));
        QVERIFY(pagetext::continuesLine(w->RichEdit1->document()->lastBlock().previous()));
        QCOMPARE(w->currentFileName(), m_dir->file(QStringLiteral("new.html")));
        QCOMPARE(w->panelText(3).section(QStringLiteral(" · "), 0, 0), QStringLiteral("Windows-1251"));
        QCOMPARE(w->panelText(1), QString());
        QVERIFY(!w->RichEdit1->document()->isModified());
        QVERIFY(!w->control<QAction>("EditUndo1")->isEnabled());
        QTRY_COMPARE(QApplication::activeWindow(), w);
        QVERIFY(w->RichEdit1->hasFocus());

        QTest::keyClick(w->RichEdit1, Qt::Key_F, Qt::ControlModifier);
        auto *field = w->findChild<QLineEdit *>(QStringLiteral("FindText"));
        QVERIFY(field);
        QTest::keyClicks(field, QStringLiteral("needle"));
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(w->RichEdit1->textCursor().selectedText(), QStringLiteral("needle"));
        // Where the user counts it, the joins no characters.
        QCOMPARE(PageText(*w->RichEdit1->document()).toText(w->RichEdit1->textCursor().selectionStart()),
                 textOf(bytes).indexOf(QStringLiteral("needle")));

        // Saved under another name, the page is its file's bytes again.
        {
            ModalScript answers;
            answers.then(chooseFile(m_dir->file(QStringLiteral("copy.html"))));
            trigger("savepage");
        }
        QCOMPARE(m_dir->read(QStringLiteral("copy.html")), bytes);

        // An edit of the new page: modified, and journaled as it is now.
        w->RichEdit1->setFocus();
        QTest::keyClick(w->RichEdit1, Qt::Key_X);
        QCOMPARE(w->panelText(1), QStringLiteral("Изменен"));
        QVERIFY(w->control<QAction>("EditUndo1")->isEnabled());
        w->findChild<Recovery *>()->journal()->writeNow();
        const QString expected = text();
        QVERIFY(expected.contains(u'x'));
        QTRY_VERIFY(std::ranges::any_of(recoverytest::journals(), [&](const QString &name) {
            return recoverytest::parseJournal(recoverytest::readJournal(name)).text == expected;
        }));
    }

    // A page that came in in the background is coloured and its wrapped
    // lines counted as one opened at once.
    void seenAsIfOpenedAtOnce()
    {
        m_gate->release();
        m_dir->write(QStringLiteral("new.html"), newPage());
        openAtOnce(m_dir->file(QStringLiteral("new.html")));
        const Seen atOnce = seen();
        QVERIFY(!atOnce.colours.value(0).isEmpty());
        QVERIFY(!atOnce.caretAtEnd.startsWith(u'~'));
        // More lines than the page has: the long one wraps.
        QVERIFY2(atOnce.caretAtEnd.section(u' ', 0, 0).toInt() > 43, qPrintable(atOnce.caretAtEnd));

        trigger("Action2");
        m_gate->release();
        {
            ModalScript answers;
            startOpen(m_dir->file(QStringLiteral("new.html")), answers);
            QVERIFY(waitForOpen());
        }
        QCOMPARE(seen(), atOnce);
    }

    // Keys typed from the moment Enter chose the file, 1 ms apart, while
    // the page opens as it does for the user (the real sizes and times):
    // every one reaches the new page, in order.
    void keysTypedWhileOpeningArrive_data()
    {
        QTest::addColumn<int>("megabytes");
        QTest::newRow("2 MB") << 2;
        QTest::newRow("30 MB") << 30;
        QTest::newRow("200 MB") << 200;
    }
    void keysTypedWhileOpeningArrive()
    {
        QFETCH(int, megabytes);
        if (megabytes > 100 && qEnvironmentVariableIsEmpty("TARM_BIG_FILES"))
            QSKIP("the 200 MB page is opened by tst_pageopening_200mb, which runs alone");
        const QByteArray line("<p>a line of the page</p>\r\n");
        const QString path = m_dir->file(QStringLiteral("typed.html"));
        m_dir->write(QStringLiteral("typed.html"), line.repeated(qsizetype(megabytes) * 1'000'000 / line.size()));
        QString typed;
        for (int i = 0; i < 200; ++i)
            typed += QLatin1Char("abcdefghijklmnopqrstuvwxyz0123456789"[i % 36]);

        qsizetype next = 0;
        QTimer typist;
        typist.setTimerType(Qt::PreciseTimer);
        typist.setInterval(1);
        connect(&typist, &QTimer::timeout, this, [&] {
            if (next == typed.size())
                return typist.stop();
            typeInto(QGuiApplication::focusWindow(), typed.at(next++).toLatin1());
        });
        {
            ModalScript answers;
            answers.then([&](QDialog &files) {
                const int result = chooseFile(path)(files);
                typist.start();
                return result;
            });
            trigger("Action1");
        }
        QTRY_VERIFY_WITH_TIMEOUT(!typist.isActive() && !w->isOpening(), 120000);
        QCOMPARE(w->currentFileName(), path);
        QTRY_COMPARE(w->RichEdit1->document()->firstBlock().text(), typed + QLatin1String("<p>a line of the page</p>"));
    }

    // Shortcuts and pastes among the keys held, in order: Ctrl+V pastes
    // into the new page where it was pressed, Ctrl+S saves the page as it
    // was typed up to there.
    void shortcutsAndPastesAreHeld()
    {
        const QByteArray bytes = newPage();
        m_dir->write(QStringLiteral("new.html"), bytes);
        QGuiApplication::clipboard()->setText(QStringLiteral("PASTE"));
        {
            ModalScript answers;
            startOpen(m_dir->file(QStringLiteral("new.html")), answers);
            QTRY_VERIFY(dialog() && dialog()->isVisible());
        }
        QWindow *window = QGuiApplication::focusWindow();
        for (const char key : {'a', 'b'})
            typeInto(window, key);
        QTest::keyClick(window ? window : w->windowHandle(), Qt::Key_V, Qt::ControlModifier);
        typeInto(window, 'c');
        QTest::keyClick(window ? window : w->windowHandle(), Qt::Key_S, Qt::ControlModifier);
        typeInto(window, 'd');
        QVERIFY(w->isOpening());
        QCOMPARE(m_dir->read(QStringLiteral("new.html")), bytes);

        m_gate->release();
        QVERIFY(waitForOpen());
        QTRY_VERIFY(w->RichEdit1->document()->firstBlock().text().startsWith(QStringLiteral("abPASTEcd<tr>")));
        QCOMPARE(m_dir->read(QStringLiteral("new.html")), QByteArray("abPASTEc") + bytes);
        QCOMPARE(w->panelText(1), QStringLiteral("Изменен"));
    }

    // "Отмена" or Escape at random moments of a real Open: the load stops
    // and its thread goes, the memory it took is given back (the resident
    // memory at most a tenth above what it was before Open), the old page
    // takes the key typed just before, and the next Open comes in whole.
    // How soon the load stops is the bench's open_cancel_latency. The
    // moments come from a seed, the same on every run unless TARM_SEED
    // names another.
    void cancelAtRandomMoments_data()
    {
        QTest::addColumn<int>("megabytes");
        QTest::addColumn<bool>("byButton");
        QTest::newRow("Escape, 30 MB") << 30 << false;
        QTest::newRow("Отмена, 30 MB") << 30 << true;
        QTest::newRow("Escape, 100 MB") << 100 << false;
        QTest::newRow("Отмена, 100 MB") << 100 << true;
    }
    void cancelAtRandomMoments()
    {
        QFETCH(int, megabytes);
        QFETCH(bool, byButton);
        if (megabytes > 50 && qEnvironmentVariableIsEmpty("TARM_BIG_FILES"))
            QSKIP("the 100 MB page is opened by tst_pageopening_cancel, which reserves the processors it keeps busy");
        const quint32 seed = qEnvironmentVariableIsSet("TARM_SEED") ? quint32(qEnvironmentVariableIntValue("TARM_SEED"))
                                                                    : 20270103u;
        qInfo("seed %u (TARM_SEED repeats a run)", seed);
        QRandomGenerator random(seed);
        const QByteArray line("<p>a line of the page</p>\r\n");
        const QString path = m_dir->file(QStringLiteral("big.html"));
        const qsizetype lines = qsizetype(megabytes) * 1'000'000 / line.size();
        m_dir->write(QStringLiteral("big.html"), line.repeated(lines));
        {
            // The process's first progress dialog brings in its code and
            // images once, a few megabytes that no load leaves behind: a
            // small page's Open shows it before memory is compared.
            m_dir->write(QStringLiteral("small.html"), line);
            ModalScript answers;
            startOpen(m_dir->file(QStringLiteral("small.html")), answers);
            QTRY_VERIFY(dialog() && dialog()->isVisible());
            QTest::keyClick(dialog(), Qt::Key_Escape);
            m_gate->release();
            QTRY_VERIFY(qApp->findChildren<PageLoader *>().isEmpty());
        }
        w->setOpeningPolicy({.waitedBytes = 0, .dialogMs = 0, .beforeRead = {}});
        int cancelled = 0;
        for (int round = 0; round < 8; ++round) {
            w->RichEdit1->document()->setModified(false);
            trigger("Action2");
            const QString before = w->RichEdit1->document()->firstBlock().text();
            w->RichEdit1->moveCursor(QTextCursor::Start);
            // About as long as an Open of the page takes here.
            const int moment = int(random.bounded(quint32(megabytes) * 25));
            const qint64 residentBefore = residentKb();
            bool typedAndCancelled = false;
            QTimer::singleShot(moment, this, [&] {
                if (!dialog())
                    return;
                typeInto(QGuiApplication::focusWindow(), 'k');
                if (byButton)
                    QTest::mouseClick(dialog()->findChild<QPushButton *>(), Qt::LeftButton);
                else
                    QTest::keyClick(dialog(), Qt::Key_Escape);
                typedAndCancelled = true;
            });
            {
                ModalScript answers;
                answers.then(chooseFile(path));
                trigger("Action1");
            }
            QTRY_VERIFY_WITH_TIMEOUT(!w->isOpening(), 60000);
            if (!typedAndCancelled) {
                // The page came in before the moment.
                QTRY_COMPARE(w->currentFileName(), path);
                continue;
            }
            ++cancelled;
            QTRY_VERIFY(qApp->findChildren<PageLoader *>().isEmpty());
            const qint64 residentAfter = residentKb();
            QVERIFY2(kHeapKeepsFreedMemory || residentAfter * 10 <= residentBefore * 11,
                     qPrintable(QStringLiteral("%1 kB resident after the cancel, %2 kB before Open")
                                    .arg(residentAfter)
                                    .arg(residentBefore)));
            QTRY_COMPARE(w->RichEdit1->document()->firstBlock().text(), u'k' + before);
            QVERIFY(w->currentFileName().isEmpty());
        }
        qInfo("%d of the 8 Opens cancelled", cancelled);
        QVERIFY2(cancelled > 0, "no moment fell inside an Open");
        w->RichEdit1->document()->setModified(false);
        trigger("Action2");
        {
            ModalScript answers;
            answers.then(chooseFile(path));
            trigger("Action1");
        }
        QVERIFY(waitForOpen());
        QCOMPARE(w->RichEdit1->document()->blockCount(), lines);
    }
};

QTEST_MAIN(TestPageOpening)
#include "tst_pageopening.moc"
