/*
 * Turns the record of an image upload into a flat database row and back, makes changed copies of
 * it, and derives a transfer speed and a short text report. toDbMap and fromDbMap must agree on
 * the column names, and both treat the stage durations as JSON text within one column. copyWith
 * leaves its source untouched and lays the given changes over a copy. Equality goes through
 * toDbMap, so a field left out of that map would not count when two traces are compared.
 */
#include "bean/image_upload_trace.h"

#include "common/json/json_field.h"

namespace {

constexpr const char *kTrace = "ImageUploadTrace";

// Serves fields that must hold a value. For an optional field T cannot be deduced alike from both
// arguments, so the overload below is chosen instead.
template<typename T> void take(T &field, const std::optional<T> &value)
{
    if (value)
        field = *value;
}

template<typename T> void take(std::optional<T> &field, const std::optional<T> &value)
{
    // An empty change means "keep", so copyWith can replace an optional value but cannot set it
    // back to none.
    if (value)
        field = value;
}

std::optional<int> optSmall(const Json &row, const char *key)
{
    return optInt<int>(row, key, kTrace);
}

QString orDash(const std::optional<QString> &v)
{
    return v ? *v : QStringLiteral("-");
}

template<typename T> QString numberOrDash(const std::optional<T> &v)
{
    return v ? QString::number(*v) : QStringLiteral("-");
}

} // namespace

Json ImageUploadTrace::toDbMap() const
{
    // The durations are gathered in an object of their own and dumped to text at the end: a stage
    // "upload" of 500 ms is stored as {"upload":500}.
    Json stagesJson = Json::object();
    for (auto it = stages.begin(); it != stages.end(); ++it)
        stagesJson[it.key().toStdString()] = it.value();
    Json j = Json::object();
    j["id"] = jsonOf(id);
    j["created_at"] = createdAt;
    j["finished_at"] = jsonOf(finishedAt);
    j["status"] = jsonOf(status);
    j["source"] = jsonOf(source);
    j["platform"] = jsonOf(platform);
    j["file_key"] = jsonOf(fileKey);
    j["failed_stage"] = jsonOf(failedStage);
    j["token_source"] = jsonOf(tokenSource);
    j["token_cache_age"] = jsonOf(tokenCacheAgeSeconds);
    j["token_cache_remaining"] = jsonOf(tokenCacheRemainingSeconds);
    j["token_attempts"] = tokenAttempts;
    j["token_status"] = jsonOf(tokenStatus);
    j["api_host"] = jsonOf(apiHost);
    j["upload_host"] = jsonOf(uploadHost);
    j["original_bytes"] = jsonOf(originalBytes);
    j["upload_bytes"] = jsonOf(uploadBytes);
    j["image_width"] = jsonOf(imageWidth);
    j["image_height"] = jsonOf(imageHeight);
    j["image_format"] = jsonOf(imageFormat);
    j["http_status"] = jsonOf(httpStatus);
    j["error"] = jsonOf(error);
    j["stages"] = stagesJson.dump();
    return j;
}

ImageUploadTrace ImageUploadTrace::fromDbMap(const Json &row)
{
    // The nullable columns and "stages" are not listed, so a row may lack them.
    requireKeys(row, kTrace,
        { "id", "created_at", "status", "source", "platform", "token_source", "token_attempts", "api_host",
            "upload_host" });
    ImageUploadTrace t;
    t.id = reqText(row, "id", kTrace);
    t.createdAt = reqInt(row, "created_at", kTrace);
    t.finishedAt = optInt(row, "finished_at", kTrace);
    t.status = reqText(row, "status", kTrace);
    t.source = reqText(row, "source", kTrace);
    t.platform = reqText(row, "platform", kTrace);
    t.fileKey = optText(row, "file_key", kTrace);
    t.failedStage = optText(row, "failed_stage", kTrace);
    t.tokenSource = reqText(row, "token_source", kTrace);
    t.tokenCacheAgeSeconds = optInt(row, "token_cache_age", kTrace);
    t.tokenCacheRemainingSeconds = optInt(row, "token_cache_remaining", kTrace);
    t.tokenAttempts = reqInt<int>(row, "token_attempts", kTrace);
    t.tokenStatus = optSmall(row, "token_status");
    t.apiHost = reqText(row, "api_host", kTrace);
    t.uploadHost = reqText(row, "upload_host", kTrace);
    t.originalBytes = optInt(row, "original_bytes", kTrace);
    t.uploadBytes = optInt(row, "upload_bytes", kTrace);
    t.imageWidth = optSmall(row, "image_width");
    t.imageHeight = optSmall(row, "image_height");
    t.imageFormat = optText(row, "image_format", kTrace);
    t.httpStatus = optSmall(row, "http_status");
    t.error = optText(row, "error", kTrace);
    const auto stagesText = optText(row, "stages", kTrace);
    const Json stages = parseJsonOrDiscarded(stagesText.value_or(QStringLiteral("{}")));
    // Text that does not parse ends up here too, as the discarded value is no object.
    // Dereferencing stagesText is valid: without a text the fallback {} is an object and this
    // branch is not entered.
    if (!stages.is_object())
        throw JsonFormatError(QStringLiteral("ImageUploadTrace.stages is not a map: %1").arg(*stagesText));
    for (auto it = stages.begin(); it != stages.end(); ++it)
        t.stages.insert(QString::fromStdString(it.key()), intValue(it.value(), "stages", kTrace));
    return t;
}

