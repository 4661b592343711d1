#include "peer/feedback_peer.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QMutexLocker>
#include <QUrlQuery>

#include <algorithm>

namespace {

// Top-level keys sorted, compact, non-ASCII kept: what the service signs.
QByteArray canonical(const Json &params)
{
    std::vector<std::string> keys;
    for (auto it = params.begin(); it != params.end(); ++it)
        keys.push_back(it.key());
    std::sort(keys.begin(), keys.end());
    Json sorted = Json::object();
    for (const auto &k : keys)
        sorted[k] = params[k];
    return QByteArray::fromStdString(sorted.dump());
}

Json envelope(const Json &data)
{
    Json e = Json::object();
    e["code"] = 200;
    e["message"] = "ok";
    e["data"] = data;
    return e;
}

Json feedbackJson(const QString &id, const Json &body)
{
    Json f = Json::object();
    f["id"] = id.toStdString();
    f["content"] = body.value("content", std::string());
    f["status"] = "PENDING";
    f["type"] = body.value("type", std::string("OTHER"));
    f["author"] = Json { { "id", "u1" }, { "username", "Ann" } };
    f["createdAt"] = "2024-03-05T09:05:07.000Z";
    f["updatedAt"] = "2024-03-05T09:05:07.000Z";
    if (body.contains("clientInfo"))
        f["clientInfo"] = body["clientInfo"];
    if (body.contains("customInfo"))
        f["customInfo"] = body["customInfo"];
    if (body.contains("attachments"))
        f["attachments"] = body["attachments"];
    return f;
}

} // namespace

FeedbackPeer::FeedbackPeer(StandInServer &server, QByteArray apiKey, QByteArray apiSecret)
    : _apiKey(std::move(apiKey))
    , _apiSecret(std::move(apiSecret))
{
    server.routePrefix("/api/", [this](const PeerRequest &r) { return handle(r); });
}

QList<FeedbackPeer::Upload> FeedbackPeer::uploads() const
{
    QMutexLocker lock(&_mutex);
    return _uploads;
}

void FeedbackPeer::queueRaw(int status, QByteArray body, QByteArray contentType)
{
    QMutexLocker lock(&_mutex);
    PeerResponse r = PeerResponse::text(body, status);
    r.contentType = contentType;
    _raw.enqueue(r);
}

void FeedbackPeer::setFeedbackList(Json list)
{
    QMutexLocker lock(&_mutex);
    _list = std::move(list);
}

bool FeedbackPeer::signatureOk(const PeerRequest &r) const
{
    Json params = Json::object();
    if (r.method == "GET") {
        const QUrlQuery q(QString::fromLatin1(r.query));
        for (const auto &kv : q.queryItems(QUrl::FullyDecoded))
            params[kv.first.toStdString()] = kv.second.toStdString();
    } else if (!r.header("Content-Type").startsWith("multipart/")) {
        params = parseJsonOrDiscarded(r.body);
        if (!params.is_object())
            params = Json::object();
    }
    const QByteArray text
        = r.method + "\n" + r.path + "\n" + r.header("X-Timestamp") + "\n" + canonical(params);
    const QByteArray expected
        = QMessageAuthenticationCode::hash(text, _apiSecret, QCryptographicHash::Sha256).toBase64();
    return expected == r.header("X-Signature");
}

PeerResponse FeedbackPeer::handle(const PeerRequest &r)
{
    {
        QMutexLocker lock(&_mutex);
        if (!_raw.isEmpty())
            return _raw.dequeue();
    }
    if (r.header("X-API-Key") != _apiKey)
        return PeerResponse::json({ { "code", "INVALID_KEY" }, { "message", "bad key" } }, 401);
    if (!signatureOk(r))
        return PeerResponse::json({ { "code", "BAD_SIGNATURE" }, { "message", "签名错误" } }, 403);

    QMutexLocker lock(&_mutex);
    if (r.method == "GET" && (r.path == "/api/v2/feedbacks" || r.path == "/api/v2/feedbacks/my"))
        return PeerResponse::json(envelope(_list));
    if (r.method == "POST" && r.path == "/api/v2/feedbacks") {
        const Json body = parseJsonOrDiscarded(r.body);
        return PeerResponse::json(envelope(feedbackJson(QString::number(_nextId++), body)));
    }
    if (r.method == "GET" && r.path == "/api/v2/projects/config")
        return PeerResponse::json(envelope(Json::object()));
    if (r.method == "POST" && r.path == "/api/v2/upload/public") {
        const auto parts = r.multipartParts();
        if (parts.size() != 1 || parts[0].name != "file")
            return PeerResponse::json(
                { { "code", 400 }, { "message", "expected one file part" }, { "data", nullptr } });
        Upload u { parts[0].fileName, parts[0].body };
        _uploads.append(u);
        return PeerResponse::json(
            envelope({ { "url", "https://files.example/" + u.fileName.toStdString() } }));
    }
    return PeerResponse::json({ { "code", 404 }, { "message", "not found" }, { "data", nullptr } });
}
