#pragma once

#include "common/json/json.h"
#include "core/network/api/api_result.h"
#include "core/network/request_origin.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>

#include <concepts>
#include <functional>
#include <optional>
#include <type_traits>

struct ApiEnvironment;

namespace request_detail {
// The text form of a form-field value; none is not sent.
inline std::optional<QString> fieldText(const QString &v)
{
    return v;
}
inline std::optional<QString> fieldText(const char *v)
{
    return v ? std::optional<QString>(QString::fromUtf8(v)) : std::nullopt;
}
inline std::optional<QString> fieldText(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}
template<std::integral I>
requires(!std::same_as<I, bool>) std::optional<QString> fieldText(I v)
{
    return QString::number(qint64(v));
}
template<std::floating_point F> std::optional<QString> fieldText(F v)
{
    return doubleToText(double(v));
}
// JSON-valued fields travel as compact JSON text (JSON null as "null").
inline std::optional<QString> fieldText(const Json &v)
{
    return dumpJsonText(v);
}
inline std::optional<QString> fieldText(std::nullopt_t)
{
    return std::nullopt;
}
template<typename V> std::optional<QString> fieldText(const std::optional<V> &v)
{
    if (!v)
        return std::nullopt;
    return fieldText(*v);
}
} // namespace request_detail

// What the exchange with the server gave before the parser ran.
struct ApiReply {
    bool usable = false; // false: local failure (already reported)
    bool aborted = false; // its request scope aborted it: nothing reported
    int ec = -1;
    std::optional<QString> em;
    std::optional<Json> data; // the reply's "data" as received
    std::optional<Json> parseTarget; // what the parser reads
};

// One form POST to "module/action" with signed headers. Built, posted once
// and dropped; `post` copies it, so the caller may drop it at once.
class AbsRequest {
public:
    // Run for every reply whose code is not 200; true replaces the default
    // handling (toast and forced sign-out).
    using ErrorCallback = std::function<bool(std::optional<int> code, std::optional<QString> message)>;

    QString _path;
    QList<QPair<QString, QString>> params; // wire order; first value wins
    QList<QPair<QString, QString>> headers; // request-specific, added last
    QString module;
    QString action;
    ErrorCallback onRequestError;
    bool silent = false;
    // No toast when no server answers (refused, unreachable, timed out): the
    // page that asked says it in place. Server messages still show.
    bool quietWhenUnreachable = false;
    // Background work reports no network failure; see BackgroundRequests.
    RequestOrigin origin = RequestOrigin::User;

    AbsRequest &path(const QString &module, const QString &action);

    template<typename V> AbsRequest &param(const QString &name, const V &value)
    {
        addField(name, request_detail::fieldText(value));
        return *this;
    }

    // The request-specific "timezoneoffset", in place of the common one.
    AbsRequest &header(qint64 timeZoneOffsetSec);
    AbsRequest &setSilent(bool value)
    {
        silent = value;
        return *this;
    }
    AbsRequest &setOrigin(RequestOrigin value)
    {
        origin = value;
        return *this;
    }
    AbsRequest &setOnRequestError(ErrorCallback callback)
    {
        onRequestError = std::move(callback);
        return *this;
    }

    // Posts the request; `timeOutInSec` of 1 or more uses a client of its
    // own with that time-out, else the shared 25-second client.
    template<typename P> QCoro::Task<APIResult<typename P::Result>> post(P parser, int timeOutInSec = 0) const
    {
        return send(*this, std::move(parser), timeOutInSec);
    }

    // The form body, URL-encoded, with "fr" added when signed in.
    QByteArray buildBody(const ApiEnvironment &env) const;
    // The headers in wire order.
    QList<QPair<QByteArray, QByteArray>> buildHeaders(const ApiEnvironment &env, qint64 nowMs) const;

    // The network round trip and the envelope; failures are reported here.
    static QCoro::Task<ApiReply> exchange(
        AbsRequest request, std::optional<QString> dataKey, int timeOutInSec);
    // The most a reply to that operation may carry; a larger one is refused.
    static qint64 replyCapBytes(const QString &module, const QString &action);
    // The most a whole request may take, with the client's transfer time-out.
    static int deadlineMs(int timeoutMs);
    // A reply the parser could not read: reported like a reply that is not JSON.
    static void reportFormatFailure(const AbsRequest &request, const QString &reason);

private:
    void addField(const QString &name, const std::optional<QString> &value);

    template<typename P>
    static QCoro::Task<APIResult<typename P::Result>> send(AbsRequest request, P parser, int timeOutInSec)
    {
        using T = typename P::Result;
        const ApiReply reply = co_await exchange(request, parser.dataKey, timeOutInSec);
        if (reply.aborted)
            co_return APIResult<T>::cancelledCall();
        if (!reply.usable)
            co_return APIResult<T>::localFailure();
        if (reply.ec != 200)
            co_return APIResult<T>(std::nullopt, reply.ec, reply.em);
        std::optional<T> value;
        try {
            value = parser.parseFromJson(reply.parseTarget);
        } catch (const std::exception &e) {
            reportFormatFailure(request, QString::fromUtf8(e.what()));
            co_return APIResult<T>::localFailure();
        }
        co_return APIResult<T>(std::move(value), 200, reply.em, reply.data);
    }
};

// Percent-encoding of the wire.
namespace WireEncoding {
// A form-body component: letters, digits and "*-._" kept, space as "+".
QByteArray formComponent(const QString &text);
// A URI component: letters, digits and "-_.!~*'()" kept.
QByteArray uriComponent(const QString &text);
// Deprecated language and region subtags replaced by their current ones.
QString canonicalLanguage(const QString &code);
QString canonicalRegion(const QString &code);
} // namespace WireEncoding
