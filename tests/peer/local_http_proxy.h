#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>

// A tiny HTTP proxy on 127.0.0.1 with an ephemeral port, served from the
// test's own event loop. `Forward` passes each plain-HTTP request in
// absolute form on to its origin and relays the answer; `Refuse` answers
// 403 itself; `Close` drops the connection without a word.
class LocalHttpProxy : public QObject {
    Q_OBJECT
public:
    enum class Mode { Forward, Refuse, Close };

    explicit LocalHttpProxy(Mode mode, QObject *parent = nullptr);
    bool start();
    quint16 port() const { return _server.serverPort(); }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }
    // The request lines received, in order ("GET http://… HTTP/1.1").
    QList<QByteArray> requestLines() const { return _lines; }

private:
    void serve(class QTcpSocket *client);
    void answer(QTcpSocket *client, const QByteArray &head, const QByteArray &rest);

    Mode _mode;
    QTcpServer _server;
    QList<QByteArray> _lines;
};
