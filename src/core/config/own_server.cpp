#include "core/config/own_server.h"

#include "common/deploy/deploy_settings.h"
#include "core/kv/kv.h"
#include "core/network/api_http_client.h"

#include <QHash>
#include <QHostAddress>
#include <QUrl>

namespace {
const QString kChoiceKey = QStringLiteral("own_server_url");

QString &held()
{
    static QString url;
    return url;
}

// The built-in values of the hosts an own server replaced.
QHash<QString, QString> &replaced()
{
    static QHash<QString, QString> values;
    return values;
}

void setHost(const char *key, const QString &value)
{
    const QString name = QLatin1String(key);
    if (!replaced().contains(name))
        replaced().insert(name, DeploySettings::value(name));
    DeploySettings::set(name, value);
}

bool isThisMachine(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress a(host);
    return !a.isNull() && a.isLoopback();
}
} // namespace

bool OwnServer::acceptable(const QString &url, QString *why)
{
    const QUrl u(url.trimmed(), QUrl::StrictMode);
    auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (!u.isValid() || u.host().isEmpty() || !u.userInfo().isEmpty() || u.hasQuery() || u.hasFragment())
        return refuse(QStringLiteral("not a server address: %1").arg(url));
    if (u.scheme() == QLatin1String("https"))
        return true;
    if (u.scheme() != QLatin1String("http"))
        return refuse(QStringLiteral("the address must start with https:// (or http:// on this machine)"));
    if (!isThisMachine(u.host()))
        return refuse(QStringLiteral("plain http is only for a server on this machine; use https for %1")
                          .arg(u.host()));
    return true;
}

bool OwnServer::apply(const QString &url, QString *why)
{
    if (!acceptable(url, why))
        return false;
    QString base = url.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QString slash = base + QLatin1Char('/');
    for (const char *key : { "api_host_china", "api_host_china_2", "api_host_overseas", "bill_image_host",
             "pub_image_host", "res_host" })
        setHost(key, slash);
    // These are joined with a path that starts with "/".
    for (const char *key : { "qiniu_upload_host", "config_host", "analytics_api_url" })
        setHost(key, base);
    // The feedback forum is served under its own prefix.
    setHost("fabletrove_base_url", base + QStringLiteral("/feedback"));
    held() = slash;
    return true;
}

QString OwnServer::current()
{
    return held();
}

bool OwnServer::socialSignIn()
{
    return current().isEmpty();
}

bool OwnServer::choose(const QString &url, QString *why)
{
    if (url.trimmed().isEmpty()) {
        KV::removeSys(kChoiceKey);
        return true;
    }
    if (!apply(url, why))
        return false;
    KV::saveSysString(kChoiceKey, url.trimmed());
    // The next request goes to the new address.
    ApiHttpClient::dropShared();
    return true;
}

void OwnServer::forget()
{
    KV::removeSys(kChoiceKey);
    if (held().isEmpty())
        return;
    held().clear();
    for (auto it = replaced().cbegin(); it != replaced().cend(); ++it)
        DeploySettings::set(it.key(), it.value());
    replaced().clear();
    ApiHttpClient::dropShared();
}

QString OwnServer::chosen()
{
    try {
        return KV::getSysString(kChoiceKey).value_or(QString());
    } catch (const KVTypeError &) {
        return {};
    }
}

void OwnServer::restoreChoice()
{
    if (!current().isEmpty())
        return;
    const QString url = chosen();
    if (!url.isEmpty() && !apply(url))
        qWarning("the kept server address is refused; using the built-in hosts");
}

void OwnServer::resetForTest()
{
    held().clear();
    replaced().clear();
    DeploySettings::resetForTest();
}
