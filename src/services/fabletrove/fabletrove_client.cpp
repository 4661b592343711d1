/*
 * Sends signed HTTP requests to the feedback service and turns the replies into records. A public
 * call builds its query or body, get() or postJson() signs and sends it, and finish() awaits the
 * reply, unwraps it or throws; the call then parses what is left. uploadPublicFile() posts its own
 * multipart body but ends in finish() too. init() has to come before the first request, because
 * the headers, the address and the timeout are read from the stored settings and user. Failures
 * travel as exceptions through the awaited tasks.
 */
#include "services/fabletrove/fabletrove_client.h"
#include "core/image/image_format.h"
#include "core/network/form_data.h"
#include "core/network/proxy/proxy_http_overrides.h"
#include "core/network/reply_ptr.h"
#include "generated/l10n/s.h"

#include "common/json/json_field.h"
#include "common/time/clock.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QImage>
#include <QImageReader>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSysInfo>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <memory>

// Note: QStringLiteral and brace-initialised JSON with string literals are
// kept out of coroutine bodies (GCC 12 miscompiles them there).

namespace {

// Plain UTF-8 bytes, so users convert with QString::fromUtf8. Shared by http() and headers(),
// which both refuse to work before init().
const char *kNotConfigured = "请先调用 init 方法设置配置信息";

QString optText(const std::optional<QString> &v)
{
    return v ? *v : QStringLiteral("null");
}

// Numbers, null and other non-text values give nullopt, so a caller keeps its default instead of
// failing on an unexpected type.
std::optional<QString> textOf(const Json &v)
{
    if (v.is_string())
        return fromStd(v.get<std::string>());
    return std::nullopt;
}

// The error a failed transport becomes: no reply at all, or an HTTP status
// outside 2xx with whatever body came with it.
FableTroveException *translateTransportError(int httpStatus, const QByteArray &body, bool gotReply)
{
    // The caller owns the returned object. Without a reply there is neither status nor body to
    // read, hence the fixed code and status 0.
    if (!gotReply)
        return new FableTroveApiException(S::feedback_network_failed(), QStringLiteral("NETWORK_ERROR"), 0);
    QString message = S::feedback_request_failed();
    std::optional<QString> code;
    const Json decoded = parseJsonOrDiscarded(body);
    if (!decoded.is_discarded() && decoded.is_object()) {
        // An absent field reads as null, which textOf() turns into nullopt: the general message
        // then stays. A body of {"message":"x","code":7} gives message x and no code, since 7 is
        // not text.
        if (const auto m = textOf(decoded.value("message", Json())))
            message = *m;
        code = textOf(decoded.value("code", Json()));
    } else if (decoded.is_discarded() && !body.isEmpty()) {
        // The body is not JSON, for example an HTML error page, so its text is not shown to the
        // user.
        message = httpStatus == 500 ? QStringLiteral("服务器内部错误") : S::feedback_request_failed();
    }
    // These two statuses get their own type, so callers can tell a refused login or permission
    // from other errors. The status number itself is not carried along.
    if (httpStatus == 401 || httpStatus == 403)
        return new FableTroveAuthException(message, code);
    return new FableTroveApiException(message, code, httpStatus);
}

// The result of a 2xx reply: "data" of an envelope with code 200, an error
// for another code, or the reply itself when it is no envelope.
Json unwrapEnvelope(const QByteArray &body)
{
    Json decoded = parseJsonOrDiscarded(body);
    // Plain text is handed on as a JSON string; callers that expect an object or a list then
    // reject it by type.
    if (decoded.is_discarded())
        return Json(body.toStdString());
    // Both keys are needed to count as an envelope. {"code":200,"data":[]} gives the empty list,
    // while {"code":404,"data":null,"message":"x"} throws with message x, code "404" and status
    // 404, even though the HTTP status was 2xx.
    if (decoded.is_object() && decoded.contains("code") && decoded.contains("data")) {
        const Json &code = decoded["code"];
        if (!code.is_number_integer())
            throw JsonFormatError(QStringLiteral("reply code is not an integer: %1").arg(dumpJsonText(code)));
        const qint64 c = code.get<qint64>();
        if (c == 200)
            return decoded["data"];
        const auto m = textOf(decoded.value("message", Json()));
        throw FableTroveApiException(m.value_or(QStringLiteral("未知错误")), QString::number(c), int(c));
    }
    return decoded;
}

// Checks the shape before a fromJson() sees the data; what names the expected record in the error
// text.
Json requireObject(const Json &data, const char *what)
{
    if (!data.is_object())
        throw JsonFormatError(QStringLiteral("%1 is not an object").arg(QLatin1String(what)));
    return data;
}

std::vector<Feedback> feedbackList(const Json &data)
{
    if (!data.is_array())
        throw JsonFormatError(QStringLiteral("feedback list is not an array"));
    std::vector<Feedback> out;
    for (const Json &e : data)
        out.push_back(Feedback::fromJson(e));
    return out;
}

// Pages hold 20 entries. The numbers are text because the same pairs go into both the address and
// the signed JSON.
QList<QPair<QString, QString>> pageQuery(int page)
{
    return { { QStringLiteral("page"), QString::number(page) },
        { QStringLiteral("size"), QStringLiteral("20") } };
}

// Goes by the ending alone, ignoring case. A wrong guess costs little: compressImage() then fails
// to decode the file and the original is uploaded.
bool isImagePath(const QString &path)
{
    const QString lower = path.toLower();
    for (const char *ext : { ".jpg", ".jpeg", ".png", ".bmp", ".heic", ".heif", ".webp" })
        if (lower.endsWith(QLatin1String(ext)))
            return true;
    return false;
}

// Re-encodes an image as JPEG beside it; empty when that is not possible.
QString compressImage(const QString &path)
{
    QImageReader reader(path);
    // The content decides the decoder, so a PNG named .jpg can still be read.
    ImageFormat::useFormatOfContent(reader);
    // Applies the orientation stored in the photo to the pixels. Without it, a picture taken with
    // the camera turned could come out sideways once re-encoded.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    // The suffix is added to the full name, so a.png becomes a.png_compress.jpg and the source is
    // not overwritten.
    const QString out = path + QStringLiteral("_compress.jpg");
    if (!image.save(out, "JPEG", 80))
        return {};
    return out;
}

} // namespace

