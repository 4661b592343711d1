#include "core/network/abs_request.h"
#include "core/network/reply_ptr.h"
#include "core/network/request_scope.h"
#include "core/network/requests_in_flight.h"
#include "utils/logger/logger.h"

#include "common/deploy/security.h"
#include "common/json/json_field.h"
#include "common/time/clock.h"
#include "core/network/api_environment.h"
#include "core/network/api_http_client.h"
#include "core/network/parser/record_readers.h"
#include "core/network/server_trust.h"
#include "core/startup/first_frame_gate.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <memory>

// ---- encoding ------------------------------------------------------------

namespace {
QByteArray percentEncode(const QString &text, const QByteArray &keep, bool spaceAsPlus)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    const QByteArray utf8 = text.toUtf8();
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || keep.contains(c)) {
            out += c;
        } else if (u == ' ' && spaceAsPlus) {
            out += '+';
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 0xF];
        }
    }
    return out;
}
} // namespace

QByteArray WireEncoding::formComponent(const QString &text)
{
    return percentEncode(text, QByteArrayLiteral("*-._"), true);
}

QByteArray WireEncoding::uriComponent(const QString &text)
{
    return percentEncode(text, QByteArrayLiteral("-_.!~*'()"), false);
}

QString WireEncoding::canonicalLanguage(const QString &code)
{
    static const QHash<QString, QString> replaced = {
        { QStringLiteral("iw"), QStringLiteral("he") },
        { QStringLiteral("in"), QStringLiteral("id") },
        { QStringLiteral("ji"), QStringLiteral("yi") },
        { QStringLiteral("jw"), QStringLiteral("jv") },
        { QStringLiteral("mo"), QStringLiteral("ro") },
        { QStringLiteral("tl"), QStringLiteral("fil") },
        { QStringLiteral("no"), QStringLiteral("nb") },
        { QStringLiteral("sh"), QStringLiteral("sr") },
    };
    return replaced.value(code, code);
}

QString WireEncoding::canonicalRegion(const QString &code)
{
    static const QHash<QString, QString> replaced = {
        { QStringLiteral("BU"), QStringLiteral("MM") },
        { QStringLiteral("DD"), QStringLiteral("DE") },
        { QStringLiteral("FX"), QStringLiteral("FR") },
        { QStringLiteral("TP"), QStringLiteral("TL") },
        { QStringLiteral("YD"), QStringLiteral("YE") },
        { QStringLiteral("ZR"), QStringLiteral("CD") },
    };
    return replaced.value(code, code);
}

// ---- building ------------------------------------------------------------

AbsRequest &AbsRequest::path(const QString &m, const QString &a)
{
    module = m;
    action = a;
    _path = m + QLatin1Char('/') + a;
    return *this;
}

void AbsRequest::addField(const QString &name, const std::optional<QString> &value)
{
    if (name.isEmpty() || !value)
        return;
    for (const auto &p : params)
        if (p.first == name)
            return; // the first value wins
    params.append({ name, *value });
}

AbsRequest &AbsRequest::header(qint64 timeZoneOffsetSec)
{
    const QString name = QStringLiteral("timezoneoffset");
    for (const auto &h : headers)
        if (h.first == name)
            return *this;
    headers.append({ name, QString::number(timeZoneOffsetSec) });
    return *this;
}

QByteArray AbsRequest::buildBody(const ApiEnvironment &env) const
{
    QList<QPair<QString, QString>> fields = params;
    if (env.signedIn()) {
        bool hasFr = false;
        for (const auto &p : fields)
            hasFr = hasFr || p.first == QLatin1String("fr");
        if (!hasFr)
            fields.append({ QStringLiteral("fr"), env.loginUserId() });
    }
    QByteArray body;
    for (const auto &p : fields) {
        if (!body.isEmpty())
            body += '&';
        body += WireEncoding::formComponent(p.first) + '=' + WireEncoding::formComponent(p.second);
    }
    return body;
}

