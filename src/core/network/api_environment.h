#pragma once

#include <QString>

#include <functional>
#include <optional>

// Device and package facts the request headers carry.
struct ApiDeviceFacts {
    QString deviceId; // empty when unknown
    QString deviceBrand = QStringLiteral("Null");
    QString deviceModel = QStringLiteral("Null");
    QString osVersion;
    QString packageName;
    QString versionName;
    QString buildNumber; // decimal integer as text
};

// What the request layer needs from the rest of the application: the API
// host and proxy, the sign-out, toasts and their texts, device facts and the
// locale. Start-up wires these to the real holders; tests install their own.
// The signed-in user and token are the session context's.
struct ApiEnvironment {
    std::function<QString()> apiHost; // base address of the selected API host
    std::function<QString()> serverProxy; // "host:port", empty when none
    std::function<void()> signOut;
    std::function<void(const QString &)> toast;
    std::function<QString(const QString &key)> text; // message texts by key
    std::function<ApiDeviceFacts()> device;
    std::function<QString()> languageCode; // of the current application locale
    std::function<QString()> countryCode; // empty when the locale has none
    std::function<qint64()> timeZoneOffsetSec;

    // Defaults that work without the other holders (no user, English texts).
    static ApiEnvironment defaults();
    static ApiEnvironment &current();
    static void install(ApiEnvironment env);

    // A user counts as signed in when both the user id and a non-empty token
    // are held.
    bool signedIn() const;
    QString loginUserId() const; // empty when not signed in
    QString heldToken() const; // empty when none is held
};

// English defaults of the texts the request layer shows.
QString apiDefaultText(const QString &key);
