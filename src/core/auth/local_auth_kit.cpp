#include "core/auth/local_auth_kit.h"

#include "account/account_manager.h"
#include "common/time/clock.h"
#include "core/encrypt/encrypt.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "generated/l10n/s/bio.h"

#include <QDebug>
#include <QStringList>

#include <algorithm>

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
            co_await KV::saveUserString(kSecurityPinCode, digestOf(*code));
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

namespace {
const QString kDigestScheme = QStringLiteral("pbkdf2-sha256");

QByteArray digestBytes(const QString &code, const QByteArray &salt, int iterations)
{
    return Encrypt::pbkdf2Sha256(code.toUtf8(), salt, iterations, 32);
}

// Equal length and content, in time that does not depend on where they differ.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

bool plainDigits(const QString &s)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c.isDigit(); });
}
} // namespace

QString LocalAuthKit::digestOf(const QString &code)
{
    const QByteArray salt = Encrypt::randomBytes(16);
    return kDigestScheme + u'$' + QString::number(kDigestIterations) + u'$'
        + QString::fromLatin1(salt.toBase64()) + u'$'
        + QString::fromLatin1(digestBytes(code, salt, kDigestIterations).toBase64());
}

bool LocalAuthKit::hasSecurityCode()
{
    return !KV::getUserString(kSecurityPinCode, QString()).value_or(QString()).isEmpty();
}

bool LocalAuthKit::verifySecurityCode(const QString &code)
{
    const QString stored = KV::getUserString(kSecurityPinCode, QString()).value_or(QString());
    if (stored.isEmpty() || code.isEmpty())
        return false;
    const QStringList parts = stored.split(u'$');
    if (parts.size() == 4 && parts[0] == kDigestScheme) {
        bool ok = false;
        const int iterations = parts[1].toInt(&ok);
        if (!ok || iterations < 1)
            return false;
        const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
        const QByteArray want = QByteArray::fromBase64(parts[3].toLatin1());
        return !salt.isEmpty() && sameBytes(digestBytes(code, salt, iterations), want);
    }
    // Digits as typed were left in the clear by some older installation:
    // anyone who read the store would know them, so they open nothing.
    if (plainDigits(stored))
        return false;
    QString legacy;
    try {
        legacy = Encrypt::aesDecrypt(stored);
    } catch (const EncryptError &) {
        return false;
    }
    if (legacy.isEmpty() || legacy != code)
        return false;
    KV::saveUserString(kSecurityPinCode, digestOf(code));
    return true;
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
