/*
 * Replaces the built-in hosts with one server of the user's choice. examine checks the typed
 * address, apply rewrites the host entries of DeploySettings while keeping the built-in values
 * aside, and choose also stores the text so that restoreChoice can apply it at the next start.
 * forget undoes all of this. The state is process-wide, and a non-empty held address is what marks
 * an own server as in use.
 */
#include "core/config/own_server.h"

#include "common/deploy/deploy_settings.h"
#include "core/kv/kv.h"
#include "core/network/api_http_client.h"
#include "core/network/server_trust.h"

#include <QHash>
#include <QHostAddress>
#include <QRegularExpression>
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
    // The built-in value is kept only at the first replacement: if server A is applied and then B,
    // forget must bring back the built-in host, not A.
    if (!replaced().contains(name))
        replaced().insert(name, DeploySettings::value(name));
    DeploySettings::set(name, value);
}

bool isThisMachine(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // QHostAddress parses only numeric addresses, so any other host name gives a null address and
    // counts as another machine, with no name lookup.
    const QHostAddress a(host);
    return !a.isNull() && a.isLoopback();
}
} // namespace

OwnServer::AddressCheck OwnServer::examine(const QString &url)
{
    const QString text = url.trimmed();
    const auto refuse = [](Refusal r, const QString &detail) { return AddressCheck { r, detail }; };
    // Captures the scheme and then everything up to the first /, ? or #.
    static const QRegularExpression shape(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://([^/?#]*)"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch())
        return refuse(Refusal::NotAddress, text);
    const QString scheme = m.captured(1).toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return refuse(Refusal::Scheme, m.captured(1));
    // The port as typed: QUrl only says "invalid" for 99999, and takes 0.
    const QString authority = m.captured(2).section(QLatin1Char('@'), -1);
    const int colon = authority.lastIndexOf(QLatin1Char(':'));
    // A colon inside IPv6 brackets is no port separator: in [::1] the last colon comes before the
    // bracket closes, so no port is checked; in [::1]:8080 it comes after, and 8080 is checked.
    if (colon >= 0 && colon > authority.lastIndexOf(QLatin1Char(']'))) {
        const QString port = authority.mid(colon + 1);
        bool ok = false;
        const int n = port.toInt(&ok);
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
        // The pattern admits digits only, and the range cuts off 0 and 99999. A colon with nothing
        // after it is refused too.
        if (!digits.match(port).hasMatch() || !ok || n < 1 || n > 65535)
            return refuse(Refusal::Port, port);
    }
    const QUrl u(text, QUrl::StrictMode);
    // User info, a query or a fragment is refused, but a path passes and becomes part of the base
    // that apply uses.
    if (!u.isValid() || u.host().isEmpty() || !u.userInfo().isEmpty() || u.hasQuery() || u.hasFragment())
        return refuse(Refusal::NotAddress, text);
    if (scheme == QLatin1String("http") && !isThisMachine(u.host()))
        return refuse(Refusal::PlainHttp, u.host());
    return {};
}

bool OwnServer::acceptable(const QString &url, QString *why)
{
    const AddressCheck c = examine(url);
    if (c.refusal == Refusal::None)
        return true;
    // The caller's string is written only on refusal; on success it stays as it was.
    if (why) {
        switch (c.refusal) {
        case Refusal::NotAddress:
            *why = QStringLiteral("not a server address: %1").arg(c.detail);
            break;
        case Refusal::Scheme:
            *why = QStringLiteral(
                "the address must start with https:// (or http:// on this machine), not %1://")
                       .arg(c.detail);
            break;
        case Refusal::Port:
            *why = QStringLiteral("%1 is not a port (1 to 65535)").arg(c.detail);
            break;
        case Refusal::PlainHttp:
            *why = QStringLiteral("plain http is only for a server on this machine; use https for %1")
                       .arg(c.detail);
            break;
        case Refusal::None:
            break;
        }
    }
    return false;
}

bool OwnServer::apply(const QString &url, QString *why)
{
    if (!acceptable(url, why))
        return false;
    QString base = url.trimmed();
    // All trailing slashes go, so that base ends in none and slash in exactly one, however many
    // were typed.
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
    // Nothing is stored here, so an address applied without choose lasts for this process only.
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
    // Applied before it is saved, so a refused address leaves the earlier stored choice in place.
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
    // The stored choice is removed in either case; hosts and client are touched only if an own
    // server is in use.
    if (held().isEmpty())
        return;
    held().clear();
    for (auto it = replaced().cbegin(); it != replaced().cend(); ++it)
        DeploySettings::set(it.key(), it.value());
    // Cleared after the values are written back, so a later apply records the built-in hosts
    // afresh.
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
    // Comes before the early return, so it also runs when a server is already in use.
    ServerTrust::restore();
    if (!current().isEmpty())
        return;
    const QString url = chosen();
    // The stored address is checked again; if it is refused, it stays stored and this run keeps
    // the built-in hosts.
    if (!url.isEmpty() && !apply(url))
        qWarning("the kept server address is refused; using the built-in hosts");
}

void OwnServer::resetForTest()
{
    // Unlike forget, this leaves the stored choice alone.
    held().clear();
    replaced().clear();
    DeploySettings::resetForTest();
}
