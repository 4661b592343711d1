/*
 * Plays a feedback service over HTTP from memory. A request under "/api/" goes through handle() in
 * a fixed order: a queued raw answer wins, then the API key is compared, then the signature is
 * recomputed, and after that the path is matched to a route. Posted items join the forum that
 * later GETs read, and posted comments are recorded and raise their item's count. One mutex guards
 * this state; the key and secret are set in the constructor and read without it.
 */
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
    // Inserting in sorted order gives the same text whether Json keeps insertion order or sorts by
    // itself: {"b":1,"a":2} becomes {"a":2,"b":1}. Nested objects are not sorted again here.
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

// Builds the stored item from a posted body. The id comes from the caller, the times are
// constants, so answers are repeatable, and handle() replaces the author when the request names a
// user. Optional parts are copied when present, so the item has no null keys for parts that were
// not sent.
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
    // Answers add up and go out one per request, in the order they were queued.
    _raw.enqueue(r);
}

void FeedbackPeer::setFeedbackList(Json list)
{
    QMutexLocker lock(&_mutex);
    _list = std::move(list);
    // The flag is separate from the list, so an empty list is served as it was set instead of
    // falling back to the forum.
    _useList = true;
}

void FeedbackPeer::addForumItem(Json feedback)
{
    QMutexLocker lock(&_mutex);
    // Inserting at the front keeps the newest item first, which is the order the pages are cut in.
    _forum.insert(_forum.begin(), std::move(feedback));
}

void FeedbackPeer::setReviewsFirst(bool reviews)
{
    QMutexLocker lock(&_mutex);
    _reviewsFirst = reviews;
}

void FeedbackPeer::setCommentFloors(const QString &feedbackId, Json floorPages)
{
    QMutexLocker lock(&_mutex);
    _floors.insert(feedbackId, std::move(floorPages));
}

void FeedbackPeer::setProjectConfig(Json config)
{
    QMutexLocker lock(&_mutex);
    _projectConfig = std::move(config);
}

void FeedbackPeer::setFaq(Json faqListData)
{
    QMutexLocker lock(&_mutex);
    _faq = std::move(faqListData);
}

QList<Json> FeedbackPeer::createdComments() const
{
    QMutexLocker lock(&_mutex);
    return _comments;
}

int FeedbackPeer::requestCount(const QByteArray &path) const
{
    QMutexLocker lock(&_mutex);
    // A path never counted gives 0, and value() does not add it to the hash as operator[] would.
    return _counts.value(path);
}

bool FeedbackPeer::signatureOk(const PeerRequest &r) const
{
    // The signed parameters depend on the request. A GET signs its decoded query items, each as a
    // string, so "page=2" enters as {"page":"2"}. A multipart request signs {}. Other requests
    // sign their body, where anything but a JSON object counts as {}.
    Json params = Json::object();
    if (r.method == "GET") {
        const QUrlQuery q(QString::fromLatin1(r.query));
        // A repeated query key keeps its last value, as each item overwrites the one before.
        for (const auto &kv : q.queryItems(QUrl::FullyDecoded))
            params[kv.first.toStdString()] = kv.second.toStdString();
    } else if (!r.header("Content-Type").startsWith("multipart/")) {
        params = parseJsonOrDiscarded(r.body);
        if (!params.is_object())
            params = Json::object();
    }
    // Four parts joined by newlines: method, path without the query, the timestamp header as sent,
    // and the canonical parameters. The client must build exactly these bytes, since the Base64 of
    // their HMAC-SHA256 is compared as a whole.
    const QByteArray text
        = r.method + "\n" + r.path + "\n" + r.header("X-Timestamp") + "\n" + canonical(params);
    const QByteArray expected
        = QMessageAuthenticationCode::hash(text, _apiSecret, QCryptographicHash::Sha256).toBase64();
    return expected == r.header("X-Signature");
}

