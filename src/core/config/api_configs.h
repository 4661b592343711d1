#pragma once

#include "common/json/json.h"
#include "core/kv/kv.h"

#include <QString>

#include <optional>

// Application settings the server pushes to every client, kept in the
// system scope under "apiconfa_" + key. Every getter has a built-in default,
// so the system works before the first push.
class ApiConfigs {
public:
    // Saves every entry of the server's "configs" object in its order; an
    // empty or non-object value does nothing.
    static void saveConfigs(const Json &configs);
    // Null removes the entry; an object is kept as its JSON text; integers,
    // texts and booleans keep their kind. Any other kind writes nothing and
    // answers false.
    static KVWrite save(const QString &key, const Json &value);

    static std::optional<QString> getString(const QString &key, std::optional<QString> def = std::nullopt);
    // "crashkit_enable", on when absent.
    static bool getBool();
    // getBool, read once per process.
    static bool enableCrashKit();

    static QString getPublicImageHost();
    static std::optional<QString> getAppBeiAn();
    static QString getShareBookGuideUrl();
    static QString getRepeatTaskGuideUrl();
    static QString getInstallmentGuideUrl();
    static qint64 getMaxImportFileSize();
    static QString getPrivacyUrl();

    static QString _getRealKey(const QString &key) { return QStringLiteral("apiconfa_") + key; }

    static constexpr qint64 kDefaultMaxImportFileSize = 5242880;

    static void resetForTest();
};
