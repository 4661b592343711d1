/*
 * Answers GET requests from an in-memory map of paths to bodies. The file setters fill the map and
 * handle() reads it, both under the same mutex, so a test may change files between requests. The
 * request log is not kept here but read back from the server.
 */
#include "peer/config_peer.h"

#include <QMutexLocker>

ConfigPeer::ConfigPeer(StandInServer &server)
    : _server(server)
{
    _server.routePrefix("/", [this](const PeerRequest &request) { return handle(request); });
}

void ConfigPeer::setFile(const QByteArray &path, const Json &content)
{
    setRawFile(path, dumpJson(content));
}

void ConfigPeer::setRawFile(const QByteArray &path, const QByteArray &body)
{
    QMutexLocker lock(&_mutex);
    _files[path] = body;
}

void ConfigPeer::removeFile(const QByteArray &path)
{
    QMutexLocker lock(&_mutex);
    _files.erase(path);
}

QList<QByteArray> ConfigPeer::requestedPaths() const
{
    QList<QByteArray> paths;
    for (const PeerRequest &r : _server.requests()) {
        if (!r.path.startsWith("/__control/"))
            paths << r.path;
    }
    return paths;
}

QString ConfigPeer::url(const QByteArray &path) const
{
    return _server.baseUrl() + QString::fromLatin1(path);
}

PeerResponse ConfigPeer::handle(const PeerRequest &request)
{
    QMutexLocker lock(&_mutex);
    // The method is checked before the path, so a POST to an unknown path gets 405, not 404.
    if (request.method != "GET")
        return PeerResponse::text("method not allowed", 405);
    const auto it = _files.find(request.path);
    if (it == _files.end())
        return PeerResponse::text("not found", 404);
    return PeerResponse::text(it->second, 200);
}