PeerResponse FeedbackPeer::handle(const PeerRequest &r)
{
    {
        // The inner scope has to release the mutex, because QMutex is not recursive by default and
        // the lock taken further down would deadlock. A queued answer leaves here, so its request
        // is neither checked nor counted and changes nothing else.
        QMutexLocker lock(&_mutex);
        if (!_raw.isEmpty())
            return _raw.dequeue();
    }
    if (r.header("X-API-Key") != _apiKey)
        return PeerResponse::json({ { "code", "INVALID_KEY" }, { "message", "bad key" } }, 401);
    if (!signatureOk(r))
        return PeerResponse::json({ { "code", "BAD_SIGNATURE" }, { "message", "签名错误" } }, 403);

    QMutexLocker lock(&_mutex);
    // Counted before routing, so a path that ends in the "not found" reply counts too, while a
    // request refused for its key or signature does not.
    _counts[r.path] += 1;
    const QUrlQuery query(QString::fromUtf8(r.query));
    const bool mine = r.path == "/api/v2/feedbacks/my";
    if (r.method == "GET" && (r.path == "/api/v2/feedbacks" || mine)) {
        // A set list answers both the public and the "my" path as it is, with no paging, search or
        // review filter.
        if (_useList)
            return PeerResponse::json(envelope(_list));
        const int page = query.queryItemValue("page").toInt();
        // A missing or unreadable size reads as 0 and becomes 1; 500 becomes 100.
        const int size = std::clamp(query.queryItemValue("size").toInt(), 1, 100);
        const std::string keyword = query.queryItemValue("keyword", QUrl::FullyDecoded).toStdString();
        const std::string uid = r.header("X-User-Id").toStdString();
        Json matched = Json::array();
        for (const Json &f : _forum) {
            if (mine && f["author"].value("id", std::string()) != uid)
                continue;
            // Items waiting for review are hidden from the public list alone. The type check comes
            // first because get<std::string>() throws on an id that is not a string.
            if (!mine && f.value("id", Json()).is_string()
                && _inReview.contains(QString::fromStdString(f["id"].get<std::string>())))
                continue;
            // A plain, case-sensitive substring search; an empty keyword matches everything.
            if (!keyword.empty() && f.value("content", std::string()).find(keyword) == std::string::npos)
                continue;
            matched.push_back(f);
        }
        Json out = Json::array();
        // Pages count from 0 and are cut after filtering: page 1 with size 20 covers matches 20 to
        // 39, and a page past the end is an empty array.
        for (int i = page * size; i < int(matched.size()) && i < (page + 1) * size; ++i)
            out.push_back(matched[size_t(i)]);
        return PeerResponse::json(envelope(out));
    }
    if (r.method == "POST" && r.path == "/api/v2/feedbacks") {
        const Json body = parseJsonOrDiscarded(r.body);
        // Items and comments draw on the same counter: if the first item is "1", a comment made
        // next is "c2".
        Json f = feedbackJson(QString::number(_nextId++), body);
        const QByteArray uid = r.header("X-User-Id");
        if (!uid.isEmpty())
            f["author"] = Json { { "id", uid.toStdString() },
                { "username", QUrl::fromPercentEncoding(r.header("X-User-Name")).toStdString() } };
        // The id is remembered beside the item, so the answer itself shows no difference. The flag
        // counts at creation: turning it off later does not publish items already waiting.
        if (_reviewsFirst)
            _inReview.insert(QString::fromStdString(f["id"].get<std::string>()));
        _forum.insert(_forum.begin(), f);
        return PeerResponse::json(envelope(f));
    }
    // This route must stand before the general GET by id below, which would take
    // "12/comments/floor" as the id and answer 404.
    if (r.method == "GET" && r.path.startsWith("/api/v2/feedbacks/") && r.path.endsWith("/comments/floor")) {
        // 18 is the length of "/api/v2/feedbacks/" and 15 that of "/comments/floor", so
        // "/api/v2/feedbacks/12/comments/floor" gives "12".
        const QString id = QString::fromUtf8(r.path.mid(18, r.path.size() - 18 - 15));
        const int page = query.queryItemValue("page").toInt();
        const Json pages = _floors.value(id, Json::array());
        Json out = page < int(pages.size()) ? pages[size_t(page)]
                                            : Json { { "content", Json::array() }, { "last", true } };
        // The service's paging fields, filled where a test left them out.
        const int n = int(out["content"].size());
        for (auto &[k, v] : { std::pair<const char *, Json> { "totalElements", n },
                 { "totalPages", int(pages.size()) }, { "size", 20 }, { "number", page },
                 { "first", page == 0 }, { "empty", n == 0 }, { "numberOfElements", n } })
            if (!out.contains(k))
                out[k] = v;
        for (Json &m : out["content"]) {
            // Inside this loop r means the replies, not the request. A missing "replies" is
            // created as null, and the first key written turns it into an object.
            Json &r = m["replies"];
            const int rn = r.contains("content") ? int(r["content"].size()) : 0;
            for (auto &[k, v] : { std::pair<const char *, Json> { "content", Json::array() },
                     { "currentPage", 0 }, { "totalPages", 1 }, { "totalElements", rn }, { "hasNext", false },
                     { "hasPrevious", false } })
                if (!r.contains(k))
                    r[k] = v;
        }
        return PeerResponse::json(envelope(out));
    }
    if (r.method == "POST" && r.path.startsWith("/api/v2/feedbacks/") && r.path.endsWith("/comments")) {
        // Cut as in the floor route, with 9 for the length of "/comments".
        const QString id = QString::fromUtf8(r.path.mid(18, r.path.size() - 18 - 9));
        const Json body = parseJsonOrDiscarded(r.body);
        Json c = Json::object();
        c["id"] = "c" + std::to_string(_nextId++);
        c["content"] = body.value("content", std::string());
        c["author"] = Json { { "id", r.header("X-User-Id").toStdString() },
            { "username", QUrl::fromPercentEncoding(r.header("X-User-Name")).toStdString() } };
        c["createdAt"] = "2024-03-05T09:05:07.000Z";
        c["feedbackId"] = id.toStdString();
        if (body.contains("parentId"))
            c["parentId"] = body["parentId"];
        if (body.contains("attachments"))
            c["attachments"] = body["attachments"];
        _comments.append(c);
        // An item without "commentCount" starts from 0, and an id that matches no item changes
        // nothing in the forum.
        for (Json &f : _forum)
            if (f.value("id", std::string()) == id.toStdString())
                f["commentCount"] = f.value("commentCount", 0) + 1;
        return PeerResponse::json(envelope(c));
    }
    if (r.method == "GET" && r.path.startsWith("/api/v2/feedbacks/")) {
        // Everything after the prefix is the id. Items waiting for review are found here too, as
        // only the public list hides them.
        const std::string id = r.path.mid(18).toStdString();
        for (const Json &f : _forum)
            if (f.value("id", std::string()) == id)
                return PeerResponse::json(envelope(f));
        return PeerResponse::json({ { "code", 404 }, { "message", "反馈不存在" }, { "data", nullptr } }, 404);
    }
    if (r.method == "GET" && r.path == "/api/v2/projects/config")
        return PeerResponse::json(envelope(_projectConfig));
    if (r.method == "GET" && r.path == "/api/v1/faq")
        return PeerResponse::json(envelope(_faq));
    if (r.method == "POST" && r.path == "/api/v2/upload/public") {
        const auto parts = r.multipartParts();
        if (parts.size() != 1 || parts[0].name != "file")
            return PeerResponse::json(
                { { "code", 400 }, { "message", "expected one file part" }, { "data", nullptr } });
        Upload u { parts[0].fileName, parts[0].body };
        _uploads.append(u);
        // The URL is made from the file name alone, so two uploads with the same name get the same
        // URL while uploads() keeps both.
        return PeerResponse::json(
            envelope({ { "url", "https://files.example/" + u.fileName.toStdString() } }));
    }
    return PeerResponse::json({ { "code", 404 }, { "message", "not found" }, { "data", nullptr } });
}
