// The live preview's server: who may read it, what its tree serves, and a
// real HTTP and web socket client following the pane's edits.

#include "livepreview/livepreview.h"
#include "livepreview/liveserver.h"
#include "livepreview/servedtree.h"
#include "livetestclient.h"
#include "support/heldthread.h"
#include "support/testsupport.h"

#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QtTest>

#include <memory>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

using livetestclient::get;

// Each test row gets a fresh pane and preview from init(), while the folder tree from
// initTestCase() serves the whole run. The preview learns which page it shows by calling back for
// m_shown, so a test changes the page or its format by changing that member, then makes the
// preview ask again with an edit, pageReplaced() or show().
class TestLiveServer : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    QString m_page;   // ~/sites/shop/blog/post.html
    std::unique_ptr<QPlainTextEdit> m_pane;
    std::unique_ptr<LivePreview> m_live;
    // What the preview's callback returns. It is a plain value that signals nothing when changed;
    // init() sets it back to post.html for each row.
    LivePreview::Page m_shown;
    int m_asked = 0;   // how often the preview has asked what the pane shows
    QStringList m_opened;

    QString home(const QString &relative) const { return m_home->filePath(relative); }
    // A failed QVERIFY returns from write() alone: the test is marked as failed, but the caller
    // runs on.
    void write(const QString &relative, const QByteArray &bytes) const
    {
        QVERIFY(QDir().mkpath(QFileInfo(home(relative)).path()));
        QFile file(home(relative));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    quint16 port() const { return m_live->server()->port(); }
    // Visits the entry address, which works once for each show(), so a test calls this once and
    // keeps the result for its later requests.
    QByteArray cookie() const { return livetestclient::enter(port(), LivePreview::entryFile()); }

private Q_SLOTS:
    void initTestCase()
    {
        // A home folder of the test's own, so the tree's rule is the one
        // the user gets.
        m_home = std::make_unique<QTemporaryDir>();
        // QDir::homePath() reads HOME on Unix, so this has to come before any preview is made.
        qputenv("HOME", QFile::encodeName(m_home->path()));
        m_page = home(QStringLiteral("sites/shop/blog/post.html"));
        // Differs from the pane's text on purpose, so that pageAsSaveWrites() can tell which of
        // the two was served and that the file was left alone.
        write(QStringLiteral("sites/shop/blog/post.html"), "on disk\r\n");
        write(QStringLiteral("sites/index.html"), "<p>index</p>\r\n");
        write(QStringLiteral("sites/shop/style.css"), "p { color: red }\r\n");
        // Not a whole picture: refusals() checks just the status and the content type, and nothing
        // decodes the bytes.
        write(QStringLiteral("sites/shop/logo.png"), "\x89PNG\r\n");
        // refusals() searches the refused answers for the words "secret" and "private", so the
        // files that must stay unread carry them as their text.
        write(QStringLiteral("sites/.secret.html"), "secret\r\n");
        write(QStringLiteral("sites/shop/.hidden/x.html"), "hidden\r\n");
        write(QStringLiteral("private.html"), "private\r\n");
        // All three links lie in sites/shop under plain names, so only their targets differ: a
        // file outside sites, a dot-file within it, and an ordinary file that may be served.
        QVERIFY(QFile::link(home(QStringLiteral("private.html")), home(QStringLiteral("sites/shop/out.html"))));
        QVERIFY(QFile::link(home(QStringLiteral("sites/.secret.html")), home(QStringLiteral("sites/shop/in-hidden.html"))));
        QVERIFY(QFile::link(home(QStringLiteral("sites/shop/style.css")), home(QStringLiteral("sites/shop/same.css"))));
    }

    void init()
    {
        m_pane = std::make_unique<QPlainTextEdit>();
        m_pane->setPlainText(QStringLiteral("<p>в пане</p>"));
        m_shown = {m_page, {}, home(QStringLiteral("data"))};
        // The preview gets a bare pointer to the pane, which the fixture goes on owning. Both
        // callbacks capture this, so they read the members as they are at the time of the call.
        m_live = std::make_unique<LivePreview>(m_pane.get(),
                                               [this] {
                                                   ++m_asked;
                                                   return m_shown;
                                               },
                                               [this](const QString &path) { m_opened << path; });
        m_opened.clear();
        m_live->show();
        // No waiting here: show() has to write the entry file's path to the opener before it
        // returns.
        QCOMPARE(m_opened, QStringList{LivePreview::entryFile()});
    }
    void cleanup()
    {
        // The preview goes first because it was given a pointer to the pane.
        m_live.reset();
        m_pane.reset();
    }

    void treeRoots_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("address");
        QTest::newRow("below a folder of home") << "sites/shop/blog/post.html" << "sites" << "/shop/blog/post.html";
        QTest::newRow("in a folder of home") << "sites/index.html" << "sites" << "/index.html";
        // same.css links to style.css in the same folder, so the address must name the target and
        // not the link that was asked for.
        QTest::newRow("through a link, at its real place") << "sites/shop/same.css" << "sites" << "/shop/style.css";
    }
    void treeRoots()
    {
        QFETCH(QString, page);
        QFETCH(QString, root);
        QFETCH(QString, address);
        const ServedTree tree = ServedTree::forPage(home(page), QDir::homePath());
        // The temporary folder may itself be reached through a link, so the expected root is made
        // canonical before it is compared.
        QCOMPARE(tree.root(), QFileInfo(home(root)).canonicalFilePath());
        QCOMPARE(tree.pageAddress(), address);
        // Outside the home folder: the page's own folder.
        QTemporaryDir elsewhere;
        const ServedTree outside = ServedTree::forPage(home(page), elsewhere.path());
        // Links are resolved before the file name is dropped, so the expected folder is the one
        // that really holds the file. For sites/index.html it is sites, as with the real home.
        QCOMPARE(outside.root(), QFileInfo(QFileInfo(home(page)).canonicalFilePath()).path());
    }

    // Visiting the entry gives the cookie once; the file that names it is
    // this user's alone and holds no secret.
    void entry()
    {
        const QString entry = LivePreview::entryFile();
        const QByteArray target = livetestclient::entryTarget(entry);
        QVERIFY(target.startsWith("/.tarm/enter/"));
#ifndef Q_OS_WIN
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(entry).constData(), &st), 0);
        // st_mode also holds the file type, and the mask leaves just the permission bits: 0100600
        // becomes 0600, read and write for the owner and nothing for others.
        QCOMPARE(st.st_mode & 0777, 0600u);
