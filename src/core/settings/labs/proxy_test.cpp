/*
 * Holds the proxy form's rules and the request that tries a proxy out. The form is filled from the
 * stored "host:port" text, turned back into such a text for saving, and the toast follows from
 * comparing the two. The test builds its own network client, sets the proxy on it, waits briefly,
 * sends one GET and reduces the outcome to 1 or -1.
 */
#include "core/settings/labs/proxy_test.h"

#include "core/config/server_host_config.h"
#include "core/network/api_environment.h"
#include "core/network/proxy/proxy_http_overrides.h"
#include "core/network/reply_ptr.h"
#include "core/network/server_trust.h"

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <chrono>
#include <memory>

namespace ProxySettings {

FormStart parseStored(const QString &stored)
{
    FormStart f;
    f.origin = stored;
    f.on = !stored.isEmpty();
    if (f.on) {
        // "myproxy:8080" fills both fields. "a:b:c" has three parts and leaves them empty, while
        // the switch still shows on.
        const QStringList parts = stored.split(QLatin1Char(':'));
        if (parts.size() == 2) {
            f.host = parts[0];
            f.port = parts[1];
        }
    }
    return f;
}

std::optional<QString> valueToSave(bool on, const QString &host, const QString &port)
{
    if (!on)
        return std::nullopt;
    return host.trimmed() + QLatin1Char(':') + port.trimmed();
}

SaveToast saveToast(const std::optional<QString> &value, const QString &origin)
{
    if (value)
        return SaveToast::saved;
    // Turning off a proxy that was never stored changes nothing, so there is nothing to announce.
    return origin.isEmpty() ? SaveToast::none : SaveToast::cancelled;
}

void save(const std::optional<QString> &value)
{
    // Off is passed on as the empty text, which parseStored reads as off.
    ServerHostConfig::setServerProxy(value.value_or(QString()));
}

QCoro::Task<int> test(QString proxy, QString baseUrl, TestOptions options)
{
    // A client of the test's own: the proxy under test is set on it and on
    // nothing else, so no other request of the app can take it.
    std::unique_ptr<QNetworkAccessManager, LaterDeleter> client(new QNetworkAccessManager());
    ServerTrust::guard(client.get());
    if (!ProxyHttpOverrides::_setProxy(client.get(), proxy)) {
        // Connecting directly instead would pass a proxy that was never used.
        co_return -1;
    }
    if (options.startDelayMs > 0)
        co_await QCoro::sleepFor(std::chrono::milliseconds(options.startDelayMs));
    // Without a closing slash, resolving replaces the last path segment: "/api" would give
    // "/clientweb/currencylist" instead of "/api/clientweb/currencylist".
    QString base = baseUrl;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QUrl url = QUrl(base).resolved(QUrl(kTestPath));
    if (!url.isValid() || url.scheme().isEmpty())
        co_return -1;
    QNetworkRequest request(url);
    // A request that runs into this time-out is aborted and ends below as a reply error.
    request.setTransferTimeout(options.timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    ReplyPtr reply(client->get(request));
    co_await reply.get();
    const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without any HTTP answer there is no status attribute, and the log shows -1.
    const int status = code.isValid() ? code.toInt() : -1;
    if (reply->error() != QNetworkReply::NoError) {
        qWarning().noquote() << "代理测试失败:" << status << reply->errorString();
        co_return -1;
    }
    if (status < 200 || status > 400) {
        qWarning().noquote() << "代理测试失败: wrong status code:" << status;
        co_return -1;
    }
    co_return 1;
}

QCoro::Task<int> test(QString proxy)
{
    const ApiEnvironment &env = ApiEnvironment::current();
    // The environment's host function may be unset; the configured host then stands in.
    const QString base = env.apiHost ? env.apiHost() : ServerHostConfig::getCurrentHost();
    auto t = test(proxy, base, TestOptions {});
    co_return co_await std::move(t);
}

} // namespace ProxySettings
