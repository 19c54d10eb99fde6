/*
 * Fetches one answer at a time from a server on the loopback address, over a raw QTcpSocket. get()
 * collects bytes as the event loop runs and tries parse() on them until a whole answer is there,
 * the connection ends or ten seconds pass. enter() feeds it the address that entryTarget() cuts
 * out of the entry file. Failures come back as a zero status or empty bytes, so callers have to
 * check what they get.
 */
#include "livetestclient.h"

#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QtTest>

namespace livetestclient {

QByteArray Answer::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

namespace {

// A whole answer in the bytes so far, or none yet.
bool parse(const QByteArray &bytes, Answer &answer)
{
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    const QList<QByteArray> lines = bytes.left(end).split('\n');
    Answer parsed;
    // value() gives an empty array past the end and toInt() then gives 0, so a broken status line
    // reads as 0; "HTTP/1.1 404 Not Found" gives 404.
    parsed.status = lines.value(0).split(' ').value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            parsed.headers.append({lines[i].left(colon).trimmed(), lines[i].sliced(colon + 1).trimmed()});
    }
    const qsizetype length = parsed.header("Content-Length").toLongLong();
    // The 4 is the CR LF CR LF that ends the headers. Without a Content-Length the length is 0 and
    // the body stays empty.
    if (bytes.size() - end - 4 < length)
        return false;
    parsed.body = bytes.sliced(end + 4, length);
    answer = parsed;
    return true;
}

} // namespace

Answer get(quint16 port, const QByteArray &target, const QByteArray &cookie)
{
    QTcpSocket socket;
    QByteArray received;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
    socket.connectToHost(QHostAddress::LocalHost, port);
    QByteArray request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
    if (!cookie.isEmpty())
        request += "Cookie: " + cookie + "\r\n";
    socket.write(request + "\r\n");
    Answer answer;
    QElapsedTimer clock;
    clock.start();
    while (!parse(received, answer) && socket.state() != QAbstractSocket::UnconnectedState && clock.elapsed() < 10000)
        QTest::qWait(5);
    parse(received, answer);
    return answer;
}

QByteArray entryTarget(const QString &entryFile)
{
    QFile file(entryFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QRegularExpression address(QStringLiteral("url=http://127\\.0\\.0\\.1:\\d+(/[^\"]*)\""));
    return address.match(QString::fromUtf8(file.readAll())).captured(1).toUtf8();
}

QByteArray enter(quint16 port, const QString &entryFile)
{
    const Answer answer = get(port, entryTarget(entryFile));
    return answer.header("Set-Cookie").split(';').value(0);
}

} // namespace livetestclient