#endif
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Read before the visit, because using the address removes the file. The text is kept
        // until the cookie's value is known and can be searched for in it.
        const QByteArray text = file.readAll();
        file.close();
        const livetestclient::Answer first = get(port(), target);
        QCOMPARE(first.status, 200);
        const QByteArray setCookie = first.header("Set-Cookie");
        QVERIFY2(setCookie.contains("HttpOnly") && setCookie.contains("SameSite=Strict"), setCookie);
        // From "tarm-live=VALUE; HttpOnly" the first split keeps "tarm-live=VALUE" and the second
        // keeps VALUE. Hex digits contain neither separator, so nothing is cut short.
        const QByteArray value = setCookie.split(';').value(0).split('=').value(1);
        QCOMPARE(value.size(), 32);   // 128 bits in hex
        QVERIFY(!text.contains(value));
        QVERIFY(first.body.contains("/shop/blog/post.html"));
        // Used: gone, and so is its file.
        QTRY_VERIFY(!QFile::exists(entry));
        // A status of 404 shows that the server still answers and refuses the used address; with
        // no answer at all get() would give 0.
        QCOMPARE(get(port(), target).status, 404);
        // A new show makes a new address and keeps the secret.
        m_live->show();
        const livetestclient::Answer again = get(port(), livetestclient::entryTarget(entry));
        QCOMPARE(again.status, 200);
        // The same value again means that a browser which entered earlier keeps its access after
        // another show().
        QCOMPARE(again.header("Set-Cookie").split(';').value(0).split('=').value(1), value);
    }

    // The cookie column holds a word, not a cookie: the data function runs before init(), when
    // there is no preview to get one from. refusals() turns the word into bytes. The type is
    // compared only in rows that expect 200, so the others leave it empty.
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QString>("cookie");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("type");
        QTest::newRow("the page") << QByteArray("/shop/blog/post.html") << "good" << 200 << QByteArray("text/html");
        QTest::newRow("no cookie") << QByteArray("/shop/blog/post.html") << "none" << 404 << QByteArray();
        QTest::newRow("wrong cookie") << QByteArray("/shop/blog/post.html") << "wrong" << 404 << QByteArray();
        QTest::newRow("a file of the tree") << QByteArray("/shop/style.css") << "good" << 200 << QByteArray("text/css");
        QTest::newRow("a picture") << QByteArray("/shop/logo.png") << "good" << 200 << QByteArray("image/png");
        QTest::newRow("a file, no cookie") << QByteArray("/shop/style.css") << "none" << 404 << QByteArray();
        QTest::newRow("a link in the tree") << QByteArray("/shop/same.css") << "good" << 200 << QByteArray("text/css");
        // From the root sites, "/shop/../.." climbs to the home folder, where private.html does
        // exist. The 404 therefore comes from the refusal and not from a file that isn't there.
        // The next two rows name the same file with the dots or the slashes percent-encoded.
        QTest::newRow("..") << QByteArray("/shop/../../private.html") << "good" << 404 << QByteArray();
        QTest::newRow("%2e%2e") << QByteArray("/shop/%2e%2e/%2E%2E/private.html") << "good" << 404 << QByteArray();
        QTest::newRow("%2f") << QByteArray("/shop%2f..%2f..%2fprivate.html") << "good" << 404 << QByteArray();
        QTest::newRow("a dot-file") << QByteArray("/.secret.html") << "good" << 404 << QByteArray();
        QTest::newRow("in a dot-folder") << QByteArray("/shop/.hidden/x.html") << "good" << 404 << QByteArray();
        QTest::newRow("a link out of the tree") << QByteArray("/shop/out.html") << "good" << 404 << QByteArray();
        QTest::newRow("a link to a dot-file") << QByteArray("/shop/in-hidden.html") << "good" << 404 << QByteArray();
        QTest::newRow("a folder") << QByteArray("/shop/blog") << "good" << 404 << QByteArray();
        QTest::newRow("a folder, with slash") << QByteArray("/shop/") << "good" << 404 << QByteArray();
        QTest::newRow("the root") << QByteArray("/") << "good" << 404 << QByteArray();
        QTest::newRow("missing") << QByteArray("/shop/none.html") << "good" << 404 << QByteArray();
        // The good cookie is sent, so what is missing is the upgrade to a web socket.
        QTest::newRow("socket, no upgrade") << QByteArray("/.tarm/socket") << "good" << 404 << QByteArray();
        // An entry address is visited without a cookie, so the wrong token alone has to bring the
        // 404.
        QTest::newRow("entry, wrong") << QByteArray("/.tarm/enter/00000000000000000000000000000000") << "none" << 404
                                      << QByteArray();
    }
    void refusals()
    {
        QFETCH(QByteArray, target);
        QFETCH(QString, cookie);
        QFETCH(int, status);
        QFETCH(QByteArray, type);
        // The fetched column named cookie hides the method, hence this->. The call also uses up
        // the entry address before the row's own request is made.
        const QByteArray good = this->cookie();
        QVERIFY(good.startsWith("tarm-live="));
        // "good" puts another cookie in front, so the server must find its own among several.
        // "wrong" changes just the last character, so a comparison of the length or of a prefix
        // would let it through. "none" leaves this empty, and get() then sends no Cookie header.
        QByteArray sent;
        if (cookie == u"good")
            sent = "other=1; " + good;
        else if (cookie == u"wrong")
            sent = good.left(good.size() - 1) + (good.endsWith('0') ? "1" : "0");
        const livetestclient::Answer answer = get(port(), target, sent);
        QCOMPARE(answer.status, status);
        if (status == 200)
            QCOMPARE(answer.header("Content-Type").split(';').value(0), type);
        else
            QVERIFY(!answer.body.contains("secret") && !answer.body.contains("private"));
    }

    // What is served for the page: the pane's text as Save would encode it,
    // never the file, with the script at its end; the pane stays as it is.
    void pageAsSaveWrites()
    {
        const QByteArray secret = cookie();
        const livetestclient::Answer answer = get(port(), "/shop/blog/post.html", secret);
        QCOMPARE(answer.status, 200);
        // The pane's text in Windows-1251, one byte a letter: E2 is the first word, EF E0 ED E5
        // the second. The pane's single line has no break after it, so the CR LF before the script
        // was added by the encoding.
        QVERIFY2(answer.body.startsWith("<p>\xE2 \xEF\xE0\xED\xE5</p>\r\n<script>"), answer.body.left(40));
        QVERIFY(answer.body.endsWith("</script>\r\n"));
        QCOMPARE(m_pane->toPlainText(), QStringLiteral("<p>в пане</p>"));
        QFile disk(m_page);
        QVERIFY(disk.open(QIODevice::ReadOnly));
        QCOMPARE(disk.readAll(), QByteArray("on disk\r\n"));
        // In UTF-8 when the page is.
        m_shown.format = textcodec::formatOf(textcodec::Encoding::Utf8);
        // Changing the format tells the preview nothing; this edit makes it take the page again.
        // The new text is served a little later, so the check below repeats its request until it
        // arrives.
        m_pane->appendPlainText(QStringLiteral("ещё"));
        QTRY_VERIFY(get(port(), "/shop/blog/post.html", secret).body.startsWith("<p>в пане</p>\r\nещё\r\n<script>"));
        // A last line without a line end keeps none, and the script still
        // follows it.
        m_shown.format.finalLineEnd = false;
        m_pane->appendPlainText(QStringLiteral("конец"));
        QTRY_VERIFY(get(port(), "/shop/blog/post.html", secret).body.contains("\r\nконец<script>"));
        QVERIFY(get(port(), "/shop/blog/post.html", secret).body.endsWith("</script>\r\n"));
        // The script carries the version, so the bytes built here match the served ones only with
        // the server's current version. The waiting above has let the last edit arrive first.
        const QByteArray direct = LivePreview::servedBytes(*m_pane, m_shown, m_live->server()->version());
        QCOMPARE(get(port(), "/shop/blog/post.html", secret).body, direct);
    }

    // A real client: the cookie from the entry in its jar, the page, its
    // web socket, and the page again after the user has typed.
    void browserFollowsEdits()
    {
        QNetworkAccessManager network;
        const QUrl entry = QUrl(m_live->server()->origin()).resolved(
            QUrl::fromEncoded(livetestclient::entryTarget(LivePreview::entryFile())));
        std::unique_ptr<QNetworkReply> entered(network.get(QNetworkRequest(entry)));
        QTRY_VERIFY(entered->isFinished());
        QCOMPARE(entered->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        const QUrl pageUrl(m_live->server()->origin() + QStringLiteral("/shop/blog/post.html"));
        // The server runs in this same thread, so the reply can finish only while an event loop
        // runs. The check of isFinished() guards against entering the loop after the signal that
        // would end it has passed.
        const auto fetch = [&] {
            std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(pageUrl)));
            QEventLoop loop;
            connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
            if (!reply->isFinished())
                loop.exec();
            return QString::fromUtf8(reply->readAll());
        };
        QVERIFY(fetch().startsWith(QStringLiteral("<p>")));

        QNetworkRequest upgrade(QUrl(QStringLiteral("ws://127.0.0.1:%1/.tarm/socket").arg(port())));
        QByteArray jar;
        // The web socket does not share the network manager's cookie jar, so the cookie is copied
        // by hand. NameAndValueOnly drops attributes such as HttpOnly, which do not belong in a
        // request.
        for (const QNetworkCookie &c : network.cookieJar()->cookiesForUrl(pageUrl))
            jar += c.toRawForm(QNetworkCookie::NameAndValueOnly);
        QVERIFY(jar.startsWith("tarm-live="));
        upgrade.setRawHeader("Cookie", jar);
        // The server's own origin, as a page served by it would send; socketsRefused() shows that
        // the cookie without it is not enough.
        upgrade.setRawHeader("Origin", m_live->server()->origin().toLatin1());
        QWebSocket socket;
        QStringList messages;
        connect(&socket, &QWebSocket::textMessageReceived, this, [&](const QString &m) { messages << m; });
        socket.open(upgrade);
        // The first message comes without any edit: it tells a newly connected browser the page
        // and the version.
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(m_live->server()->browserCount(), 1);
        const QJsonObject first = QJsonDocument::fromJson(messages[0].toUtf8()).object();
        QCOMPARE(first.value(QStringLiteral("page")).toString(), QStringLiteral("/shop/blog/post.html"));

        m_pane->moveCursor(QTextCursor::End);
        // Ten characters typed as separate key events, so the pane changes ten times, yet the next
        // line expects just one more message.
        QTest::keyClicks(m_pane.get(), QStringLiteral("<b>new</b>"));
        QTRY_COMPARE(messages.size(), 2);
        const QJsonObject second = QJsonDocument::fromJson(messages[1].toUtf8()).object();
        QVERIFY(second.value(QStringLiteral("version")) != first.value(QStringLiteral("version")));
        // The keys came quicker than the pause: one version for them all.
        QVERIFY(fetch().contains(QStringLiteral("<b>new</b>")));
        // The page's script and the socket message must name the same version, which the page
        // holds as a quoted string.
        QVERIFY(fetch().contains(QStringLiteral("\"%1\"").arg(second.value(QStringLiteral("version")).toString())));

        // Another page in the pane: the browser is sent to it.
        write(QStringLiteral("sites/other.html"), "x");
        m_shown.fileName = home(QStringLiteral("sites/other.html"));
        // The pane's text has not changed, so no edit reports the new file name; this call makes
        // the preview ask for it. With sites as the root, sites/other.html becomes "/other.html".
        m_live->pageReplaced();
        QTRY_COMPARE(messages.size(), 3);
        QCOMPARE(QJsonDocument::fromJson(messages[2].toUtf8()).object().value(QStringLiteral("page")).toString(),
                 QStringLiteral("/other.html"));
    }

    // Edits while a text is being encoded on the thread (its thread held
    // until the test lets it go): a send asked for meanwhile follows with the
    // newest text, a text Ctrl+F5 has served since is never replaced by
    // the older one, and the browser is told of the versions in order.
    void editsWhileEncoding()
    {
        const QByteArray secret = cookie();
        const auto served = [&] { return get(port(), "/shop/blog/post.html", secret).body; };
        QList<quint64> told;
        connect(m_live.get(), &LivePreview::sent, this, [&](quint64 version) { told << version; });
        // The version the next send will get. Versions go on from whatever init() left, so the
        // expected lists below count from here and not from a fixed number.
        const quint64 first = m_live->server()->version() + 1;
        // The text taken for the next send, which waits on the held thread.
        const auto taken = [&](const QString &text) {
            m_pane->setPlainText(text);
            // Noted before pageReplaced(), so that a higher count proves the preview has asked for
            // the page since. By then the text is taken, and a later setPlainText() can no longer
            // alter what that send carries.
            const int asked = m_asked;
            m_live->pageReplaced();
            QTRY_VERIFY(m_asked > asked);
        };
        {
            testsupport::HeldThread held;
            taken(QStringLiteral("<p>первый</p>"));
            // The first text is already taken and waits on the held thread, so this one needs a
            // send of its own: the first text goes out as version first and the second as first +
            // 1.
            m_pane->setPlainText(QStringLiteral("<p>второй</p>"));
            m_live->pageReplaced();
            held.open();
            QTRY_COMPARE(told.size(), 2);
            QCOMPARE(told, (QList<quint64>{first, first + 1}));
            QVERIFY(served().startsWith("<p>\xE2\xF2\xEE\xF0\xEE\xE9</p>"));
        }
        {
            testsupport::HeldThread held;
            taken(QStringLiteral("<p>третий</p>"));
            m_pane->setPlainText(QStringLiteral("<p>четвёртый</p>"));
            m_live->show();
            // Checked while the thread is still held: show() has to encode and serve the text
            // without it.
            QVERIFY(served().startsWith("<p>\xF7\xE5\xF2\xE2\xB8\xF0\xF2\xFB\xE9</p>"));
            m_live->pageReplaced();
            held.open();
            // Two more sends arrive, not three. The third text was to be first + 2, show() serves
            // the fourth as first + 3, and the pageReplaced() after it sends first + 4.
            QTRY_COMPARE(told.size(), 4);
            // The third text's version, overtaken, was never served.
            QCOMPARE(told, (QList<quint64>{first, first + 1, first + 3, first + 4}));
            // Checked again once the thread has run, since the late result for the third text
            // could have replaced the newer one only now.
            QVERIFY(served().startsWith("<p>\xF7\xE5\xF2\xE2\xB8\xF0\xF2\xFB\xE9</p>"));
        }
    }

    // A web socket without the secret, or from another origin, is closed.
    void socketsRefused_data()
    {
        QTest::addColumn<bool>("withCookie");
        QTest::addColumn<QByteArray>("origin");
        // Each row breaks a single condition, so this one has the right origin. "own" stands for
        // it because the data function runs before init(), when no server can be asked; the test
        // puts in the real origin.
        QTest::newRow("no cookie") << false << QByteArray("own");
        QTest::newRow("another origin") << true << QByteArray("http://example.org");
        QTest::newRow("no origin") << true << QByteArray();
    }
    void socketsRefused()
    {
        QFETCH(bool, withCookie);
        QFETCH(QByteArray, origin);
        QNetworkRequest upgrade(QUrl(QStringLiteral("ws://127.0.0.1:%1/.tarm/socket").arg(port())));
        if (withCookie)
            upgrade.setRawHeader("Cookie", cookie());
        if (origin == "own")
            origin = m_live->server()->origin().toLatin1();
        // The row without an origin leaves the header out altogether instead of sending an empty
        // one.
        if (!origin.isEmpty())
            upgrade.setRawHeader("Origin", origin);
        QWebSocket socket;
        QStringList messages;
        connect(&socket, &QWebSocket::textMessageReceived, this, [&](const QString &m) { messages << m; });
        bool closed = false;
        connect(&socket, &QWebSocket::disconnected, this, [&] { closed = true; });
        socket.open(upgrade);
        QTRY_VERIFY(closed);
        // The first message names the page and its version, so a refused client must be closed
        // before it gets even that. The count below confirms that it was not kept as a browser.
        QVERIFY(messages.isEmpty());
        QCOMPARE(m_live->server()->browserCount(), 0);
    }
};

// The pane is a widget and needs a QApplication, which this macro creates when the test is built
// with Qt Widgets.
QTEST_MAIN(TestLiveServer)
#include "tst_liveserver.moc"
