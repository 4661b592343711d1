/*
 * Signs a request by chaining MD5 digests: the constants come from DeploySettings, the request id
 * mixes two of them with the clock and the call's names, and the token hashes an id together with
 * a second digest of that same id. The pieces are joined without separators, so their order and
 * exact text decide the result.
 */
#include "common/deploy/security.h"

#include "common/deploy/deploy_settings.h"

#include <QCryptographicHash>

SigningConstants SigningConstants::fromDeploySettings()
{
    SigningConstants k;
    k.timeAddend = DeploySettings::value(QStringLiteral("api_sign_time_addend")).toLongLong();
    k.requestIdSuffix = DeploySettings::value(QStringLiteral("api_sign_reqid_suffix"));
    k.tokenDigits = DeploySettings::value(QStringLiteral("api_sign_token_digits"));
    k.innerSuffix = DeploySettings::value(QStringLiteral("api_sign_inner_suffix"));
    return k;
}

QString Security::md5Hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString Security::buildRequestId(const SigningConstants &k, const QString &packageName, qint64 nowMs,
    const QString &buildNumber, const QString &module, const QString &action)
{
    // With time 1000, build "42" and addend 10000000 the sum is 10001042; a build text that is not
    // a number counts as 0.
    const qint64 sum = nowMs + buildNumber.toLongLong() + k.timeAddend;
    return md5Hex(packageName + QString::number(sum) + module + action + k.requestIdSuffix);
}

QString Security::encreqid(const SigningConstants &k, const QString &requestId)
{
    return md5Hex(requestId + k.innerSuffix);
}

QString Security::buildRequestToken(
    const SigningConstants &k, const QString &requestId, const QString &module, const QString &action)
{
    return md5Hex(requestId + k.tokenDigits + module + encreqid(k, requestId) + action);
}
