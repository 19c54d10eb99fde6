// Snippet insertions on a real X display, with the clipboard owned by
// another program: insertions never touch it, so it stays with its owner,
// byte for byte, even after this program has closed, and an owner that
// stops answering costs nothing.

#include "app/mainwindow.h"
#include "editor/editorpane.h"
#include "snippets/snippetstore.h"
#include "support/testsupport.h"

#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <memory>

#include <csignal>
#include <sys/types.h>

using namespace testsupport;

namespace {

// What ToolButton18 inserts, trailing space included; insertLinkAtCaret also takes the expected
// caret position from its length.
const QString kLink = QStringLiteral("<a href=\"http://www.example.com\">Текст Ссылки</a> ");

// Returns encoded PNG and not an image, because xclip serves plain bytes and the test compares
// exactly those bytes.
QByteArray noisyPng(int width, int height)
{
    const QImage image = noisyImage(width, height, QImage::Format_RGB32, 11);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

struct ReadBack {
    // False until a read has fully succeeded, so an xclip that cannot be started counts as a
    // failed read.
    bool ok = false;
    QByteArray bytes;
};

// What another program gets when it asks for the clipboard as `target`.
// This process keeps handling events meanwhile: it may be the owner.
ReadBack readBack(const QString &target)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                          QStringLiteral("clipboard"), QStringLiteral("-t"), target});
    ReadBack out;
    if (!xclip.waitForStarted())
        return out;
    QByteArray bytes;
    // Waiting with the event loop running matters: if this process owned the clipboard, a blocking
    // wait would keep it from answering xclip. Reading on every turn also keeps the output pipe
    // from filling up.
    const bool done = QTest::qWaitFor([&] {
        bytes += xclip.readAllStandardOutput();
        return xclip.state() == QProcess::NotRunning;
    }, 30000);
    // Picks up what arrived between the last read and the end of the process.
    bytes += xclip.readAllStandardOutput();
    out.ok = done && xclip.exitStatus() == QProcess::NormalExit && xclip.exitCode() == 0;
    out.bytes = bytes;
    return out;
}

} // namespace

// Each test first lets another process take the clipboard, or leaves it empty, then inserts
// snippets and checks from outside, through readBack, what the clipboard offers. Checks inside the
// helpers return only from the helper, so callers look at currentTestFailed() before they go on.
class TestSnippetsX11 : public ProgramTest {
    Q_OBJECT

    std::unique_ptr<QProcess> m_owner;
    EditorPane *pane = nullptr;

    // Another program takes the clipboard; done once this one sees it.
    void otherProgramOwns(const QStringList &program, const QString &seenAs)
    {
        m_owner = std::make_unique<QProcess>();
        m_owner->start(program.first(), program.mid(1));
        QVERIFY2(m_owner->waitForStarted(), qPrintable(program.first()));
        // Wait until this program sees the other one's offer.
        QTRY_VERIFY_WITH_TIMEOUT(!QGuiApplication::clipboard()->ownsClipboard()
                                     && QGuiApplication::clipboard()->mimeData()->formats().contains(seenAs),
                                 10000);
    }

    // The target is the X name under which xclip offers the bytes, seenAs the MIME type under
    // which Qt lists them: UTF8_STRING appears as text/plain. With -quiet xclip stays in the
    // foreground, so m_owner is the very process that serves the clipboard.
    void xclipOwns(const QString &target, const QByteArray &bytes, const QString &seenAs)
    {
        m_dir->write(QStringLiteral("clip.bin"), bytes);
        otherProgramOwns({QStringLiteral("xclip"), QStringLiteral("-quiet"), QStringLiteral("-selection"),
                          QStringLiteral("clipboard"), QStringLiteral("-t"), target, QStringLiteral("-i"),
                          m_dir->file(QStringLiteral("clip.bin"))},
                         seenAs);
    }

    QByteArrayList offeredTargets()
    {
        // xclip prints one target on a line, so splitting leaves an empty piece after the last
        // line break. That piece is dropped, and sorting makes two lists comparable whatever their
        // order.
        QByteArrayList targets = readBack(QStringLiteral("TARGETS")).bytes.split('\n');
        targets.removeAll(QByteArray());
        std::sort(targets.begin(), targets.end());
        return targets;
    }

    void severalFormatsOwnerStarts()
    {
        const QString owner = QCoreApplication::applicationDirPath() + QStringLiteral("/tst_snippets_clipowner");
        otherProgramOwns({owner}, QStringLiteral("application/x-other-program"));
        if (QTest::currentTestFailed())
            return;
        // The helper prints "ready" only once it owns the clipboard and has stopped offering anew.
        // Going on earlier could let a repeated offer fall into the middle of a test.
        QTRY_VERIFY_WITH_TIMEOUT(m_owner->canReadLine(), 10000);
        QCOMPARE(m_owner->readLine().trimmed(), QByteArray("ready"));
    }

    void insertLinkAtCaret()
    {
        // Sets the page anew on each call, so calling this twice gives the same text both times
        // and not two links.
        pane->setPlainText(QStringLiteral("<body></body>"));
        QTextCursor cursor = pane->textCursor();
        cursor.setPosition(6);
        pane->setTextCursor(cursor);
        QTest::mouseClick(mainWindow()->control<QToolButton>(QStringLiteral("ToolButton18")), Qt::LeftButton);
        QCOMPARE(pane->toPlainText(), QStringLiteral("<body>") + kLink + QStringLiteral("</body>"));
        QCOMPARE(pane->textCursor().position(), 6 + int(kLink.size()));
        // The store's controls are worked without touching the selection
        // that a middle click pastes.
        QVERIFY(!QGuiApplication::clipboard()->ownsSelection());
    }

private Q_SLOTS:
    void init()
    {
        start();
        pane = w->RichEdit1;
        QVERIFY(pane->hasFocus());
    }

