#include "services/openpanel/api_client.h"
#include "core/network/proxy/proxy_http_overrides.h"
#include "core/network/reply_ptr.h"
#include "utils/logger/logger.h"

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <chrono>
#include <memory>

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

ApiClient::~ApiClient()
{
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
    const int delay = baseDelayMs * (1 << retryCount);
    log(QString::fromUtf8("retry %1/%2 in %3 ms: %4")
            .arg(retryCount + 1)
            .arg(kMaxRetries)
            .arg(delay)
            .arg(failure));
    co_await QCoro::sleepFor(std::chrono::milliseconds(delay));
    co_return co_await post(std::move(event), retryCount + 1);
}

} // namespace openpanel
