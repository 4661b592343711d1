#pragma once

#include <QString>

// The signed request headers. The four fixed values are deployment
// settings shared with the server (never logged).
struct SigningConstants {
    qint64 timeAddend = 0; // 8-digit integer added to the time
    QString requestIdSuffix; // 20 characters
    QString tokenDigits; // 7 digits
    QString innerSuffix; // 14 lower-case letters

    static SigningConstants fromDeploySettings();
};

namespace Security {
// Lower-case hexadecimal MD5 of the text's UTF-8 bytes.
QString md5Hex(const QString &text);

// "Reqidv2": changes with the millisecond clock.
QString buildRequestId(const SigningConstants &k, const QString &packageName, qint64 nowMs,
    const QString &buildNumber, const QString &module, const QString &action);
QString encreqid(const SigningConstants &k, const QString &requestId);
// "Tok": derived from the request id, so the server can recompute it.
QString buildRequestToken(
    const SigningConstants &k, const QString &requestId, const QString &module, const QString &action);
} // namespace Security
