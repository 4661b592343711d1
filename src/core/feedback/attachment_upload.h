#pragma once

#include "services/fabletrove/fabletrove_models.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// Picked files prepared and uploaded to the feedback service one by one:
// images are scaled to fit 1920 pixels and re-encoded, written to a
// temporary file, checked against the size limit and uploaded.
namespace AttachmentUpload {
struct Uploaded {
    QString path; // the picked file
    Attachment attachment;
};
struct Outcome {
    std::vector<Uploaded> uploaded;
    QStringList refusals; // one message per refused file
    std::optional<QString> failure; // what ended the batch early
};
// `stopOnRefusal`: the first refused file ends the batch (the comment
// input) instead of being skipped (the submission page). Videos are refused
// like documents: this desktop has no way to prepare them for upload.
QCoro::Task<Outcome> run(
    QStringList files, qint64 maxBytes, bool stopOnRefusal, std::function<void(int taken)> onTaken);
} // namespace AttachmentUpload
