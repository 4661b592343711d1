/*
 * Builds what the maker's web pages receive from the client: a user-agent suffix, signed for a
 * signed-in user, and a fixed query added to addresses. The user id comes from a replaceable
 * source or else from the account manager, and isMakerHttpsUrl() decides whether a page gets the
 * signature.
 */
#include "utils/package_util.h"

#include "account/account_manager.h"
#include "common/deploy/deploy_settings.h"
#include "common/time/clock.h"
#include "core/platform/deviceinfo/device_info_compat.h"

#include <QCryptographicHash>
#include <QUrl>

namespace {
std::function<std::optional<QString>()> &signedInUser()
{
    static std::function<std::optional<QString>()> s;
    return s;
}
} // namespace

void PackageUtils::setSignedInUserSource(std::function<std::optional<QString>()> source)
{
    signedInUser() = std::move(source);
}

const QList<QPair<QString, QString>> &PackageUtils::webParams()
{
    // The order counts: getWebViewUserAgent() writes the pairs into the suffix as listed.
    static const QList<QPair<QString, QString>> params {
        { QStringLiteral("dvclient"), QStringLiteral("dovane") },
        { QStringLiteral("os"), QStringLiteral("7") },
        { QStringLiteral("dvmk"), QStringLiteral("vudido") },
        { QStringLiteral("dvvc"), QString::fromLatin1(DeviceInfoCompat::kBuildNumber) },
        { QStringLiteral("dvpkg"), QString::fromLatin1(DeviceInfoCompat::kPackageName) },
    };
    return params;
}

bool PackageUtils::isMakerHttpsUrl(const QString &url)
{
    const QUrl u(url);
    if (!u.isValid() || u.scheme().toLower() != QLatin1String("https"))
        return false;
    const QString host = u.host().toLower();
    const QString domains = DeploySettings::value(QStringLiteral("maker_web_domains"));
    for (const QString &d : domains.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString domain = d.trimmed().toLower();
        // The added dot keeps the match on label borders: with example.com listed,
        // shop.example.com matches and myexample.com does not.
        if (host == domain || host.endsWith(QLatin1Char('.') + domain))
            return true;
    }
    return false;
}

QString PackageUtils::getWebViewUserAgent(const QString &pageUrl)
{
    QString signPart;
    std::optional<QString> id;
    // A source that has been set decides alone: if it returns none, the account manager is not
    // asked.
    if (signedInUser()) {
        id = signedInUser()();
    } else if (AccountManager::instance().isSignedIn()) {
        id = AccountManager::instance().getLoginUserId();
    }
    if (id && !id->isEmpty() && isMakerHttpsUrl(pageUrl)) {
        // Read once, so that the time inside the hash equals the time sent beside it.
        const QString t = QString::number(nowSeconds());
        const QString material = DeploySettings::value(QStringLiteral("web_sign_prefix")) + *id
            + DeploySettings::value(QStringLiteral("web_sign_suffix")) + t;
        const QString sign = QString::fromLatin1(
            QCryptographicHash::hash(material.toUtf8(), QCryptographicHash::Md5).toHex());
        signPart = QStringLiteral("uid=dvuu") + *id + QStringLiteral("fk;uenc=") + sign
            + QStringLiteral(";time=") + t;
    }
    QString out;
    for (const auto &[key, value] : webParams())
        out += QLatin1Char(';') + key + QLatin1Char('=') + value;
    // Without a signature the suffix simply ends in ";;".
    return out + QLatin1Char(';') + signPart + QLatin1Char(';');
}

QString PackageUtils::beautyWebUrl(const QString &address)
{
    // Starts with "&" so that it can extend a query the address already has.
    static const QString query = QStringLiteral("&dvclient=dovane&dvvc=1577&os=7");
    if (!address.contains(QLatin1Char('?')))
        return address + QLatin1Char('?') + query;
    return address + query;
}
