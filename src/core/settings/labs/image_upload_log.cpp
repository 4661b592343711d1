/*
 * Turns upload traces into text for the log pages and passes listing and clearing on to the trace
 * table. A page takes a filter from the fixed choices, awaits the matching traces, then formats
 * each one as a short line or as label and value rows. The formatters keep no state: they read a
 * trace and put "-" where a value is missing.
 */
#include "core/settings/labs/image_upload_log.h"

#include "core/presenter/presenter.h"
#include "database/image_upload_trace_dao.h"
#include "generated/l10n/s.h"

#include <QDateTime>

namespace ImageUploadLog {
namespace {
QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}
// A stored zero is a value and reads "0"; "-" stands for an absent one.
template<typename T> QString numberOrDash(const std::optional<T> &v)
{
    return v ? QString::number(*v) : QStringLiteral("-");
}
// Absent and present but empty both end as "-", so a row never shows a blank value.
QString textOrDash(const std::optional<QString> &v)
{
    return v ? orDash(*v) : QStringLiteral("-");
}
// One decimal with a point, whatever the language.
QString oneDecimal(double v)
{
    return QString::number(v, 'f', 1);
}
} // namespace

QList<std::optional<QString>> filterValues()
{
    return { std::nullopt, QStringLiteral("success"), QStringLiteral("failed"), QStringLiteral("queued") };
}

QString filterText(const std::optional<QString> &filter)
{
    // No filter is a choice of its own, "all", and must be handled before the optional is read.
    if (!filter)
        return S::image_upload_status_all();
    return statusText(*filter);
}

QCoro::Task<Result<std::vector<ImageUploadTrace>>> list(std::optional<QString> status)
{
    // The dao is a local of the coroutine, so it stays alive until the awaited query has finished.
    ImageUploadTraceDao dao;
    auto read = tableResult(dao.list(std::move(status)));
    co_return co_await std::move(read);
}

QCoro::Task<Done> clear()
{
    ImageUploadTraceDao dao;
    auto write = tableResult(dao.clear());
    co_return co_await std::move(write);
}

QString statusText(const QString &status)
{
    if (status == QLatin1String("success"))
        return S::image_upload_status_success();
    if (status == QLatin1String("failed"))
        return S::image_upload_status_failed();
    // "queued" has no test of its own: it lands here with every other unknown status.
    return S::image_upload_status_pending();
}

QString timeText(qint64 millis)
{
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(millis).toLocalTime();
    const QDate d = t.date();
    const QTime h = t.time();
    // Pads to two digits, so 7 becomes "07" and 12 stays "12".
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return QString::number(d.year()) + u'-' + two(d.month()) + u'-' + two(d.day()) + u' ' + two(h.hour())
        + u':' + two(h.minute());
}

QString durationText(const ImageUploadTrace &trace)
{
    // Created at 1000 and finished at 3500 gives "2500"; the callers add the unit.
    return trace.finishedAt ? QString::number(*trace.finishedAt - trace.createdAt) : QStringLiteral("-");
}

QString subtitle(const ImageUploadTrace &trace)
{
    return timeText(trace.createdAt) + QStringLiteral("  ") + S::image_upload_total_duration()
        + QStringLiteral(": ") + durationText(trace) + QStringLiteral(" ms");
}

QString compressionText(const ImageUploadTrace &trace)
{
    // An original size of zero is caught here because it is the divisor below.
    if (!trace.originalBytes || *trace.originalBytes == 0 || !trace.uploadBytes)
        return QStringLiteral("-");
    // The share that was left, not the share saved: 250000 of 1000000 bytes gives "25.0%". The
    // casts keep the division from being cut to a whole number.
    return oneDecimal(double(*trace.uploadBytes) / double(*trace.originalBytes) * 100.0) + u'%';
}

QString speedText(const ImageUploadTrace &trace)
{
    const std::optional<double> speed = trace.uploadSpeedBytesPerSecond();
    if (!speed)
        return QStringLiteral("-");
    // A KB is 1024 bytes here, so 1536 bytes per second reads "1.5 KB/s".
    return oneDecimal(*speed / 1024.0) + QStringLiteral(" KB/s");
}

QList<QPair<QString, QString>> detailRows(const ImageUploadTrace &t)
{
    // The fixed rows come first, in display order. Values that share a row are dashed one by one:
    // a cache age of 12 with no remaining time reads "12 / - s".
    QList<QPair<QString, QString>> rows {
        { S::image_upload_status(), statusText(t.status) },
        { S::image_upload_source(), orDash(t.source) },
        { QStringLiteral("Platform"), orDash(t.platform) },
        { S::image_upload_total_duration(), durationText(t) + QStringLiteral(" ms") },
        { S::image_upload_compression_ratio(), compressionText(t) },
        { S::image_upload_speed(), speedText(t) },
        { S::image_upload_failed_stage(), textOrDash(t.failedStage) },
        { S::image_upload_token_source(), orDash(t.tokenSource) },
        { S::image_upload_token_cache(),
            numberOrDash(t.tokenCacheAgeSeconds) + QStringLiteral(" / ")
                + numberOrDash(t.tokenCacheRemainingSeconds) + QStringLiteral(" s") },
        { S::image_upload_attempts(), QString::number(t.tokenAttempts) },
        { S::image_upload_token_source() + QStringLiteral(" status"), numberOrDash(t.tokenStatus) },
        { S::image_upload_api_host(), orDash(t.apiHost) },
        { S::image_upload_host(), orDash(t.uploadHost) },
        { QStringLiteral("Image"),
            numberOrDash(t.imageWidth) + QStringLiteral("×") + numberOrDash(t.imageHeight) + u' '
                + textOrDash(t.imageFormat) },
        { S::image_upload_http_status(), numberOrDash(t.httpStatus) },
        { S::image_upload_error(), textOrDash(t.error) },
    };
    // One more row for each recorded stage, in the container's own order; a trace without stages
    // ends with the fixed rows.
    for (auto it = t.stages.constBegin(); it != t.stages.constEnd(); ++it)
        rows.append(
            { QStringLiteral("stage.") + it.key(), QString::number(it.value()) + QStringLiteral(" ms") });
    return rows;
}

} // namespace ImageUploadLog