// ---- errors and settings ---------------------------------------------------

FableTroveException::FableTroveException(QString m, std::optional<QString> c)
    : std::runtime_error(m.toStdString())
    , message(std::move(m))
    , code(std::move(c))
{
}

QString FableTroveException::toString() const
{
    QString s = QStringLiteral("FableTroveException: ") + message;
    if (code)
        s += QStringLiteral(" (code: ") + *code + QLatin1Char(')');
    return s;
}

FableTroveApiException::FableTroveApiException(QString m, std::optional<QString> c, std::optional<int> status)
    : FableTroveException(std::move(m), std::move(c))
    , statusCode(status)
{
}

QString FableTroveApiException::toString() const
{
    QString s = QStringLiteral("FableTroveApiException: ") + message + QStringLiteral(" (status: ")
        + (statusCode ? QString::number(*statusCode) : QStringLiteral("null"));
    if (code)
        s += QStringLiteral(", code: ") + *code;
    return s + QLatin1Char(')');
}

// The API key and secret are left out on purpose of the text, so keep them out when adding fields:
// it may end up in a log.
QString FableTroveConfig::toString() const
{
    return QStringLiteral("FableTroveConfig(baseUrl: %1, appMarket: %2, debug: %3, timeout: %4)")
        .arg(baseUrl, appMarket, debug ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(timeout);
}

QString FableTroveUser::toString() const
{
    return QStringLiteral("FableTroveUser(userId: %1, userName: %2, userAvatar: %3)")
        .arg(userId, userName, optText(userAvatar));
}

// ---- client ----------------------------------------------------------------

FableTroveClient &FableTroveClient::instance()
{
    static FableTroveClient client;
    return client;
}

// Replaces settings and user together; a later call switches the user for the requests that
// follow. The network manager is kept.
void FableTroveClient::init(FableTroveConfig config, FableTroveUser user)
{
    _config = std::move(config);
    _user = std::move(user);
}

void FableTroveClient::resetForTest()
{
    _config.reset();
    _user.reset();
    // Deleted and cleared, so the next http() call creates a new manager instead of using a
    // dangling pointer.
    delete _http;
    _http = nullptr;
    _clientInfoSource = nullptr;
    _sessionToken = nullptr;
}

ClientInfo FableTroveClient::clientInfo() const
{
    ClientInfo info;
    // An installed source replaces the values worked out from the system.
    if (_clientInfoSource) {
        info = _clientInfoSource();
    } else {
#if defined(Q_OS_WIN)
        info.appType = QStringLiteral("WINDOWS");
#elif defined(Q_OS_MACOS)
        info.appType = QStringLiteral("MACOS");
#else
        info.appType = QStringLiteral("LINUX");
#endif
        info.deviceModel = QSysInfo::prettyProductName();
        info.deviceSysVersion = QSysInfo::productVersion() + QLatin1Char(' ');
        // The major part only: "22.04" gives "22".
        info.deviceSysVersionInt = QSysInfo::productVersion().section(QLatin1Char('.'), 0, 0);
    }
    // Set after both branches, so these two fields override whatever an installed source supplied:
    // the market comes from the settings and the brand is always absent.
    info.appMarket = _config ? std::optional<QString>(_config->appMarket) : std::nullopt;
    info.deviceBrand.reset();
    return info;
}

// The style belongs to the path, so it goes in front of the query: a.jpg?x=1 with style !t becomes
// a.jpg!t?x=1.
QString FableTroveClient::getImageThumbnailUrl(const QString &url, const QString &style)
{
    const int q = url.indexOf(QLatin1Char('?'));
    if (q < 0)
        return url + style;
    return url.left(q) + style + url.mid(q);
}

// Keeps !*'() as they are in addition to Qt's unreserved characters, as JavaScript's
// encodeURIComponent does. Spaces become %20 and "a&b" becomes a%26b, so the result is pure ASCII
// and fits a header as well as a query.
QByteArray FableTroveClient::encodeComponent(const QString &text)
{
    return QUrl::toPercentEncoding(text, "!*'()");
}

// Gives the parameters one text form for signing. Only the top-level keys are sorted here; nested
// objects and lists are copied as they stand. Anything but an object counts as an empty object.
QString FableTroveClient::signedJson(const Json &params)
{
    std::vector<std::pair<QString, const Json *>> entries;
    if (params.is_object())
        for (auto it = params.begin(); it != params.end(); ++it)
            entries.emplace_back(fromStd(it.key()), &it.value());
    std::sort(entries.begin(), entries.end(),
        [](const auto &a, const auto &b) { return QString::compare(a.first, b.first) < 0; });
    Json sorted = Json::object();
    for (const auto &[k, v] : entries)
        sorted[toStd(k)] = *v;
    return dumpJsonText(sorted);
}

QString FableTroveClient::sign(const QString &method, const QString &path, const QString &timestamp,
    const Json &params, const QString &secret)
{
    // The same leading slash that withSlash() puts into the address, so the signed path and the
    // requested one agree.
    const QString p = path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
    // Four parts joined by line feeds: upper-case method, path, timestamp and sorted JSON.
    // Changing their order or the separator changes each signature. The HMAC-SHA256 of this text
    // is sent as Base64.
    const QString text = method.toUpper() + QLatin1Char('\n') + p + QLatin1Char('\n') + timestamp
        + QLatin1Char('\n') + signedJson(params);
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(text.toUtf8(), secret.toUtf8(), QCryptographicHash::Sha256)
            .toBase64());
}

