/*
 * Accepts uploads and keeps the finished objects in memory, so they can be read back by key.
 * handleForm() takes a whole file in one multipart request. handleParts() takes an upload in steps
 * that must come in order: open it to get an id, send numbered parts, then close it with the list
 * of parts. Both call accepts() before they lock _mutex for their own work, since accepts() locks
 * it too.
 */
#include "peer/storage_peer.h"

#include <QCryptographicHash>
#include <QMutexLocker>

namespace {
Json keyReply(const QString &key, const QByteArray &bytes)
{
    return { { "key", key.toStdString() },
        { "hash", QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().toStdString() } };
}
} // namespace

StoragePeer::StoragePeer(StandInServer &server, QString token)
{
    _tokens.insert(token);
    // The routes hold this and nothing here removes them, so this object must live as long as the
    // server can take requests.
    server.route("/", [this](const PeerRequest &r) { return handleForm(r); });
    server.routePrefix("/buckets/", [this](const PeerRequest &r) { return handleParts(r); });
}

void StoragePeer::acceptToken(const QString &token)
{
    QMutexLocker lock(&_mutex);
    _tokens.insert(token);
}

void StoragePeer::revokeToken(const QString &token)
{
    QMutexLocker lock(&_mutex);
    _tokens.remove(token);
}

bool StoragePeer::accepts(const QString &token)
{
    QMutexLocker lock(&_mutex);
    if (_tokens.contains(token))
        return true;
    ++_refusals;
    return false;
}

int StoragePeer::refusals() const
{
    QMutexLocker lock(&_mutex);
    return _refusals;
}

QStringList StoragePeer::objectKeys() const
{
    QMutexLocker lock(&_mutex);
    QStringList keys = _objects.keys();
    keys.sort();
    return keys;
}

QByteArray StoragePeer::object(const QString &key) const
{
    QMutexLocker lock(&_mutex);
    return _objects.value(key);
}

int StoragePeer::partRequests() const
{
    QMutexLocker lock(&_mutex);
    return _partRequests;
}

void StoragePeer::failPartOnce(int partNumber)
{
    QMutexLocker lock(&_mutex);
    _failPart = partNumber;
}

PeerResponse StoragePeer::handleForm(const PeerRequest &r)
{
    QString token, key;
    QByteArray bytes;
    bool haveFile = false;
    for (const auto &p : r.multipartParts()) {
        if (p.name == "token")
            token = QString::fromUtf8(p.body);
        else if (p.name == "key")
            key = QString::fromUtf8(p.body);
        else if (p.name == "file") {
            bytes = p.body;
            haveFile = true;
        }
    }
    if (!accepts(token))
        return PeerResponse::json({ { "error", "bad token" } }, 401);
    if (!haveFile)
        return PeerResponse::json({ { "error", "file is missing" } }, 400);
    QMutexLocker lock(&_mutex);
    _objects[key] = bytes;
    return PeerResponse::json(keyReply(key, bytes));
}

PeerResponse StoragePeer::handleParts(const PeerRequest &r)
{
    const QByteArray auth = r.header("Authorization");
    // The 8 is the length of "UpToken ". A header without that scheme is refused before accepts()
    // and doesn't add to refusals().
    if (!auth.startsWith("UpToken ") || !accepts(QString::fromUtf8(auth.mid(8))))
        return PeerResponse::json({ { "error", "bad token" } }, 401);
    // /buckets/<bucket>/objects/<encoded key>/uploads[/<id>[/<part>]]
    const QList<QByteArray> seg = r.path.split('/');
    // The leading slash gives an empty first entry, so "/buckets/b/objects/k/uploads" has 6
    // entries; an upload id makes 7 and a part number 8. These counts choose the step below.
    if (seg.size() < 6 || seg[3] != "objects" || seg[5] != "uploads")
        return PeerResponse::json({ { "error", "bad path" } }, 400);
    const QString key = seg[4] == "~"
        ? QString()
        : QString::fromUtf8(QByteArray::fromBase64(seg[4], QByteArray::Base64UrlEncoding));
    QMutexLocker lock(&_mutex);
    if (seg.size() == 6 && r.method == "POST") {
        const QString id = QStringLiteral("up%1").arg(_nextUpload++);
        _uploads[id] = Upload { key, {} };
        return PeerResponse::json({ { "uploadId", id.toStdString() }, { "expireAt", 4102444800 } });
    }
    const QString id = QString::fromUtf8(seg.value(6));
    if (!_uploads.contains(id))
        return PeerResponse::json({ { "error", "no such upload" } }, 612);
    if (seg.size() == 8 && r.method == "PUT") {
        ++_partRequests;
        const int part = seg[7].toInt();
        // The failed part is counted but not stored, so the client has to send it again. Clearing
        // _failPart lets that second try through.
        if (part == _failPart) {
            _failPart = 0;
            return PeerResponse::json({ { "error", "part failed" } }, 500);
        }
        _uploads[id].parts[part] = r.body;
        return PeerResponse::json(
            { { "etag", QCryptographicHash::hash(r.body, QCryptographicHash::Md5).toHex().toStdString() } });
    }
    if (seg.size() == 7 && r.method == "POST") {
        const Json body = parseJsonOrDiscarded(r.body);
        QByteArray whole;
        // The list must name parts 1, 2, 3 and so on without a gap, each with the MD5 of the bytes
        // stored for it; a list of 1, 3 fails because 2 was expected. A mismatch leaves the upload
        // open, so closing it can be tried again.
        int expected = 1;
        for (const Json &p : body.value("parts", Json::array())) {
            const int n = p.value("partNumber", 0);
            const auto it = _uploads[id].parts.find(n);
            if (n != expected++ || it == _uploads[id].parts.end()
                || p.value("etag", std::string())
                    != QCryptographicHash::hash(it->second, QCryptographicHash::Md5).toHex().toStdString())
                return PeerResponse::json({ { "error", "parts do not match" } }, 400);
            whole += it->second;
        }
        _objects[key] = whole;
        // A finished id is forgotten, so using it again gets the 612 answer.
        _uploads.remove(id);
        return PeerResponse::json(keyReply(key, whole));
    }
    return PeerResponse::json({ { "error", "unsupported" } }, 400);
}
