/*
 * Stores server-pushed settings in the system scope of the key-value store and reads them back
 * with fallbacks. save picks the storage kind from the JSON kind, so a getter may meet a value of
 * another kind than it expects; the getters catch that KVTypeError and answer their default. Host
 * and guide defaults come from DeploySettings. The crash kit switch is also cached in memory, so a
 * later push does not change it within the process.
 */
#include "core/config/api_configs.h"

#include "common/deploy/deploy_settings.h"
#include "common/json/json_field.h"
#include "utils/logger/logger.h"

namespace {
// Has no value until enableCrashKit first reads the setting.
std::optional<bool> &crashKitCache()
{
    static std::optional<bool> cache;
    return cache;
}

QString readString(const QString &key, const QString &def)
{
    return ApiConfigs::getString(key, def).value_or(def);
}
} // namespace

void ApiConfigs::saveConfigs(const Json &configs)
{
    if (!configs.is_object() || configs.empty())
        return;
    for (auto it = configs.begin(); it != configs.end(); ++it)
        save(fromStd(it.key()), it.value());
}

KVWrite ApiConfigs::save(const QString &key, const Json &value)
{
    const QString real = _getRealKey(key);
    if (value.is_null())
        return KV::removeSys(real);
    if (value.is_object())
        return KV::saveSysString(real, fromStd(value.dump()));
    if (value.is_number_integer()) {
        // One too large for 64 bits is refused, not wrapped.
        const auto v = tolerantInt(value);
        return v ? KV::saveSysInt(real, *v) : KVWrite(false);
    }
    if (value.is_string())
        return KV::saveSysString(real, fromStd(value.get<std::string>()));
    if (value.is_boolean())
        return KV::saveSysBool(real, value.get<bool>());
    // Arrays and fractional numbers such as 1.5 end here: nothing is written, and an older value
    // under the key stays.
    return KVWrite(false);
}

std::optional<QString> ApiConfigs::getString(const QString &key, std::optional<QString> def)
{
    try {
        return KV::getSysString(_getRealKey(key), def);
    } catch (const KVTypeError &e) {
        // A value pushed as another kind than the getter expects.
        logw(QStringLiteral("ApiConfigs: unreadable ") + key + QStringLiteral(": ")
            + QString::fromUtf8(e.what()));
        return def;
    }
}

bool ApiConfigs::getBool()
{
    try {
        return KV::getSysBool(_getRealKey(QStringLiteral("crashkit_enable")), true);
    } catch (const KVTypeError &) {
        // A value stored as another kind counts as on, just like an absent one.
        return true;
    }
}

bool ApiConfigs::enableCrashKit()
{
    // If the first call found true and false is pushed later, getBool answers false but this still
    // answers true.
    if (!crashKitCache())
        crashKitCache() = getBool();
    return *crashKitCache();
}

QString ApiConfigs::getPublicImageHost()
{
    return readString(
        QStringLiteral("pub_image_host"), DeploySettings::value(QStringLiteral("pub_image_host")));
}

std::optional<QString> ApiConfigs::getAppBeiAn()
{
    return getString(QStringLiteral("app_beian"));
}

QString ApiConfigs::getShareBookGuideUrl()
{
    return readString(
        QStringLiteral("sharebook_url"), DeploySettings::value(QStringLiteral("guide_sharebook_url")));
}

QString ApiConfigs::getRepeatTaskGuideUrl()
{
    return readString(
        QStringLiteral("repeattask_url"), DeploySettings::value(QStringLiteral("guide_repeattask_url")));
}

QString ApiConfigs::getInstallmentGuideUrl()
{
    return readString(
        QStringLiteral("instalment_url"), DeploySettings::value(QStringLiteral("guide_instalment_url")));
}

qint64 ApiConfigs::getMaxImportFileSize()
{
    try {
        return KV::getSysInt(_getRealKey(QStringLiteral("max_import_file_size")))
            .value_or(kDefaultMaxImportFileSize);
    } catch (const KVTypeError &) {
        // Absent and wrong-kind values both give the default; a stored number is returned
        // unchanged.
        return kDefaultMaxImportFileSize;
    }
}

QString ApiConfigs::getPrivacyUrl()
{
    // Built from the deploy settings alone, so a pushed entry has no effect on it.
    return QStringLiteral("https://") + DeploySettings::value(QStringLiteral("help_docs_host"))
        + QStringLiteral("/privacy_policy_android_hd.html");
}

void ApiConfigs::resetForTest()
{
    crashKitCache().reset();
}