QString FableTroveClient::uploadFileName(const QString &path, qint64 now)
{
    // Either separator: Windows paths use backslashes, the others slashes.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    // Without a separator cut is -1, so mid(0) keeps the whole text.
    const QString last = path.mid(cut + 1);
    QString name;
    for (QChar c : last) {
        const ushort u = c.unicode();
        // Letters and digits count only within ASCII, whereas whitespace of any kind stays.
        // "图1.png" becomes "1.png"; a name made up entirely of dropped characters falls back to
        // file_ and the time passed in.
        const bool ok
            = (u < 128 && (c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.')) || c.isSpace();
        if (ok)
            name += c;
    }
    return name.isEmpty() ? QStringLiteral("file_") + QString::number(now) : name;
}

QNetworkAccessManager *FableTroveClient::http()
{
    // Checked before the manager is created. The manager itself is made on the first request and
    // then reused.
    if (!_config)
        throw FableTroveConfigException(QString::fromUtf8(kNotConfigured), QStringLiteral("CONFIG_NOT_SET"));
    if (!_http)
        _http = ProxyHttpOverrides::createHttpClient();
    return _http;
}

QList<QPair<QByteArray, QByteArray>> FableTroveClient::headers(
    const QString &method, const QString &path, const Json &params, bool multipart) const
{
    // Needs the user as well as the settings, so calling this first stops a request before
    // anything is sent.
    if (!_config || !_user)
        throw FableTroveConfigException(QString::fromUtf8(kNotConfigured), QStringLiteral("CONFIG_NOT_SET"));
    // Taken once: the header and the signature must carry the same value, and a second reading of
    // the clock could differ.
    const QString timestamp = QString::number(nowMs());
    QList<QPair<QByteArray, QByteArray>> h;
    h.append({ "X-API-Key", _config->apiKey.toUtf8() });
    h.append({ "X-User-Id", _user->userId.toUtf8() });
    // Names and avatar addresses may hold characters outside ASCII, which a raw header cannot
    // carry reliably; hence the percent-encoding.
    h.append({ "X-User-Name", encodeComponent(_user->userName) });
    if (_user->userAvatar)
        h.append({ "X-User-Avatar", encodeComponent(*_user->userAvatar) });
    // Asked for on each request, so a token that changed since the last one is picked up. An empty
    // token sends no header.
    if (const QString token = _sessionToken ? _sessionToken() : QString(); !token.isEmpty())
        h.append({ "X-User-Token", token.toUtf8() });
    // For a multipart body Qt writes this header itself, including the boundary that separates the
    // parts; a value set here would lack it.
    if (!multipart)
        h.append({ QByteArray("Content-Type"), QByteArray("application/json") });
    h.append({ "X-Timestamp", timestamp.toLatin1() });
    h.append({ "X-Signature", sign(method, path, timestamp, params, _config->apiSecret).toLatin1() });
    return h;
}

namespace {
QNetworkRequest makeRequest(
    const QString &url, const QList<QPair<QByteArray, QByteArray>> &headers, int timeoutS)
{
    QNetworkRequest req { QUrl(url) };
    // Settings hold seconds and Qt wants milliseconds: 30 becomes 30000.
    req.setTransferTimeout(timeoutS * 1000);
    for (const auto &h : headers)
        req.setRawHeader(h.first, h.second);
    return req;
}

QString withSlash(const QString &path)
{
    return path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
}

// The query as a JSON object of strings, for signing. Names must be distinct: a repeated one would
// keep only its last value here, while the address would carry both.
Json queryJson(const QList<QPair<QString, QString>> &query)
{
    Json j = Json::object();
    for (const auto &q : query)
        j[toStd(q.first)] = toStd(q.second);
    return j;
}
} // namespace

// Takes over the reply. Gives the unwrapped result for a 2xx status and throws in every other
// case.
QCoro::Task<Json> FableTroveClient::finish(QNetworkReply *raw)
{
    ReplyPtr reply(raw);
    co_await reply.get();
    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QByteArray body = reply->readAll();
    // No status means that no HTTP answer arrived, as with a failed connection, so this is
    // reported as a network error and not as a status.
    if (!statusAttr.isValid()) {
        if (_config && _config->debug)
            qWarning("反馈服务请求失败: %s", qPrintable(reply->errorString()));
        std::unique_ptr<FableTroveException> e(translateTransportError(0, body, false));
        throw FableTroveApiException(*static_cast<FableTroveApiException *>(e.get()));
    }
    const int status = statusAttr.toInt();
    if (status < 200 || status > 299) {
        std::unique_ptr<FableTroveException> e(translateTransportError(status, body, true));
        // Copied out as its concrete type. Throwing *e directly would slice it to the base class,
        // and handlers for the login error would no longer match.
        if (auto *auth = dynamic_cast<FableTroveAuthException *>(e.get()))
            throw FableTroveAuthException(*auth);
        throw FableTroveApiException(*static_cast<FableTroveApiException *>(e.get()));
    }
    co_return unwrapEnvelope(body);
}

QCoro::Task<Json> FableTroveClient::get(QString path, QList<QPair<QString, QString>> query)
{
    // The signature covers the raw values, the address the encoded ones: a keyword "a b" is signed
    // as such and sent as a%20b. Both come from the same list and must stay in step.
    const auto h = headers(QString::fromLatin1("GET"), path, queryJson(query), false);
    QNetworkAccessManager *nam = http();
    QByteArray q;
    for (const auto &kv : query) {
        if (!q.isEmpty())
            q += '&';
        q += encodeComponent(kv.first) + '=' + encodeComponent(kv.second);
    }
    // headers() and http() have thrown by now if there were no settings, so _config can be
    // dereferenced.
    QString url = _config->baseUrl + withSlash(path);
    if (!q.isEmpty())
        url += QLatin1Char('?') + QString::fromLatin1(q);
    co_return co_await finish(nam->get(makeRequest(url, h, _config->timeout)));
}

QCoro::Task<Json> FableTroveClient::postJson(QString path, Json body)
{
    // The signature is made over the key-sorted form, whereas the body below is sent as built. A
    // body that is not an object is signed as an empty one.
    const auto h
        = headers(QString::fromLatin1("POST"), path, body.is_object() ? body : Json::object(), false);
    QNetworkAccessManager *nam = http();
    const QString url = _config->baseUrl + withSlash(path);
    co_return co_await finish(nam->post(makeRequest(url, h, _config->timeout), dumpJson(body)));
}

QCoro::Task<Feedback> FableTroveClient::getFeedback(QString id)
{
    const Json data = co_await get(QString::fromLatin1("/api/v2/feedbacks/") + id, {});
    co_return Feedback::fromJson(requireObject(data, "feedback"));
}

QCoro::Task<std::vector<Feedback>> FableTroveClient::getMyFeedbacks(int page)
{
    const Json data = co_await get(QString::fromLatin1("/api/v2/feedbacks/my"), pageQuery(page));
    co_return feedbackList(data);
}

QCoro::Task<std::vector<Feedback>> FableTroveClient::getFeedbacks(std::optional<QString> keyword, int page)
{
    auto query = pageQuery(page);
    // An empty search leaves the parameter out altogether, from the address and from the signature
    // alike.
    if (keyword && !keyword->isEmpty())
        query.append({ QString::fromLatin1("keyword"), *keyword });
    const Json data = co_await get(QString::fromLatin1("/api/v2/feedbacks"), query);
    co_return feedbackList(data);
}

namespace {
// Attachments are left out when there are none, and custom information that is not an object is
// replaced by an empty one, so that field is present in each request.
Json feedbackBody(const QString &content, FeedbackType type, const Json &clientInfo, const Json &customInfo,
    const std::optional<std::vector<Attachment>> &attachments)
{
    Json body = Json::object();
    body["content"] = toStd(content);
    body["type"] = toStd(wireName(type));
    body["clientInfo"] = clientInfo;
    body["customInfo"] = customInfo.is_object() ? customInfo : Json::object();
    if (attachments && !attachments->empty()) {
        Json a = Json::array();
        for (const Attachment &at : *attachments)
            a.push_back(at.toJson());
        body["attachments"] = a;
    }
    return body;
}

Json commentBody(const QString &content, const Json &clientInfo, const std::vector<Attachment> &attachments,
    const std::optional<QString> &parentId)
{
    Json body = Json::object();
    body["content"] = toStd(content);
    body["clientInfo"] = clientInfo;
    if (!attachments.empty()) {
        Json a = Json::array();
        for (const Attachment &at : attachments)
            a.push_back(at.toJson());
        body["attachments"] = a;
    }
    // Only a reply to another comment names a parent; an absent or empty id leaves the field out.
    if (parentId && !parentId->isEmpty())
        body["parentId"] = toStd(*parentId);
    return body;
}

QString urlOf(const Json &data)
{
    // Tested in this order because contains() and the index below need an object. The data has
    // already been taken out of its envelope.
    if (!data.is_object() || !data.contains("url") || !data["url"].is_string())
        throw JsonFormatError(QStringLiteral("upload reply has no url"));
    return fromStd(data["url"].get<std::string>());
}
} // namespace

QCoro::Task<Feedback> FableTroveClient::createFeedback(
    QString content, FeedbackType type, Json customInfo, std::optional<std::vector<Attachment>> attachments)
{
    const Json body = feedbackBody(content, type, clientInfo().toJson(), customInfo, attachments);
    const Json data = co_await postJson(QString::fromLatin1("/api/v2/feedbacks"), body);
    co_return Feedback::fromJson(requireObject(data, "feedback"));
}

QCoro::Task<Page<MainCommentWithReplies>> FableTroveClient::getCommentsFloor(
    QString feedbackId, int page, QString sort)
{
    auto query = pageQuery(page);
    query.append({ QString::fromLatin1("sort"), sort });
    const Json data = co_await get(
        QString::fromLatin1("/api/v2/feedbacks/") + feedbackId + QString::fromLatin1("/comments/floor"),
        query);
    co_return Page<MainCommentWithReplies>::fromJson(requireObject(data, "page"));
}

QCoro::Task<Comment> FableTroveClient::createComment(
    QString feedbackId, QString content, std::vector<Attachment> attachments, std::optional<QString> parentId)
{
    const Json body = commentBody(content, clientInfo().toJson(), attachments, parentId);
    const Json data = co_await postJson(
        QString::fromLatin1("/api/v2/feedbacks/") + feedbackId + QString::fromLatin1("/comments"), body);
    co_return Comment::fromJson(requireObject(data, "comment"));
}

QCoro::Task<ProjectConfig> FableTroveClient::getProjectConfig()
{
    const Json data = co_await get(QString::fromLatin1("/api/v2/projects/config"), {});
    co_return ProjectConfig::fromJson(requireObject(data, "project config"));
}

QCoro::Task<FaqListResponse> FableTroveClient::getFaqList(QString version)
{
    QList<QPair<QString, QString>> query;
    query.append({ QString::fromLatin1("version"), version });
    const Json data = co_await get(QString::fromLatin1("/api/v1/faq"), query);
    co_return FaqListResponse::fromJson(requireObject(data, "faq list"));
}

// Checks the file, shrinks it if it is an image, then posts it as a form part named "file" and
// gives the address from the reply.
QCoro::Task<QString> FableTroveClient::uploadPublicFile(QString filePath)
{
    const QFileInfo info(filePath);
    if (!info.exists() || !info.isFile())
        throw FableTroveApiException(
            QString::fromUtf8("文件不存在"), QString::fromLatin1("FILE_NOT_FOUND"), 0);
    // Measured on the given file before any compression, so an oversized image is refused even if
    // its JPEG copy would fit.
    if (info.size() > kMaxUploadBytes)
        throw FableTroveApiException(
            QString::fromUtf8("文件大小超过限制"), QString::fromLatin1("FILE_TOO_LARGE"), 0);

    QString chosen = filePath;
    if (isImagePath(filePath)) {
        // Named: GCC 12 destroys temporaries of an awaited expression twice.
        QFuture<QString> compressing = QtConcurrent::run(compressImage, filePath);
        // Decoding and encoding run on a pool thread, so the calling thread stays free meanwhile.
        // An empty result leaves the original chosen.
        const QString compressed = co_await compressing;
        if (!compressed.isEmpty())
            chosen = compressed;
    }
    // The compressed copy goes whatever happens; the given file never does.
    struct Cleanup {
        // Empty when the original itself is sent, so nothing is removed. Since this object lives
        // in the coroutine, the copy survives the await in finish() and is also removed when a
        // step below throws.
        QString path;
        ~Cleanup()
        {
            if (!path.isEmpty())
                QFile::remove(path);
        }
    } cleanup { chosen != filePath ? chosen : QString() };

    // Signed with an empty object: the file's bytes are not part of the signature.
    const auto h = headers(
        QString::fromLatin1("POST"), QString::fromLatin1("/api/v2/upload/public"), Json::object(), true);
    QNetworkAccessManager *nam = http();
    auto *file = new QFile(chosen);
    if (!file->open(QIODevice::ReadOnly)) {
        // The file has no parent yet, so it must be deleted by hand here.
        delete file;
        throw FableTroveApiException(
            QString::fromUtf8("文件不存在"), QString::fromLatin1("FILE_NOT_FOUND"), 0);
    }
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    // Built from the given path, so the copy's _compress.jpg ending does not show up in the
    // upload.
    const QString name = uploadFileName(filePath, nowMs());
    part.setHeader(QNetworkRequest::ContentDispositionHeader, FormData::fileDisposition("file", name));
    part.setBodyDevice(file);
    // The part only points to the file, which is read while the upload runs. Tied to the
    // multipart, it lives exactly as long as needed.
    file->setParent(multi);
    multi->append(part);
    QNetworkReply *reply = nam->post(
        makeRequest(_config->baseUrl + QString::fromLatin1("/api/v2/upload/public"), h, _config->timeout),
        multi);
    // Possible only after post() has returned the reply. From here on, deleting the reply frees
    // the multipart and with it the file.
    multi->setParent(reply);
    const Json data = co_await finish(reply);
    co_return urlOf(data);
}
