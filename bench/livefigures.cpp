// The live preview and the page check on the 20 MB page: an edit's way to
// the served bytes beside encoding the page as Save does, the longest the
// window goes unanswered while typing with a browser connected, and the
// time to the check's first message with the longest stall meanwhile.

#include "bench/figures.h"
#include "bench/measure.h"
#include "bench/program.h"

#include "app/mainwindow.h"
#include "editor/editorpane.h"
#include "editor/pagefile.h"
#include "editor/pagesnapshot.h"
#include "livepreview/livepreview.h"
#include "livepreview/liveserver.h"
#include "pagecheck/checklist.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include <atomic>

namespace bench {

namespace {

// Ctrl+F5, the bench's window starting no browser: the server runs.
LivePreview *startLive()
{
    mainWindow()->control<QAction>(QStringLiteral("LivePreview"))->trigger();
    return mainWindow()->livePreview();
}

// What a browser does: visits the entry (for the cookie), keeps the web
// socket open and fetches the page whenever it is told of a new version.
// On a thread of its own, as a browser is a program of its own: on the
// window's thread its reading of the 20 MB page would count as the
// program's stall.
class BrowserStandIn {
public:
    explicit BrowserStandIn(LiveServer *server) : m_server(server)
    {
        QFile entry(LivePreview::entryFile());
        entry.open(QIODevice::ReadOnly);
        const QUrl target(QRegularExpression(QStringLiteral("url=(http://[^\"]*)\""))
                              .match(QString::fromUtf8(entry.readAll())).captured(1));
        const QUrl page(server->origin() + server->tree().pageAddress());
        QNetworkRequest upgrade(QUrl(QStringLiteral("ws://127.0.0.1:%1%2").arg(server->port()).arg(LiveServer::socketPath())));
        upgrade.setRawHeader("Origin", server->origin().toLatin1());
        auto *browser = new QObject;
        browser->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, browser, &QObject::deleteLater);
        m_thread.start();
        QMetaObject::invokeMethod(browser, [this, browser, target, page, upgrade]() mutable {
            auto *network = new QNetworkAccessManager(browser);
            auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, browser);
            QNetworkReply *entered = network->get(QNetworkRequest(target));
            QObject::connect(entered, &QNetworkReply::finished, browser, [=, this]() mutable {
                entered->deleteLater();
                QByteArray cookie;
                for (const QNetworkCookie &c : network->cookieJar()->cookiesForUrl(page))
                    cookie = c.toRawForm(QNetworkCookie::NameAndValueOnly);
                upgrade.setRawHeader("Cookie", cookie);
                QObject::connect(socket, &QWebSocket::textMessageReceived, browser, [this, network, page] {
                    QNetworkReply *reply = network->get(QNetworkRequest(page));
                    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
                        m_fetched += reply->readAll().size() > 0;
                        reply->deleteLater();
                    });
                });
                socket->open(upgrade);
            });
        });
        QElapsedTimer waited;
        waited.start();
        while (m_server->browserCount() == 0 && waited.elapsed() < 10000)
            QTest::qWait(5);
    }
    ~BrowserStandIn()
    {
        m_thread.quit();
        m_thread.wait();
    }
    bool connected() const { return m_server->browserCount() > 0; }
    int fetched() const { return m_fetched; }

private:
    LiveServer *m_server;
    QThread m_thread;
    std::atomic<int> m_fetched = 0;
};

} // namespace

void liveUpdateFigure(const Workspace &ws)
{
    showInProgram(ws.pagePath);
    EditorPane *pane = mainWindow()->RichEdit1;
    LivePreview *live = startLive();
    int sent = 0;
    // The count is this figure's: the connection goes with it, or the next
    // figure's sends would count into a frame that is gone.
    QObject counting;
    QObject::connect(live, &LivePreview::sent, &counting, [&] { ++sent; });
    // Each round: a letter typed at the top, then the text sent at once
    // (as the quiet time after the last key ends), never within 100 ms of
    // the one before, until its bytes are served (encoded on a thread).
    const Side program{[&] {
                           QTextCursor(pane->document()).insertText(QStringLiteral("x"));
                           QTest::qWait(110);
                       },
                       [&] {
                           const int before = sent;
                           QEventLoop loop;
                           QObject::connect(live, &LivePreview::sent, &loop, &QEventLoop::quit);
                           live->pageReplaced();
                           if (sent == before)
                               loop.exec();
                       }};
    const Side floor{{}, [&] { pagefile::bytes(ws.pagePath, *pane->document()); }};
    const Medians m = timePair(9, program, floor);
    const bool served = sent >= 9;
    // What of it holds the window: the text taken out of the pane.
    QList<double> takes;
    QString spare;
    for (int round = 0; round < 5; ++round)
        takes << timeMs([&] { spare = pagesnapshot::take(*pane->document(), {}, std::move(spare)); });
    report(QStringLiteral("live_update_20mb"), m.program / m.floor, QStringLiteral("1.5"),
           both(m, QStringLiteral("ms"))
               + QStringLiteral(", of which %1 ms on the window's thread taking the text").arg(median(takes), 0, 'f', 1)
               + (served ? QString() : QStringLiteral("; not every edit was served")));
    pane->document()->setModified(true);   // the next figure opens the page again
}

void liveTypingStallFigure(const Workspace &ws)
{
    showInProgram(ws.pagePath);
    EditorPane *pane = mainWindow()->RichEdit1;
    LivePreview *live = startLive();
    BrowserStandIn browser(live->server());
    placeCaret(pane, 0);
    // Letters as a user types them, some closer than the quiet time that
    // sends the text and some farther, so several versions are sent and
    // fetched while typing goes on.
    const QString letters = QStringLiteral("заключение");
    const double longest = typeWithPauses(pane, letters, {90, 220, 120, 260, 180, 400, 60, 300, 140, 500});
    report(QStringLiteral("live_typing_stall"), longest / 50, QStringLiteral("1.0"),
           QStringLiteral("longest stall %1 ms while typing \"%2\", %3 versions fetched by the browser")
               .arg(longest, 0, 'f', 1)
               .arg(letters)
               .arg(browser.fetched())
               + (browser.connected() ? QString() : QStringLiteral("; no browser connected")));
    pane->document()->setModified(true);
}

void checkFigure(const Workspace &ws)
{
    showInProgram(ws.pagePath);
    CheckList *list = mainWindow()->checkList();
    QList<double> firsts, stalls;
    bool listed = true;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer clock;
        StallProbe probe;
        QEventLoop loop;
        double first = 0;
        QTimer watch;
        // The list's first line, looked for on every turn of the loop.
        QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
            if (list->list()->count() > 0) {
                first = double(clock.nsecsElapsed()) / 1e6;
                loop.quit();
            }
        });
        QObject::connect(list, &CheckList::finished, &loop, &QEventLoop::quit);
        probe.start();
        clock.start();
        mainWindow()->control<QAction>(QStringLiteral("CheckPage"))->trigger();
        watch.start(0);
        loop.exec();
        stalls << probe.longestMs();
        firsts << first;
        listed = listed && first > 0;
        list->dismiss();
    }
    const double stall = median(stalls);
    report(QStringLiteral("check_20mb"), stall / 50, QStringLiteral("1.0"),
           QStringLiteral("first message after %1 ms, longest stall %2 ms")
                   .arg(median(firsts), 0, 'f', 1)
                   .arg(stall, 0, 'f', 1)
               + (listed ? QString() : QStringLiteral("; no message was listed")));
}

} // namespace bench
