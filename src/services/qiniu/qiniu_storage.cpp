/*
 * Uploads a local file to object storage, either as one multipart form or as numbered parts sent
 * side by side. putFile chooses by size; the parts route opens an upload, lets several uploadParts
 * workers share one PartsState, and then posts the collected etags to complete it. Replies pass
 * through readReply, which turns failures into a StorageError that leaves through the awaited
 * task. An optional PutController can abort the running requests and receives progress.
 */
#include "services/qiniu/qiniu_storage.h"
#include "core/network/form_data.h"
#include "core/network/proxy/proxy_http_overrides.h"
#include "core/network/reply_ptr.h"

#include <QCoro/QCoroNetworkReply>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>
#include <vector>

namespace {

constexpr qint64 kMegabyte = 1024 * 1024;

// Shared by the workers of one upload. They are coroutines that give way to each other only at
// co_await, so the fields need no lock as long as a read and its update have no wait between them.
struct PartsState {
    QString path;
    qint64 size = 0;
    qint64 partBytes = 0;
    int partCount = 0;
    int next = 0;
    qint64 sent = 0;
    bool failed = false;
    std::vector<QString> etags;
};

QNetworkRequest makeRequest(const QString &url, int timeoutMs)
{
    QNetworkRequest req { QUrl(url) };
    req.setTransferTimeout(timeoutMs);
    return req;
}

QByteArray upTokenHeader(const QString &token)
{
    return "UpToken " + token.toUtf8();
}

// Reads one reply: a JSON object on 2xx, else a typed error.
Json readReply(QNetworkReply *reply, PutController *controller)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QByteArray body = reply->readAll();
    // Checked first, because a reply aborted by a cancel usually has no status either and would be
    // reported as a network error.
    if (controller && controller->isCancelled())
        throw StorageError(StorageError::Kind::Cancelled, QStringLiteral("上传已取消"));
    // No status means that no HTTP response arrived at all.
    if (!status.isValid())
        throw StorageError(StorageError::Kind::Network, reply->errorString());
    const int code = status.toInt();
    const Json json = parseJsonOrDiscarded(body);
    // Prefers the reply's "error" string; otherwise the first 200 bytes of the body serve as the
    // message.
    const QString error = json.is_object() && json.contains("error") && json["error"].is_string()
        ? fromStd(json["error"].get<std::string>())
        : QString::fromUtf8(body.left(200));
    if (code == 401)
        throw StorageError(StorageError::Kind::BadToken, error, code);
    if (code < 200 || code > 299)
        throw StorageError(StorageError::Kind::Server, error, code);
    // A 2xx code alone is not enough: callers read fields from the result and rely on it being an
    // object.
    if (!json.is_object())
        throw StorageError(StorageError::Kind::BadReply, QStringLiteral("上传回复不是 JSON"), code);
    return json;
}

// A key or hash that is missing or not a string becomes an empty string instead of an error; raw
// keeps the whole reply.
PutResponse responseOf(const Json &json)
{
    PutResponse r;
    r.raw = json;
    r.key = json.contains("key") && json["key"].is_string() ? fromStd(json["key"].get<std::string>())
                                                            : QString();
    r.hash = json.contains("hash") && json["hash"].is_string() ? fromStd(json["hash"].get<std::string>())
                                                               : QString();
    return r;
}

// Aborts the reply when the owner cancels.
void watch(QNetworkReply *reply, PutController *controller)
{
    // The reply is the receiver, so the connection ends with it. The abort finishes the reply,
    // which resumes the coroutine waiting on it and leads it into readReply.
    if (controller)
        QObject::connect(controller, &PutController::cancelRequested, reply, &QNetworkReply::abort);
}

// Part numbers start at 1 and follow the index, not the order in which parts finished: etags "x"
// and "y" become parts 1 and 2.
Json completeBody(const std::vector<QString> &etags, const QString &fileName)
{
    Json parts = Json::array();
    for (size_t i = 0; i < etags.size(); ++i) {
        Json p = Json::object();
        p["etag"] = toStd(etags[i]);
        p["partNumber"] = int(i + 1);
        parts.push_back(p);
    }
    Json body = Json::object();
    body["parts"] = parts;
    body["fname"] = toStd(fileName);
    return body;
}

// For fields the upload can't go on without, such as "uploadId" and "etag"; a missing or
// non-string value throws BadReply.
QString textField(const Json &json, const char *key)
{
    if (!json.contains(key) || !json[key].is_string())
        throw StorageError(
            StorageError::Kind::BadReply, QStringLiteral("上传回复缺少 %1").arg(QLatin1String(key)));
    return fromStd(json[key].get<std::string>());
}

} // namespace

Storage::Storage(StorageConfig config)
    : _config(std::move(config))
    , _nam(ProxyHttpOverrides::createHttpClient())
{
}

Storage::~Storage()
{
    delete _nam;
}