// id, createdAt, source and platform have no counterpart in Changes, so a copy carries them over
// and still describes the same upload.
ImageUploadTrace ImageUploadTrace::copyWith(const Changes &c) const
{
    ImageUploadTrace t = *this;
    take(t.apiHost, c.apiHost);
    take(t.error, c.error);
    take(t.failedStage, c.failedStage);
    take(t.fileKey, c.fileKey);
    take(t.finishedAt, c.finishedAt);
    take(t.httpStatus, c.httpStatus);
    take(t.imageFormat, c.imageFormat);
    take(t.imageHeight, c.imageHeight);
    take(t.imageWidth, c.imageWidth);
    take(t.originalBytes, c.originalBytes);
    take(t.stages, c.stages);
    take(t.status, c.status);
    take(t.tokenAttempts, c.tokenAttempts);
    take(t.tokenCacheAgeSeconds, c.tokenCacheAgeSeconds);
    take(t.tokenCacheRemainingSeconds, c.tokenCacheRemainingSeconds);
    take(t.tokenSource, c.tokenSource);
    take(t.tokenStatus, c.tokenStatus);
    take(t.uploadBytes, c.uploadBytes);
    take(t.uploadHost, c.uploadHost);
    return t;
}

// Gives none without a size, without an "upload" stage, or for a duration of zero or less, which
// also rules out a division by zero. The factor 1000 turns milliseconds into seconds: 2,000,000
// bytes in 500 ms give 4,000,000 bytes per second.
std::optional<double> ImageUploadTrace::uploadSpeedBytesPerSecond() const
{
    const auto it = stages.constFind(QStringLiteral("upload"));
    if (!uploadBytes || it == stages.constEnd() || it.value() <= 0)
        return std::nullopt;
    return double(*uploadBytes) * 1000.0 / double(it.value());
}

// Prints values as the trace holds them, with "-" for those that are unset. No masking happens
// here, so hosts and error text must be reduced before they are put into the trace.
QString ImageUploadTrace::toRedactedSummary() const
{
    const QStringList lines = {
        QStringLiteral("id=") + id,
        QStringLiteral("status=") + status,
        QStringLiteral("source=") + source,
        QStringLiteral("platform=") + platform,
        QStringLiteral("durationMs=")
            + (finishedAt ? QString::number(*finishedAt - createdAt) : QStringLiteral("-")),
        QStringLiteral("failedStage=") + orDash(failedStage),
        QStringLiteral("token=") + tokenSource + QLatin1Char('/') + QString::number(tokenAttempts),
        QStringLiteral("tokenStatus=") + numberOrDash(tokenStatus),
        QStringLiteral("apiHost=") + (apiHost.isEmpty() ? QStringLiteral("-") : apiHost),
        QStringLiteral("uploadHost=") + (uploadHost.isEmpty() ? QStringLiteral("-") : uploadHost),
        QStringLiteral("httpStatus=") + numberOrDash(httpStatus),
        QStringLiteral("error=") + orDash(error),
    };
    return lines.join(QLatin1Char('\n'));
}

bool ImageUploadTrace::operator==(const ImageUploadTrace &o) const
{
    return toDbMap() == o.toDbMap();
}
