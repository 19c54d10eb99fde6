#include "livepreview/liveserver.h"

#include <QBuffer>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QWebSocket>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QByteArray kCookieName = QByteArrayLiteral("tarm-live");
// The program's own addresses start with a dot, which no served path may.
const QString kEntryPrefix = QStringLiteral("/.tarm/enter/");

using Status = QHttpServerResponder::StatusCode;

QByteArray randomHex()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex();
}

// Compares without stopping at the first difference, so the time an answer
// takes tells nothing of how much of a guess was right.
bool sameSecret(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size() || a.isEmpty())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

void notFound(QHttpServerResponder &&responder)
{
    responder.write(QByteArray("Not found\n"), {{"Content-Type", "text/plain"}, {"Cache-Control", "no-store"}},
                    Status::NotFound);
}

bool readsOnly(const QHttpServerRequest &request)
{
    return request.method() == QHttpServerRequest::Method::Get || request.method() == QHttpServerRequest::Method::Head;
}

} // namespace

LiveServer::LiveServer(QObject *parent)
    : QAbstractHttpServer(parent), m_secret(randomHex())
{
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &LiveServer::acceptSockets);
}

LiveServer::~LiveServer() = default;

bool LiveServer::start()
{
    if (m_port == 0)
        m_port = listen(QHostAddress::LocalHost, 0);
    return m_port != 0;
}

QString LiveServer::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QString LiveServer::socketPath()
{
    return QStringLiteral("/.tarm/socket");
}

QUrl LiveServer::newEntry()
{
    m_entry = randomHex();
    return QUrl(origin() + kEntryPrefix + QString::fromLatin1(m_entry));
}

void LiveServer::serve(const ServedTree &tree, QByteArray bytes, quint64 version)
{
    m_tree = tree;
    m_page = std::move(bytes);
    m_version = version;
    for (QWebSocket *socket : std::as_const(m_sockets))
        tell(socket);
}

void LiveServer::tell(QWebSocket *socket) const
{
    const QJsonObject message{{QStringLiteral("version"), QString::number(m_version)},
                              {QStringLiteral("page"), m_tree.pageAddress()}};
    socket->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

bool LiveServer::hasSecret(const QByteArray &cookieHeader) const
{
    for (const QByteArray &pair : cookieHeader.split(';')) {
        const QByteArray cookie = pair.trimmed();
        if (cookie.startsWith(kCookieName + '=') && sameSecret(cookie.sliced(kCookieName.size() + 1), m_secret))
            return true;
    }
    return false;
}

bool LiveServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const QString path = request.url().path(QUrl::FullyDecoded);
    if (path.startsWith(kEntryPrefix) && readsOnly(request)) {
        if (!sameSecret(path.sliced(kEntryPrefix.size()).toLatin1(), m_entry))
            return false;
        enter(request, socket);
        return true;
    }
    if (!hasSecret(request.value("cookie")))
        return false;
    // The upgrade goes ahead whatever is answered here; the socket is
    // looked at again once it is one (see acceptSockets).
    if (path == socketPath())
        return request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0;
    if (!readsOnly(request))
        return false;
    if (path == m_tree.pageAddress()) {
        // From a buffer sharing the bytes, which the responder hands to the
        // socket a piece at a time: a 20 MB page written at once was copied
        // into the socket's buffer in one go while the window waited.
        auto *bytes = new QBuffer;
        bytes->setData(m_page);
        bytes->open(QIODevice::ReadOnly);
        makeResponder(request, socket)
            .write(bytes, {{"Content-Type", "text/html"}, {"Cache-Control", "no-store"},
                           {"X-Content-Type-Options", "nosniff"}});
        return true;
    }
    const std::optional<QString> file = m_tree.fileFor(path);
    if (!file)
        return false;
    serveFile(request, socket, *file);
    return true;
}

void LiveServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    notFound(makeResponder(request, socket));
}

void LiveServer::enter(const QHttpServerRequest &request, QTcpSocket *socket)
{
    m_entry.clear();
    // A redirect would not do: the browser came from a file of another
    // site, and a strict cookie is not sent along any request that such a
    // visit starts, redirects included. The page goes on from here instead.
    const QByteArray target = QUrl(origin() + m_tree.pageAddress()).toEncoded();
    const QByteArray page = "<!DOCTYPE html><meta charset=\"utf-8\"><meta http-equiv=\"refresh\" content=\"0;url="
        + target + "\"><script>location.replace(\"" + target + "\")</script>\n";
    makeResponder(request, socket)
        .write(page, {{"Content-Type", "text/html; charset=utf-8"},
                      {"Set-Cookie", kCookieName + '=' + m_secret + "; Path=/; HttpOnly; SameSite=Strict"},
                      {"Cache-Control", "no-store"},
                      {"Referrer-Policy", "no-referrer"}});
    Q_EMIT entered();
}

void LiveServer::serveFile(const QHttpServerRequest &request, QTcpSocket *socket, const QString &path)
{
    auto file = std::make_unique<QFile>();
#ifndef Q_OS_WIN
    // Opened without waiting (a FIFO put in place since would hold the
    // window) and looked at once open: a regular file, or nothing.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        notFound(makeResponder(request, socket));
        return;
    }
    file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
#else
    file->setFileName(path);
    if (!file->open(QIODevice::ReadOnly)) {
        notFound(makeResponder(request, socket));
        return;
    }
#endif
    // The responder reads the file as the socket takes it and deletes it.
    makeResponder(request, socket)
        .write(file.release(), {{"Content-Type", ServedTree::contentType(path)}, {"Cache-Control", "no-cache"},
                                {"X-Content-Type-Options", "nosniff"}});
}

void LiveServer::acceptSockets()
{
    while (hasPendingWebSocketConnections()) {
        QWebSocket *socket = nextPendingWebSocketConnection().release();
        socket->setParent(this);
        // Only the program's pages, from the program's own origin, with
        // the secret.
        const QNetworkRequest asked = socket->request();
        if (socket->requestUrl().path() != socketPath() || !hasSecret(asked.rawHeader("Cookie"))
            || asked.rawHeader("Origin") != origin().toLatin1()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_sockets << socket;
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            m_sockets.removeOne(socket);
            socket->deleteLater();
        });
        tell(socket);
        Q_EMIT browserConnected();
    }
}