namespace {
// The policy is the last of at least three sections separated by colons, written as URL-safe
// base64 around JSON. A token with fewer sections gives a null value, which the callers' is_object
// checks turn into their own empty result.
Json policyOf(const QString &token)
{
    const QStringList parts = token.split(QLatin1Char(':'));
    if (parts.size() < 3)
        return Json();
    const QByteArray policy = QByteArray::fromBase64(parts.last().toLatin1(), QByteArray::Base64UrlEncoding);
    return parseJsonOrDiscarded(policy);
}
} // namespace

// The number is returned as it stands in the policy; a missing or non-integer deadline gives none.
std::optional<qint64> Storage::deadlineOfToken(const QString &token)
{
    const Json j = policyOf(token);
    if (!j.is_object() || !j.contains("deadline") || !j["deadline"].is_number_integer())
        return std::nullopt;
    return j["deadline"].get<qint64>();
}

// The scope may name a key after the bucket: "photos:a.jpg" gives "photos", and so does "photos"
// alone. An empty result means the bucket could not be read, which putByParts reports as BadToken.
QString Storage::bucketOfToken(const QString &token)
{
    const Json j = policyOf(token);
    if (!j.is_object() || !j.contains("scope") || !j["scope"].is_string())
        return {};
    return fromStd(j["scope"].get<std::string>()).section(QLatin1Char(':'), 0, 0);
}

// The key becomes one segment of the URL path, so it uses the base64 alphabet without a slash:
// "a.jpg" becomes "YS5qcGc=". An empty key is written as "~".
QString Storage::encodedKey(const QString &key)
{
    if (key.isEmpty())
        return QStringLiteral("~");
    return QString::fromLatin1(key.toUtf8().toBase64(QByteArray::Base64UrlEncoding));
}

QCoro::Task<PutResponse> Storage::putFile(QString path, QString token, PutOptions options)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        throw StorageError(StorageError::Kind::FileMissing, QString::fromUtf8("文件不存在: ") + path);
    const qint64 size = info.size();
    // A part size below 1 counts as 1, which also keeps the division in putByParts away from zero.
    const qint64 partBytes = qint64(std::max(1, options.partSize)) * kMegabyte;
    // With a part size of 4, a file of exactly 4194304 bytes goes up whole and one byte more makes
    // two parts. Empty files also take the single route, so putByParts gets only files larger than
    // one part.
    if (options.forceBySingle || size <= partBytes)
        co_return co_await putBySingle(path, token, options, size);
    co_return co_await putByParts(path, token, options, size);
}

QCoro::Task<PutResponse> Storage::putBySingle(QString path, QString token, PutOptions options, qint64 size)
{
    // On the heap, because the request reads from the file while this coroutine is suspended.
    // Ownership is chained below: the file belongs to the form, and the form to the reply.
    auto *file = new QFile(path);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        throw StorageError(StorageError::Kind::FileMissing, QString::fromUtf8("文件无法读取: ") + path);
    }
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    auto field = [multi](const QByteArray &name, const QByteArray &value) {
        QHttpPart part;
        part.setHeader(
            QNetworkRequest::ContentDispositionHeader, QByteArray("form-data; name=\"" + name + "\""));
        part.setBody(value);
        multi->append(part);
    };
    field("token", token.toUtf8());
    // An empty key is left out of the form altogether.
    if (!options.key.isEmpty())
        field("key", options.key.toUtf8());
    QHttpPart filePart;
    filePart.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
        FormData::fileDisposition("file", QFileInfo(path).fileName()));
    filePart.setBodyDevice(file);
    file->setParent(multi);
    multi->append(filePart);

    // A cancel from before this point has already emitted its signal, and watch would not see it.
    // The form owns the file by now, so deleting the form frees both.
    if (options.controller && options.controller->isCancelled()) {
        delete multi;
        throw StorageError(StorageError::Kind::Cancelled, QString::fromUtf8("上传已取消"));
    }
    ReplyPtr reply(_nam->post(makeRequest(_config.uploadHost + QLatin1Char('/'), _config.timeoutMs), multi));
    // The form must live until the request has ended, so it goes together with the reply.
    multi->setParent(reply.get());
    watch(reply.get(), options.controller);
    // Becomes null if the controller is destroyed during the upload, which the progress code
    // checks before emitting.
    QPointer<PutController> controller = options.controller;
    QObject::connect(
        reply.get(), &QNetworkReply::uploadProgress, reply.get(), [controller, size](qint64 sent, qint64) {
            // The sent count covers the whole form, with its boundaries and fields, and can pass
            // the file size: for a file of 1000 bytes, 1400 sent is reported as 1000.
            if (controller)
                emit controller->progress(std::min(sent, size), size);
        });
    co_await reply.get();
    const PutResponse response = responseOf(readReply(reply.get(), options.controller));
    if (controller)
        emit controller->progress(size, size);
    co_return response;
}

