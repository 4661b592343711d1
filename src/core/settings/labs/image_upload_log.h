#pragma once

#include "bean/image_upload_trace.h"
#include "core/presenter/result.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>
#include <vector>

// The diagnostics of bill-image uploads as the log pages show them.
namespace ImageUploadLog {
// The filter choices in menu order: none (all), "success", "failed", "queued".
QList<std::optional<QString>> filterValues();
QString filterText(const std::optional<QString> &filter);

// Newest first, pruned first; a missing database gives an empty list.
QCoro::Task<Result<std::vector<ImageUploadTrace>>> list(std::optional<QString> status);
QCoro::Task<Done> clear();

// "Success", "Failed", or "In progress" for any other status.
QString statusText(const QString &status);
// Local "yyyy-MM-dd HH:mm" with the year unpadded.
QString timeText(qint64 millis);
// finishedAt minus createdAt in ms, "-" while unfinished.
QString durationText(const ImageUploadTrace &trace);
// The list row's second line: time, two blanks, the total duration.
QString subtitle(const ImageUploadTrace &trace);
QString compressionText(const ImageUploadTrace &trace);
QString speedText(const ImageUploadTrace &trace);

// The detail page's rows, label and value ("-" for an empty value).
QList<QPair<QString, QString>> detailRows(const ImageUploadTrace &trace);
} // namespace ImageUploadLog