QList<QPair<QByteArray, QByteArray>> AbsRequest::buildHeaders(const ApiEnvironment &env, qint64 nowMs) const
{
    const ApiDeviceFacts d = env.device();
    const SigningConstants k = SigningConstants::fromDeploySettings();
    const QString requestId
        = Security::buildRequestId(k, d.packageName, nowMs, d.buildNumber, module, action);
    QList<QPair<QByteArray, QByteArray>> h;
    auto add = [&h](const QByteArray &name, const QByteArray &value) { h.append(qMakePair(name, value)); };
    add("Accept", "application/json");
    add("VS", d.buildNumber.toUtf8());
    add("VSN", WireEncoding::uriComponent(d.versionName));
    add("devid", d.deviceId.toUtf8());
    add("os", "7");
    add("osvs", WireEncoding::uriComponent(d.osVersion));
    add("Pkg", d.packageName.toUtf8());
    add("Devbrand", WireEncoding::uriComponent(d.deviceBrand));
    add("Devname", WireEncoding::uriComponent(d.deviceModel));
    add("Mk", "vudido");
    add("Ctrl", module.toUtf8());
    add("Act", action.toUtf8());
    add("Reqidv2", requestId.toLatin1());
    add("Tok", Security::buildRequestToken(k, requestId, module, action).toLatin1());
    add("Clang", WireEncoding::canonicalLanguage(env.languageCode()).toUtf8());
    const QString country = env.countryCode();
    if (!country.isEmpty())
        add("CRegion", WireEncoding::canonicalRegion(country).toUtf8());
    const QString token = env.heldToken();
    if (!token.isEmpty())
        add("utoken", token.toUtf8());
    add("timezoneoffset", QByteArray::number(env.timeZoneOffsetSec()));
    for (const auto &extra : headers) {
        const QByteArray name = extra.first.toUtf8();
        bool replaced = false;
        for (auto &existing : h) {
            if (existing.first == name) {
                existing.second = extra.second.toUtf8();
                replaced = true;
            }
        }
        if (!replaced)
            add(name, extra.second.toUtf8());
    }
    return h;
}

// ---- limits --------------------------------------------------------------

qint64 AbsRequest::replyCapBytes(const QString &module, const QString &action)
{
    // A pull page: a thousand rows of the largest records, with room to spare.
    if (module == QLatin1String("syncv2") && action == QLatin1String("pull"))
        return 64LL * 1024 * 1024;
    return 16LL * 1024 * 1024;
}

int AbsRequest::deadlineMs(int timeoutMs)
{
    // The transfer time-out counts only silence; a reply trickling in under it
    // ends here.
    return timeoutMs * 3;
}

namespace {
// Above this a reply is parsed on a worker thread, so the window keeps moving.
constexpr qsizetype kParseOnWorkerBytes = 256 * 1024;
} // namespace

// ---- failures ------------------------------------------------------------

namespace {
QString detailOf(const AbsRequest &r, std::optional<int> status)
{
    return QStringLiteral("url=") + r._path + QStringLiteral(",statusCode=")
        + (status ? QString::number(*status) : QStringLiteral("null"));
}

// The failure comes back to the caller as a value; the line is for the developer.
void warn(const AbsRequest &r, const QString &what)
{
    qCDebug(lcDovane, "请求失败 %s: %s", qPrintable(r._path), qPrintable(what));
}

// The token a dead-token reply was last acted on for: several replies that
// carry it sign the user out once, and never a user who signed in since.
QString &lastSignedOutToken()
{
    static QString token;
    return token;
}
} // namespace

void AbsRequest::reportFormatFailure(const AbsRequest &request, const QString &reason)
{
    const ApiEnvironment &env = ApiEnvironment::current();
    warn(request, QStringLiteral("format: ") + reason);
    env.toast(env.text(QStringLiteral("network_error_common")) + QStringLiteral(": ") + reason);
}

// ---- exchange ------------------------------------------------------------

namespace {
std::atomic<int> g_inFlight = 0;

// Counts an exchange from its start to its end, however it ends.
struct InFlight {
    InFlight() { ++g_inFlight; }
    ~InFlight() { --g_inFlight; }
    InFlight(const InFlight &) = delete;
    InFlight &operator=(const InFlight &) = delete;
};
} // namespace

int requestsInFlight()
{
    return g_inFlight;
}

