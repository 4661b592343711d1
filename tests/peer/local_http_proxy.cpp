/*
 * Listens on the loopback address and handles one request per connection: the header block is
 * gathered up to its blank line, then dropped, refused or forwarded by mode. Forwarding opens a
 * second socket to the origin and copies its answer back piece by piece until the origin closes.
 * All of it is driven by socket signals, so an event loop must be running.
 */
#include "peer/local_http_proxy.h"

#include <QPointer>
#include <QTcpSocket>
#include <QUrl>

LocalHttpProxy::LocalHttpProxy(Mode mode, QObject *parent)
    : QObject(parent)
    , _mode(mode)
{
    connect(&_server, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so the queue is drained.
        while (QTcpSocket *client = _server.nextPendingConnection())
            serve(client);
    });
}

bool LocalHttpProxy::start()
{
    // Port 0 lets the system pick a free port, which port() reports afterwards.
    return _server.listen(QHostAddress::LocalHost, 0);
}

void LocalHttpProxy::serve(QTcpSocket *client)
{
    connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    // Outlives this call because the header may arrive in several reads; freed when the client
    // socket is destroyed.
    auto *buffer = new QByteArray;
    connect(client, &QObject::destroyed, client, [buffer] { delete buffer; });
    connect(client, &QTcpSocket::readyRead, this, [this, client, buffer] {
        buffer->append(client->readAll());
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer->left(end + 4);
        const QByteArray rest = buffer->mid(end + 4);
        buffer->clear();
        // Stops gathering after the first header block, so later bytes are not taken for another
        // request.
        disconnect(client, &QTcpSocket::readyRead, this, nullptr);
        answer(client, head, rest);
    });
}

void LocalHttpProxy::answer(QTcpSocket *client, const QByteArray &head, const QByteArray &rest)
{
    const QByteArray line = head.left(head.indexOf("\r\n"));
    // Recorded before the mode is looked at, so refused and dropped requests are listed too.
    _lines << line;
    if (_mode == Mode::Close) {
        // abort closes at once, while disconnectFromHost below first lets written data go out.
        client->abort();
        client->deleteLater();
        return;
    }
    if (_mode == Mode::Refuse) {
        client->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        client->disconnectFromHost();
        return;
    }
    const QList<QByteArray> parts = line.split(' ');
    // value(1) gives an empty array for a line without a second word, which the check below then
    // refuses.
    const QUrl target(QString::fromLatin1(parts.value(1)));
    if (parts.size() != 3 || !target.isValid() || target.scheme() != QLatin1String("http")) {
        client->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        client->disconnectFromHost();
        return;
    }
    // The request again in origin form, closing after the answer.
    QByteArray forwarded = parts[0] + ' ' + target.path(QUrl::FullyEncoded).toLatin1();
    if (target.hasQuery())
        forwarded += '?' + target.query(QUrl::FullyEncoded).toLatin1();
    forwarded += ' ' + parts[2] + "\r\n";
    for (const QByteArray &h : head.mid(line.size() + 2).split('\n')) {
        const QByteArray t = h.trimmed();
        // The client's connection headers are dropped since the proxy sets its own; "Connection:
        // close" makes the origin's close mark the end of the answer.
        if (t.isEmpty() || t.toLower().startsWith("proxy-connection") || t.toLower().startsWith("connection"))
            continue;
        forwarded += t + "\r\n";
    }
    forwarded += "Connection: close\r\n\r\n" + rest;
    auto *upstream = new QTcpSocket(client);
    // Turns null once the client is gone, which the handlers below check before writing.
    QPointer<QTcpSocket> c = client;
    connect(
        upstream, &QTcpSocket::connected, upstream, [upstream, forwarded] { upstream->write(forwarded); });
    connect(upstream, &QTcpSocket::readyRead, upstream, [upstream, c] {
        if (c)
            c->write(upstream->readAll());
    });
    connect(upstream, &QTcpSocket::disconnected, upstream, [upstream, c] {
        if (!c)
            return;
        // Passes on what is still unread before closing the client.
        c->write(upstream->readAll());
        c->disconnectFromHost();
    });
    connect(upstream, &QTcpSocket::errorOccurred, upstream, [c](QAbstractSocket::SocketError) {
        if (c)
            c->disconnectFromHost();
    });
    upstream->connectToHost(target.host(), quint16(target.port(80)));
}
