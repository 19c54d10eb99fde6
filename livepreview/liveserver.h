#pragma once
// The live preview's web server, inside the program, on 127.0.0.1 only.
// Who may read it: the browser the program started. A secret of 128 random
// bits, made with the server, reaches it as a cookie (HttpOnly,
// SameSite=Strict) from a one-time address; every request without the
// cookie is answered 404, as is every path the served tree's rules refuse
// (see servedtree.h). The page on show is served from memory, as Save would
// write it, and every browser showing it keeps a web socket open, through
// which it hears of each new version.

#include "livepreview/servedtree.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QList>
#include <QUrl>

#include <memory>

class QWebSocket;

class LiveServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    explicit LiveServer(QObject *parent = nullptr);
    ~LiveServer() override;

    // Listens at a port the system chooses; false when it cannot.
    bool start();
    quint16 port() const { return m_port; }
    QString origin() const;

    // A fresh one-time address, which replaces the one before: its first
    // visit gets the cookie and a page that goes on to the page on show.
    QUrl newEntry();

    // The page on show, its tree and this version's bytes. Each browser
    // showing a page of the program's loads it again (its scroll position
    // kept), or goes to a page at another address.
    void serve(const ServedTree &tree, QByteArray bytes, quint64 version);
    quint64 version() const { return m_version; }
    const ServedTree &tree() const { return m_tree; }
    qsizetype browserCount() const { return m_sockets.size(); }

    // Where the page's script opens its web socket.
    static QString socketPath();

Q_SIGNALS:
    // The one-time address has been visited.
    void entered();
    // A browser's page has opened its web socket.
    void browserConnected();

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    bool hasSecret(const QByteArray &cookieHeader) const;
    void enter(const QHttpServerRequest &request, QTcpSocket *socket);
    void serveFile(const QHttpServerRequest &request, QTcpSocket *socket, const QString &path);
    void acceptSockets();
    void tell(QWebSocket *socket) const;

    QByteArray m_secret;   // hex, the cookie's value
    QByteArray m_entry;    // the one-time address's token, hex; empty once used
    quint16 m_port = 0;
    ServedTree m_tree;
    QByteArray m_page;
    quint64 m_version = 0;
    QList<QWebSocket *> m_sockets;   // children
};
