#include "core/auth/local_auth_kit.h"

#include "account/account_manager.h"
#include "core/clock/clock.h"
#include "core/encrypt/encrypt.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "generated/l10n/s/bio.h"

#include <QDebug>

int LocalAuthKit::_securityType = LocalAuthKit::Security_Protect_NONE;
const QString LocalAuthKit::kSecurityProtect = QStringLiteral("securityProtect");
const QString LocalAuthKit::kSecurityPinCode = QStringLiteral("securityPinCode");
const QString LocalAuthKit::kBioAuthOpen = QStringLiteral("isBioAuthOpen");

namespace {

LocalAuthKit::PlatformCheck &platformCheck()
{
    static LocalAuthKit::PlatformCheck check;
    return check;
}

LocalAuthKit::BioVerifier &bioVerifier()
{
    static LocalAuthKit::BioVerifier verifier;
    return verifier;
}

bool platformOffersBio()
{
    return platformCheck() && platformCheck()();
}

std::optional<int> toastGravity()
{
    return int(Qt::AlignTop | Qt::AlignHCenter);
}

QCoro::Task<bool> verify(QString reason)
{
    if (!bioVerifier())
        throw BioAuthError(QStringLiteral("NotAvailable"), QStringLiteral("no biometric verifier"));
    return bioVerifier()(std::move(reason));
}

} // namespace

void LocalAuthKit::setBioPlatformCheck(PlatformCheck check)
{
    platformCheck() = std::move(check);
}

void LocalAuthKit::setBioVerifier(BioVerifier verifier)
{
    bioVerifier() = std::move(verifier);
}

void LocalAuthKit::resetForTest()
{
    _securityType = Security_Protect_NONE;
    platformCheck() = nullptr;
    bioVerifier() = nullptr;
}

void LocalAuthKit::init()
{
    int type = int(KV::getUserInt(kSecurityProtect, Security_Protect_NONE).value_or(Security_Protect_NONE));
    if (type == Security_Protect_NONE && KV::getUserBool(kBioAuthOpen))
        type = 1;
    _securityType = type;
}

bool LocalAuthKit::needAuth(qint64 lastTimeMs)
{
    if (lastTimeMs < 0)
        return true;
    if (lastTimeMs == 0)
        return false;
    return nowMs() - lastTimeMs > Security_Auth_Interval;
}

QCoro::Task<> LocalAuthKit::saveSecurityType(int type, std::optional<QString> code)
{
    switch (type) {
    case 2:
    case 3:
        co_await KV::saveUserInt(kSecurityProtect, type);
        if (code)
            co_await KV::saveUserString(kSecurityPinCode, Encrypt::aesEncrypt(*code));
        break;
    case 1:
        if (!isSecurityBioSupported())
            co_return;
        co_await KV::saveUserInt(kSecurityProtect, 1);
        break;
    case Security_Protect_NONE:
        co_await KV::saveUserInt(kSecurityProtect, Security_Protect_NONE);
        co_await KV::removeUser(kSecurityPinCode);
        co_await KV::removeUser(kBioAuthOpen);
        break;
    default:
        co_return;
    }
    _securityType = type;
}

QString LocalAuthKit::getSecurityCode()
{
    const QString stored = KV::getUserString(kSecurityPinCode, QString()).value_or(QString());
    if (stored.isEmpty())
        return QString();
    try {
        return Encrypt::aesDecrypt(stored);
    } catch (const EncryptError &) {
        // Older installations kept the code as typed: encrypt it in place.
        KV::saveUserString(kSecurityPinCode, Encrypt::aesEncrypt(stored));
        return stored;
    }
}

bool LocalAuthKit::isSecurityBioSupported()
{
    if (!AccountManager::instance().isSignedIn())
        return false;
    return platformOffersBio();
}

QCoro::Task<int> LocalAuthKit::showBioAuth()
{
    if (!platformOffersBio()) {
        toast(S::bio_disabled(), true, 2000, toastGravity());
        co_return 0;
    }
    QString failure;
    bool silent = false;
    try {
        const bool ok = co_await verify(S::bio_verify_tips());
        co_return ok ? 1 : -1;
    } catch (const BioAuthError &e) {
        if (e.code() == QLatin1String("NotAvailable"))
            failure = S::bio_verify_no_permission();
        else if (e.code() == QLatin1String("NotEnrolled"))
            silent = true;
        else
            failure = QStringLiteral("Auth error:") + QString::fromStdString(e.what());
    } catch (const std::exception &e) {
        failure = QStringLiteral("Auth error:") + QString::fromStdString(e.what());
    }
    if (!silent)
        toast(failure, true, 2000, toastGravity());
    co_return -1;
}
