// "Просмотр вживую" in the window: Ctrl+F5 starts the server and the
// browser, what the user types is served, and New sends the browser to
// the new page.

#include "app/mainwindow.h"
#include "editor/editorpane.h"
#include "livepreview/livepreview.h"
#include "livepreview/liveserver.h"
#include "livetestclient.h"
#include "support/testsupport.h"

#include <QtTest>

using namespace testsupport;

class TestLiveWindow : public ProgramTest {
    Q_OBJECT

private Q_SLOTS:
    void followsTheWindow()
    {
        m_dir->write(QStringLiteral("site/page.html"), "<p>\xEF\xE5\xF0\xE2\xE0\xFF</p>\r\n");
        ModalScript answers;
        answers.then(chooseFile(m_dir->file(QStringLiteral("site/page.html"))));
        w->control<QAction>(QStringLiteral("Action1"))->trigger();
        QVERIFY(waitForOpen());

        OpenRecorder opened;
        QTest::keyClick(w->RichEdit1, Qt::Key_F5, Qt::ControlModifier);
        QCOMPARE(opened.paths(), QStringList{LivePreview::entryFile()});
        LiveServer *server = w->livePreview()->server();
        QVERIFY(server);
        const QByteArray cookie = livetestclient::enter(server->port(), LivePreview::entryFile());
        QVERIFY(cookie.startsWith("tarm-live="));
        const QByteArray address = QUrl::toPercentEncoding(server->tree().pageAddress(), "/");
        QVERIFY(address.endsWith("/page.html"));
        QVERIFY(livetestclient::get(server->port(), address, cookie).body.startsWith("<p>\xEF\xE5\xF0\xE2\xE0\xFF</p>\r\n"));

        // Typed, unsaved: served in the page's encoding; the file stays.
        w->RichEdit1->moveCursor(QTextCursor::Start);
        type(w->RichEdit1, QStringLiteral("Ещё "));
        QTRY_VERIFY(livetestclient::get(server->port(), address, cookie).body.startsWith("\xC5\xF9\xB8 <p>"));
        QCOMPARE(m_dir->read(QStringLiteral("site/page.html")), QByteArray("<p>\xEF\xE5\xF0\xE2\xE0\xFF</p>\r\n"));

        // New: the page without a name, from the work folder.
        answers.then(pressButton(QStringLiteral("Не сохранять")));
        w->control<QAction>(QStringLiteral("Action2"))->trigger();
        QTRY_COMPARE(server->tree().pageAddress(), QStringLiteral("/temp.html"));
        const livetestclient::Answer fresh = livetestclient::get(server->port(), "/temp.html", cookie);
        QCOMPARE(fresh.status, 200);
        QVERIFY(fresh.body.startsWith("<html>"));
        QCOMPARE(livetestclient::get(server->port(), address, cookie).status, 404);
    }
};

QTEST_MAIN(TestLiveWindow)
#include "tst_livewindow.moc"
