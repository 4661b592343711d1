/*
 * Posts analytics events as JSON and tries again after failures that may pass. A post resolves its
 * headers, sends the request and waits for the reply; success or a 401 ends it, while other
 * outcomes go through a BackOff wait into a nested post until the retries run out. Suspended posts
 * stay reachable from the client, through the replies under _nam or the handles in _backingOff, so
 * the destructor can set _closing, wake them and let them return none before it frees the manager.
 */
#include "services/openpanel/api_client.h"
#include "core/network/proxy/proxy_http_overrides.h"
#include "core/network/reply_ptr.h"
#include "utils/logger/logger.h"

#include <QCoro/QCoroNetworkReply>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <utility>

namespace openpanel {

ApiClient::ApiClient(QString baseUrl, QString clientId, QString clientSecret,
    QList<QPair<QString, HeaderValue>> headers, bool verbose)
    : _baseUrl(std::move(baseUrl))
    , _clientId(std::move(clientId))
    , _clientSecret(std::move(clientSecret))
    , _headers(std::move(headers))
    , _verbose(verbose)
    , _nam(ProxyHttpOverrides::createHttpClient())
{
}

// A back-off wait the client can end early: its timer belongs to the
// manager, so it never fires once the client is gone.
struct ApiClient::BackOff {
    ApiClient *client;
    int ms;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        client->_backingOff.push_back(waiting);
        QTimer::singleShot(ms, client->_nam, [c = client, waiting] {
            // The handle leaves the list before the coroutine resumes: the resumed post may run to
            // its end, and the destructor would then resume a stale handle.
            std::erase(c->_backingOff, waiting);
            waiting.resume();
        });
    }
    void await_resume() const noexcept { }
};

ApiClient::~ApiClient()
{
    // Set first, because a woken post checks it right after its wait; otherwise an aborted reply
    // would count as a failure and start a new back-off.
    _closing = true;
    // Aborting emits each reply's finished signal at once, which resumes its
    // post here; every one of them then returns without trying again.
    for (QNetworkReply *reply : _nam->findChildren<QNetworkReply *>())
        reply->abort();
    for (const std::coroutine_handle<> waiting : std::exchange(_backingOff, {}))
        waiting.resume();
    // The timers of the waits just resumed are still pending; deleting their context object drops
    // them before they can resume a finished coroutine.
    delete _nam;
}

void ApiClient::log(const QString &line) const
{
    if (_verbose)
        qCDebug(lcDovane).noquote() << "[ApiClient]" << line;
}

QCoro::Task<std::optional<Json>> ApiClient::post(Json event, int retryCount)
{
    QList<QPair<QString, QString>> resolved = { { QString::fromUtf8("openpanel-client-id"), _clientId },
        { QString::fromUtf8("openpanel-client-secret"), _clientSecret } };
    for (const auto &h : _headers)
        if (const auto v = h.second ? h.second() : std::nullopt)
            resolved.append({ h.first, *v });

    QNetworkRequest request(QUrl(_baseUrl + QString::fromUtf8("/api/track")));
    request.setTransferTimeout(timeoutMs);
    for (const auto &h : resolved)
        request.setRawHeader(h.first.toUtf8(), h.second.toUtf8());
    if (_verbose) {
        QStringList shown;
        for (const auto &h : resolved)
            shown << h.first + QString::fromUtf8(": ")
                    + (h.first == QLatin1String("openpanel-client-secret") ? QString::fromUtf8("***")
                                                                           : h.second);
        log(QString::fromUtf8("POST %1/api/track headers: %2")
                .arg(_baseUrl, shown.join(QString::fromUtf8(", "))));
    }

    QString failure;
    {
        ReplyPtr reply(_nam->post(request, dumpJson(event)));
        co_await reply.get();
        if (_closing)
            co_return std::nullopt;
        // Without an HTTP response the attribute is invalid and toInt gives 0, which selects the
        // network error text below.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray body = reply->readAll();
        log(QString::fromUtf8("response %1: %2").arg(status).arg(QString::fromUtf8(body)));
        if (status == 200 || status == 202) {
            const Json decoded = parseJsonOrDiscarded(body);
            co_return decoded.is_object() ? decoded : Json::object();
        }
        if (status == 401)
            co_return std::nullopt;
        failure
            = status == 0 ? reply->errorString() : QString::fromUtf8("HTTP error! status: %1").arg(status);
    }

    if (retryCount >= kMaxRetries) {
        qWarning().noquote() << QString::fromUtf8("最大重试次数已达到: ") + failure;
        co_return std::nullopt;
    }
    // With baseDelayMs at 500 the waits are 500, 1000 and 2000 ms for retryCount 0, 1 and 2; at 3
    // the check above gives up, so an event is sent at most four times.
    const int delay = baseDelayMs * (1 << retryCount);
    log(QString::fromUtf8("retry %1/%2 in %3 ms: %4")
            .arg(retryCount + 1)
            .arg(kMaxRetries)
            .arg(delay)
            .arg(failure));
    co_await BackOff { this, delay };
    if (_closing)
        co_return std::nullopt;
    co_return co_await post(std::move(event), retryCount + 1);
}

} // namespace openpanel
