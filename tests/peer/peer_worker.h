#pragma once

#include "peer/stand_in_server.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class QTcpServer;
class QTcpSocket;

// Lives on the peer's thread and speaks just enough HTTP/1.1 for the
// application's client: one request at a time per connection, bodies
// framed by Content-Length, keep-alive.
class PeerWorker : public QObject {
public:
    explicit PeerWorker(StandInServer *owner);
    quint16 listen(quint16 port = 0);
    void shutdown();

private:
    void onReadable(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const PeerRequest &request);

    StandInServer *_owner;
    QTcpServer *_server = nullptr;
    QHash<QTcpSocket *, QByteArray> _buffers;
};
