/*
 * Fetches one file over HTTP and hands back its body, or nothing when anything goes wrong. get
 * checks the address, takes a client from the proxy layer, sends the request with the time-out and
 * user-agent from buildRequest, and suspends until the reply finishes. Callers see no reason for a
 * failure.
 */
#include "core/configkit/config_http.h"
#include "core/network/reply_ptr.h"

#include "core/network/proxy/proxy_http_overrides.h"
#include "core/platform/deviceinfo/device_info_compat.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

namespace {
int &timeoutMs()
{
    static int ms = ConfigHttp::kTimeoutMs;
    return ms;
}

QString packageValue(const QString &value, const char *fallback)
{
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

QNetworkRequest buildRequest(const QString &url)
{
    QNetworkRequest request { QUrl(url) };
    // Covers a connect that never completes as well as a reply that stalls.
    request.setTransferTimeout(timeoutMs());
    request.setRawHeader(QByteArrayLiteral("user-agent"), ConfigHttp::userAgent().toUtf8());
    return request;
}
} // namespace

void ConfigHttp::setTimeoutMsForTest(int ms)
{
    // Zero or a negative value restores the default.
    timeoutMs() = ms > 0 ? ms : kTimeoutMs;
}

QString ConfigHttp::userAgent()
{
    const PackageInfo &p = DeviceInfoCompat::instance().packageInfo;
    // Qt's HTTP client announces itself as "Mozilla/5.0" when not told otherwise.
    return QStringLiteral("Mozilla/5.0;Dovane/") + packageValue(p.version, DeviceInfoCompat::kVersionName)
        + QLatin1Char('(') + packageValue(p.buildNumber, DeviceInfoCompat::kBuildNumber)
        + QStringLiteral(");Platform/windows;");
}

QCoro::Task<std::optional<QByteArray>> ConfigHttp::get(QString url)
{
    const QUrl parsed(url);
    if (url.isEmpty() || !parsed.isValid())
        co_return std::nullopt;
    // Declared before the reply, so the reply is released first when the coroutine ends.
    std::unique_ptr<QNetworkAccessManager, LaterDeleter> client(ProxyHttpOverrides::createHttpClient());
    ReplyPtr reply(client->get(buildRequest(url)));
    co_await reply.get();
    // Without an HTTP answer the attribute is empty and converts to 0, which fails the test for
    // 200.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200)
        co_return std::nullopt;
    co_return reply->readAll();
}
