#pragma once
// A browser's side of the live preview for tests, at the level of bytes: a
// request written on a raw socket exactly as given (QUrl would remove ".."
// and "%2e%2e" before sending), its answer read as the event loop runs, so
// the server in the same thread can answer.

#include <QByteArray>
#include <QList>
#include <QString>

namespace livetestclient {

struct Answer {
    int status = 0;   // 0: no whole answer came
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QByteArray header(const QByteArray &name) const;
};

// "GET target HTTP/1.1" with the cookie header when one is given.
Answer get(quint16 port, const QByteArray &target, const QByteArray &cookie = {});

// The one-time address the entry file sends the browser to.
QByteArray entryTarget(const QString &entryFile);

// Visits the entry file's address: the "name=value" of the cookie it sets.
QByteArray enter(quint16 port, const QString &entryFile);

} // namespace livetestclient