    void cleanup()
    {
        // A test may have left the owner stopped, so it is first told to continue, which does
        // nothing to a running process. It is then ended and waited for before the clipboard is
        // cleared.
        if (m_owner) {
            ::kill(pid_t(m_owner->processId()), SIGCONT);
            m_owner->kill();
            m_owner->waitForFinished();
            m_owner.reset();
        }
        QGuiApplication::clipboard()->clear();
        stop();
    }

    void otherProgramKeepsItsClipboard_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("seenAs");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text") << "UTF8_STRING" << "text/plain"
                              << QStringLiteral("Текст\u00A0другой\r\nпрограммы\t ").toUtf8();
        QTest::newRow("html") << "text/html" << "text/html"
                              << QStringLiteral("<p><b>жирный</b>&nbsp;текст</p>").toUtf8();
        QTest::newRow("picture") << "image/png" << "image/png" << noisyPng(1600, 1200);
        QByteArray large;
        const QByteArray line = QStringLiteral("Строка большого буфера\u00A0обмена\r\n").toUtf8();
        // This size counts bytes, not characters. X hands over data of several MB in pieces, which
        // the small rows do not exercise.
        while (large.size() < 6 * 1024 * 1024)
            large += line;
        QTest::newRow("several MB of text") << "UTF8_STRING" << "text/plain" << large;
    }

    // The clipboard stays with its owner through insertions and after this
    // program's windows are gone: xclip serves it until someone else takes
    // the clipboard, and then it exits.
    void otherProgramKeepsItsClipboard()
    {
        QFETCH(QString, target);
        QFETCH(QString, seenAs);
        QFETCH(QByteArray, bytes);
        xclipOwns(target, bytes, seenAs);
        if (QTest::currentTestFailed())
            return;
        insertLinkAtCaret();
        insertLinkAtCaret();
        QVERIFY(!QGuiApplication::clipboard()->ownsClipboard());
        QVERIFY(mainWindow()->snippetStore()->buffer()->toPlainText().isEmpty());
        // Destroys the program under test, windows included, so the pane must not be used from
        // here on.
        m_program.reset();
        // xclip exits when it loses the clipboard, so a process still running is still the owner.
        QCOMPARE(m_owner->state(), QProcess::Running);
        const ReadBack back = readBack(target);
        QVERIFY(back.ok);
        // The sizes are compared first because they make a readable message; the contents use
        // QVERIFY, which does not try to print megabytes.
        QCOMPARE(back.bytes.size(), bytes.size());
        QVERIFY(back.bytes == bytes);
        QCOMPARE(m_owner->state(), QProcess::Running);
    }

    void everyFormatOfOneOwnerStaysOffered()
    {
        severalFormatsOwnerStarts();
        if (QTest::currentTestFailed())
            return;
        // Taken before the insertions, so the later list is compared with what this owner really
        // offers and not with a fixed list.
        const QByteArrayList offered = offeredTargets();
        insertLinkAtCaret();
        insertLinkAtCaret();
        QVERIFY(!QGuiApplication::clipboard()->ownsClipboard());
        QCOMPARE(offeredTargets(), offered);
        const ReadBack back = readBack(QStringLiteral("application/x-other-program"));
        QVERIFY(back.ok);
        // The length is written out to match the helper's data: two control bytes, nine characters
        // of " private " and one last byte make 12.
        QCOMPARE(back.bytes, QByteArray("\x01\x02 private \xfe", 12));
    }

    void emptyClipboardStaysEmpty()
    {
        QGuiApplication::clipboard()->clear();
        // With no owner there is nobody to list targets, so xclip fails. The check is repeated
        // because the X server learns of the clearing a little later.
        QTRY_VERIFY(!readBack(QStringLiteral("TARGETS")).ok);
        insertLinkAtCaret();
        QVERIFY(!QGuiApplication::clipboard()->ownsClipboard());
        QVERIFY(!readBack(QStringLiteral("TARGETS")).ok);
    }

    // An owner that has stopped answering is never asked: an insertion
    // does not wait for it (a single question would wait five seconds).
    void stalledOwnerCostsNothing()
    {
        severalFormatsOwnerStarts();
        if (QTest::currentTestFailed())
            return;
        // A stopped process still owns the clipboard but answers nothing. It is stopped only after
        // it has reported ready, and the clock starts after that.
        QCOMPARE(::kill(pid_t(m_owner->processId()), SIGSTOP), 0);
        QElapsedTimer clock;
        clock.start();
        insertLinkAtCaret();
        QTest::mouseClick(mainWindow()->control<QToolButton>(QStringLiteral("ToolButton17")), Qt::LeftButton);
        const qint64 took = clock.elapsed();
        // The line break follows the link, so both clicks took effect and the time measured is
        // that of two real insertions.
        QVERIFY(pane->toPlainText().contains(kLink + QStringLiteral("<br></body>")));
        QVERIFY2(took < 2000, qPrintable(QStringLiteral("two insertions took %1 ms").arg(took)));
    }
};

// Running this needs an X display, xclip on the path and the helper program in the same directory
// as the test.
QTEST_MAIN(TestSnippetsX11)
#include "tst_snippets_x11.moc"
