/*
 * Serves stored bytes for GET requests under "/img/" and counts how often each path is asked for.
 * put() fills the store from the caller's thread while the route reads it on the server's, both
 * under _mutex.
 */
#include "peer/storage_download_peer.h"

#include <QMutexLocker>
#include <QUrl>

StorageDownloadPeer::StorageDownloadPeer(StandInServer &server)
    : _server(server)
{
    server.routePrefix("/img/", [this](const PeerRequest &r) {
        const QString path = QUrl::fromPercentEncoding(r.path.mid(5));
        QMutexLocker lock(&_mutex);
        // Counted before the lookup, so requests answered with 404 count too.
        ++_gets[path];
        const auto it = _objects.constFind(path);
        if (r.method != "GET" || it == _objects.cend())
            return PeerResponse::text("not found", 404);
        PeerResponse out;
        out.contentType = "application/octet-stream";
        out.body = *it;
        return out;
    });
}

QString StorageDownloadPeer::host() const
{
    return _server.baseUrl() + QStringLiteral("/img/");
}

void StorageDownloadPeer::put(const QString &path, QByteArray bytes)
{
    QMutexLocker lock(&_mutex);
    _objects.insert(path, std::move(bytes));
}

int StorageDownloadPeer::gets(const QString &path) const
{
    QMutexLocker lock(&_mutex);
    return _gets.value(path);
}
