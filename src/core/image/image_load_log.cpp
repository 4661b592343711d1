/*
 * Records the steps of one image download and the moment it completed, and formats a step as text.
 */
#include "core/image/image_load_log.h"

#include "common/deploy/deploy_settings.h"
#include "common/money/decimal.h"
#include "common/time/clock.h"

QString ImageLoadProgress::toString() const
{
    return QStringLiteral("percent=") + toFixedText(fraction * 100, 2) + QStringLiteral("%; download: ")
        + QString::number(downloaded) + QStringLiteral("; total: ")
        + (total ? QString::number(*total) : QStringLiteral("--"));
}

ImageLoadLog::ImageLoadLog(QString url_)
    : url(std::move(url_))
    , host(DeploySettings::value(QStringLiteral("bill_image_host")))
    , startTime(nowMs())
{
}

void ImageLoadLog::addProgress(std::optional<qint64> total, qint64 downloaded)
{
    // Steps after completion are dropped, so `endTime` keeps the first finish.
    if (done)
        return;
    // An unknown or zero total counts as 0, so such a step cannot finish the log; 50 of 200 gives
    // 0.25.
    const double fraction = (!total || *total < 1) ? 0.0 : double(downloaded) / double(*total);
    if (fraction >= 1) {
        done = true;
        endTime = nowMs();
    }
    if (!progress)
        progress.emplace();
    progress->append({ total, downloaded, fraction });
}
