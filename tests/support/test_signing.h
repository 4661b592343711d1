#pragma once

#include "core/config/deploy_settings.h"
#include "core/network/api_environment.h"

// The signing constants the API stand-in checks requests against.
inline void installTestSigning()
{
    DeploySettings::overrideForTest(QStringLiteral("api_sign_time_addend"), QStringLiteral("12345678"));
    DeploySettings::overrideForTest(
        QStringLiteral("api_sign_reqid_suffix"), QStringLiteral("abcdefghijklmnopqrst"));
    DeploySettings::overrideForTest(QStringLiteral("api_sign_token_digits"), QStringLiteral("7654321"));
    DeploySettings::overrideForTest(
        QStringLiteral("api_sign_inner_suffix"), QStringLiteral("qwertyuiopasdf"));
}

// The device the test requests come from, with non-ASCII and punctuation
// in its names.
inline ApiDeviceFacts testDeviceFacts()
{
    return ApiDeviceFacts { .deviceId = QStringLiteral("dev-1"),
        .deviceBrand = QStringLiteral("Acme 牌"),
        .deviceModel = QStringLiteral("Model (X)"),
        .osVersion = QStringLiteral("Windows 11 专业版"),
        .packageName = QStringLiteral("com.test.pkg"),
        .versionName = QStringLiteral("4.5.7 beta"),
        .buildNumber = QStringLiteral("42") };
}
