/*
 * Keeps the user's region as one stored mark, cached after it is read: an empty text means
 * mainland China, any other text overseas. updateLocation changes the store, the cache and the
 * shared HTTP client first and only then awaits the log writer, so the switch is already in force
 * while the log line is being written.
 */
#include "core/config/image_host_config.h"

#include "core/kv/kv.h"
#include "core/network/api_http_client.h"
#include "generated/l10n/s/location.h"
#include "utils/device_utils.h"
#include "utils/logger/logger.h"

#include <optional>

namespace {
std::optional<QString> &markCache()
{
    static std::optional<QString> mark;
    return mark;
}

ImageHostConfig::UserLogWriter &logWriter()
{
    static ImageHostConfig::UserLogWriter writer;
    return writer;
}

QString markKey()
{
    return QString::fromLatin1(ImageHostConfig::kMarkKey);
}

// Writes the new mark and returns the log line; plain so the coroutine
// below stays free of string literals.
UserLog switchLocation(bool overseas)
{
    const std::optional<QString> newMark = overseas
        ? std::optional<QString>(QString::fromLatin1(ImageHostConfig::kOverseasMark))
        : std::nullopt;
    // Made first, so it records the mark still in force as the old one.
    UserLog log = UserLog::newSwitchLocation(newMark);
    if (overseas)
        KV::saveSysString(markKey(), *newMark);
    else
        KV::removeSys(markKey());
    // Switching to the mainland leaves the cache without a value, so the next getLocationConfig
    // reads the store, finds the key gone and caches an empty text.
    markCache() = newMark;
    ApiHttpClient::dropShared();
    return log;
}
} // namespace

QString ImageHostConfig::getLocationConfig()
{
    if (!markCache()) {
        try {
            markCache() = KV::getSysString(markKey()).value_or(QString());
        } catch (const KVTypeError &) {
            // A mark stored as another kind reads as mainland China, and caching that avoids
            // meeting the exception on later calls.
            markCache() = QString();
        }
    }
    return *markCache();
}

QCoro::Task<> ImageHostConfig::updateLocation(bool overseas)
{
    UserLog log = switchLocation(overseas);
    if (logWriter())
        co_await logWriter()(std::move(log));
    else
        logw(QString::fromLatin1("ImageHostConfig: no user log writer"));
}

bool ImageHostConfig::maybeOverseas()
{
    return !DeviceUtils::locationIsChineseMainland();
}

QString ImageHostConfig::getLocationName()
{
    return isOverseas() ? S::location_option_overseas() : S::location_option_china();
}

void ImageHostConfig::setUserLogWriter(UserLogWriter writer)
{
    logWriter() = std::move(writer);
}

void ImageHostConfig::resetForTest()
{
    markCache().reset();
}