QCoro::Task<ApiReply> AbsRequest::exchange(
    AbsRequest request, std::optional<QString> dataKey, int timeOutInSec)
{
    const InFlight counted;
    // Taken before the first suspension: the owner's scope is current only
    // while the request is being posted.
    const std::shared_ptr<RequestScope::State> scope = RequestScope::current();
    const bool background = request.origin == RequestOrigin::Background || BackgroundRequests::active();
    const bool quietWhenUnreachable = request.quietWhenUnreachable || UnreachableSaidInPage::active();
    // Background work of the start goes out after the home's first rows;
    // what the user asked for never waits.
    if (background && !FirstFrameGate::instance().isOpen())
        co_await qCoro(&FirstFrameGate::instance(), &FirstFrameGate::opened);
    const ApiEnvironment env = ApiEnvironment::current();
    const qint64 startMs = nowMs();
    const std::shared_ptr<ApiHttpClient> client
        = timeOutInSec >= 1 ? ApiHttpClient::dedicated(timeOutInSec) : ApiHttpClient::shared();
    const QString tokenSent = env.signedIn() ? env.heldToken() : QString();

    QString url = client->baseUrl();
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    QNetworkRequest qreq { QUrl(url + request._path) };
    qreq.setHeader(
        QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    for (const auto &h : request.buildHeaders(env, startMs))
        qreq.setRawHeader(h.first, h.second);
    qreq.setTransferTimeout(client->timeoutMs());
    client->interceptor().onRequest(qreq);

    const QByteArray body = request.buildBody(env);
    // Qt 6.4 never reports an empty upload as sent, which would make every
    // time-out of a field-less request look like a connection time-out; a
    // POST without an upload device is reported once its headers are out.
    ReplyPtr reply;
    if (body.isEmpty()) {
        qreq.setHeader(QNetworkRequest::ContentLengthHeader, 0);
        reply.reset(client->manager()->sendCustomRequest(qreq, QByteArrayLiteral("POST")));
    } else {
        reply.reset(client->manager()->post(qreq, body));
    }
    if (scope)
        scope->track(reply.get());
    // A reply larger than the operation can sensibly give is cut off, never
    // held: announced or received.
    const qint64 cap = replyCapBytes(request.module, request.action);
    auto tooLarge = std::make_shared<bool>(false);
    QNetworkReply *raw = reply.get();
    const auto checkSize = [raw, cap, tooLarge](qint64 received, qint64 total) {
        if (!*tooLarge && (received > cap || total > cap)) {
            *tooLarge = true;
            raw->abort();
        }
    };
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, checkSize] {
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            checkSize(0, length.toLongLong());
    });
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, checkSize);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, raw, [raw] { raw->abort(); });
    deadline.start(deadlineMs(client->timeoutMs()));
    // Qt 6.4 reports a request as sent once its headers are out, so a body
    // still going counts as sent only when the upload reaches its size; an
    // empty body has gone with the headers.
    auto headersOut = std::make_shared<bool>(false);
    auto sent = std::make_shared<bool>(false);
    const qint64 bodySize = body.size();
    QObject::connect(reply.get(), &QNetworkReply::requestSent, reply.get(), [headersOut, sent, bodySize] {
        *headersOut = true;
        *sent = *sent || bodySize == 0;
    });
    // Body bytes going out also mean the connection and the headers are done.
    QObject::connect(reply.get(), &QNetworkReply::uploadProgress, reply.get(),
        [headersOut, sent, bodySize](qint64 done, qint64) {
            *headersOut = *headersOut || done > 0;
            *sent = *sent || (bodySize > 0 && done >= bodySize);
        });
    co_await reply.get();
    deadline.stop();

    if (RequestScope::abortedByScope(reply.get())) {
        // The owner is going away: report nothing, and resume the caller only
        // on a later turn of the event loop, once the owner is gone, so that
        // its QPointer checks see that.
        qDebug("请求已取消 %s", qPrintable(request._path));
        QTimer later;
        later.setSingleShot(true);
        later.start(0);
        co_await later;
        ApiReply cancelled;
        cancelled.aborted = true;
        co_return cancelled;
    }

    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const std::optional<int> status
        = statusAttr.isValid() ? std::optional<int>(statusAttr.toInt()) : std::nullopt;
    const QNetworkReply::NetworkError error = reply->error();

    if (*tooLarge) {
        client->interceptor().onError(reply.get());
        warn(request, QStringLiteral("reply over %1 bytes").arg(cap));
        if (!background)
            env.toast(env.text(QStringLiteral("network_error_reply_too_large")));
        co_return ApiReply {};
    }
    // Transport failures.
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
        client->interceptor().onError(reply.get());
        // Nothing here aborts a reply, so a cancelled one ran out of time:
        // while connecting, while sending the body, or while waiting for the answer.
        const bool timedOut = error == QNetworkReply::OperationCanceledError;
        const QString kind = timedOut && *sent ? QStringLiteral("receiveTimeout")
            : timedOut && *headersOut          ? QStringLiteral("sendTimeout")
                                               : QStringLiteral("connectionTimeout");
        warn(request, QStringLiteral("timeout ") + kind);
        NetworkStatus::instance().setOffline(true);
        if (!quietWhenUnreachable && !background
            && !(kind == QLatin1String("receiveTimeout") && nowMs() - startMs > 60000))
            env.toast(env.text(QStringLiteral("network_error_timeout")) + QStringLiteral("(type=") + kind
                + QStringLiteral(") ") + detailOf(request, status));
        co_return ApiReply {};
    }
    // Any answer means the server is there.
    if (status)
        NetworkStatus::instance().setOffline(false);
    if (status && (*status < 200 || *status >= 300)) {
        client->interceptor().onError(reply.get());
        warn(request, QStringLiteral("bad response ") + QString::number(*status));
        env.toast(env.text(QStringLiteral("network_error_common")) + QStringLiteral(": (type=null) ")
            + detailOf(request, status));
        co_return ApiReply {};
    }
    if (error == QNetworkReply::SslHandshakeFailedError) {
        client->interceptor().onError(reply.get());
        warn(request, QStringLiteral("certificate: ") + reply->errorString());
        NetworkStatus::instance().setOffline(true);
        // Said even in the background: only the person can settle it.
        const std::optional<ServerTrust::Verdict> v = ServerTrust::lastRefused(reply->url());
        const bool changed = v && v->standing == ServerTrust::Standing::Changed;
        if (!request.silent)
            env.toast(env.text(changed ? QStringLiteral("server_trust_changed_short")
                                       : QStringLiteral("server_trust_untrusted_short")));
        co_return ApiReply {};
    }
    if (error != QNetworkReply::NoError) {
        client->interceptor().onError(reply.get());
        warn(request, QStringLiteral("connection: ") + reply->errorString());
        NetworkStatus::instance().setOffline(true);
        if (!request.silent && !quietWhenUnreachable && !background)
            env.toast(env.text(QStringLiteral("network_error_connection")));
        co_return ApiReply {};
    }
    client->interceptor().onResponse(reply.get());

    // The envelope.
    const QByteArray replyBody = reply->readAll();
    Json envelope;
    if (replyBody.size() > kParseOnWorkerBytes) {
        // Named, not a temporary of the awaited expression: GCC 12 destroyed
        // the lambda of `co_await QtConcurrent::run([replyBody] {...})` twice,
        // releasing the body's bytes under `replyBody` (a use after free).
        QFuture<Json> parsing = QtConcurrent::run([replyBody] { return parseJsonOrDiscarded(replyBody); });
        envelope = co_await parsing;
    } else {
        envelope = parseJsonOrDiscarded(replyBody);
    }
    if (envelope.is_discarded()) {
        reportFormatFailure(request, QStringLiteral("reply is not JSON or nests too deep"));
        co_return ApiReply {};
    }
    // A code that does not fit an int is refused, not cut into another code.
    std::optional<int> ec;
    try {
        ec = optInt<int>(envelope, "ec", "reply");
    } catch (const JsonFormatError &) {
    }
    if (!ec) {
        reportFormatFailure(request, QStringLiteral("reply has no integer \"ec\" in range"));
        co_return ApiReply {};
    }
    ApiReply out;
    out.usable = true;
    out.ec = *ec;
    if (const auto em = envelope.find("em"); em != envelope.end() && !em->is_null()) {
        if (!em->is_string()) {
            reportFormatFailure(request, QStringLiteral("\"em\" is not text"));
            co_return ApiReply {};
        }
        out.em = QString::fromStdString(em->get<std::string>());
    }

    if (out.ec == 200) {
        if (out.em && !out.em->isEmpty() && !request.silent)
            env.toast(*out.em);
        // Moved out of the envelope: the data of a pull page is large.
        if (const auto d = envelope.find("data"); d != envelope.end() && !d->is_null())
            out.data = std::move(*d);
        out.parseTarget = out.data;
        if (dataKey && !dataKey->isEmpty() && out.data && out.data->is_object()) {
            const auto inner = out.data->find(dataKey->toStdString());
            if (inner != out.data->end())
                out.parseTarget = *inner;
        }
        co_return out;
    }

    if (request.onRequestError && request.onRequestError(out.ec, out.em))
        co_return out;

    if (out.ec == 8888) {
        const Json inner = out.em ? parseJsonOrDiscarded(*out.em) : Json(Json::value_t::discarded);
        if (!inner.is_object()) {
            reportFormatFailure(request, QStringLiteral("the message of 8888 is not a JSON object"));
            co_return ApiReply {};
        }
        const bool signedOut = optInt(inner, "code", "reply", Leniency::Tolerant).value_or(0) == 40005;
        if (signedOut && !tokenSent.isEmpty() && tokenSent == env.heldToken()
            && tokenSent != lastSignedOutToken()) {
            lastSignedOutToken() = tokenSent;
            qWarning("登录已失效，退出登录");
            env.signOut();
        }
        if (!request.silent && signedOut) {
            // The server words this refusal in one language; the app says it in the reader's.
            env.toast(env.text(tokenSent.isEmpty() ? QStringLiteral("login_check_not")
                                                   : QStringLiteral("login_session_expired")));
        } else if (!request.silent) {
            const auto msg = inner.find("msg");
            if (msg != inner.end() && msg->is_string() && !msg->get<std::string>().empty())
                env.toast(QString::fromStdString(msg->get<std::string>()));
        }
        co_return out;
    }

    if (!out.em || out.em->isEmpty())
        out.em = env.text(QStringLiteral("network_error_retry"));
    if (!request.silent)
        env.toast(*out.em);
    co_return out;
}