namespace {
QCoro::Task<> uploadParts(QNetworkAccessManager *nam, QString base, QString token, int timeoutMs,
    std::shared_ptr<PartsState> state, QPointer<PutController> controller)
{
    // Each worker opens the file for itself, so the seek of one can't move the read position of
    // another.
    QFile file(state->path);
    if (!file.open(QIODevice::ReadOnly))
        throw StorageError(
            StorageError::Kind::FileMissing, QString::fromUtf8("文件无法读取: ") + state->path);
    // A failure elsewhere stops this worker from taking another part; a part already on its way is
    // still finished.
    while (!state->failed && state->next < state->partCount) {
        // The index is claimed with no wait in between, so two workers can't take the same part.
        const int index = state->next++;
        if (controller && controller->isCancelled())
            throw StorageError(StorageError::Kind::Cancelled, QString::fromUtf8("上传已取消"));
        // With parts of 4194304 bytes, index 2 starts at byte 8388608 and is sent as part 3. The
        // last read returns just what is left of the file.
        file.seek(qint64(index) * state->partBytes);
        const QByteArray chunk = file.read(state->partBytes);
        QNetworkRequest req = makeRequest(base + QLatin1Char('/') + QString::number(index + 1), timeoutMs);
        req.setRawHeader("Authorization", upTokenHeader(token));
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
        ReplyPtr reply(nam->put(req, chunk));
        watch(reply.get(), controller);
        co_await reply.get();
        try {
            const Json json = readReply(reply.get(), controller);
            state->etags[size_t(index)] = textField(json, "etag");
        } catch (...) {
            // Set here, because putByParts awaits the workers in order and may notice this error
            // only much later, while the others would go on taking parts.
            state->failed = true;
            throw;
        }
        // Counts finished parts only, so progress moves in steps of one part, in whatever order
        // they complete.
        state->sent += chunk.size();
        if (controller)
            emit controller->progress(state->sent, state->size);
    }
}
} // namespace

QCoro::Task<PutResponse> Storage::putByParts(QString path, QString token, PutOptions options, qint64 size)
{
    const QString bucket = bucketOfToken(token);
    if (bucket.isEmpty())
        throw StorageError(StorageError::Kind::BadToken, QString::fromUtf8("上传凭证无法识别"));
    const QString objectBase = _config.uploadHost + QString::fromLatin1("/buckets/") + bucket
        + QString::fromLatin1("/objects/") + encodedKey(options.key) + QString::fromLatin1("/uploads");
    QPointer<PutController> controller = options.controller;

    QString uploadId;
    {
        QNetworkRequest req = makeRequest(objectBase, _config.timeoutMs);
        req.setRawHeader("Authorization", upTokenHeader(token));
        // This empty POST opens the upload; the id in its reply becomes part of the URL for the
        // parts and for the completion.
        ReplyPtr reply(_nam->post(req, QByteArray()));
        watch(reply.get(), controller);
        co_await reply.get();
        uploadId = textField(readReply(reply.get(), controller), "uploadId");
    }

    auto state = std::make_shared<PartsState>();
    state->path = path;
    state->size = size;
    state->partBytes = qint64(std::max(1, options.partSize)) * kMegabyte;
    // Rounds up: 10 MiB in parts of 4 MiB makes 3 parts, the last of 2 MiB.
    state->partCount = int((size + state->partBytes - 1) / state->partBytes);
    // Sized in advance so that each worker can write its etag at the part's own index.
    state->etags.resize(size_t(state->partCount));
    const QString partsBase = objectBase + QLatin1Char('/') + uploadId;

    // Workers start at once; each takes the next part until none is left.
    std::vector<QCoro::Task<>> workers;
    // Never more workers than parts: a limit of 5 with 3 parts starts 3. clamp needs partCount to
    // be at least 1, which putFile ensures by sending only larger files here.
    const int count = std::clamp(options.maxPartsRequestNumber, 1, state->partCount);
    for (int i = 0; i < count; ++i)
        workers.push_back(uploadParts(_nam, partsBase, token, _config.timeoutMs, state, controller));
    std::exception_ptr firstError;
    // All workers are awaited even after an error, so none is still running when this upload ends.
    // The error kept is the first in start order, not necessarily the earliest in time.
    for (auto &w : workers) {
        try {
            co_await std::move(w);
        } catch (...) {
            if (!firstError)
                firstError = std::current_exception();
        }
    }
    if (firstError)
        std::rethrow_exception(firstError);

    // Getting here means that no worker threw, so every etag slot is filled. The completion goes
    // to the same URL as the parts, without a part number.
    QNetworkRequest req = makeRequest(partsBase, _config.timeoutMs);
    req.setRawHeader("Authorization", upTokenHeader(token));
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    ReplyPtr reply(_nam->post(req, dumpJson(completeBody(state->etags, QFileInfo(path).fileName()))));
    watch(reply.get(), controller);
    co_await reply.get();
    co_return responseOf(readReply(reply.get(), controller));
}
