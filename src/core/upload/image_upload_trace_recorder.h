#pragma once

#include "bean/image_upload_trace.h"
#include "core/upload/file_item.h"

#include <QCoro/QCoroTask>

#include <optional>

// Keeps the diagnostic trace of each queued image: stage durations, token
// facts, sizes and the outcome. Written when the item is queued and again
// when it ends; keys are hashed, hosts masked, errors redacted. Calls for an
// item without a running trace do nothing. UI thread only.
class ImageUploadTraceRecorder {
public:
    static ImageUploadTrace start(const FileItemPtr &item);
    static void beginStage(const FileItemPtr &item, const QString &stage);
    static void endStage(const FileItemPtr &item, const QString &stage);
    static std::optional<ImageUploadTrace> get(const FileItemPtr &item);
    // Only the given values change; a given fileKey is stored hashed and a
    // given error redacted.
    static void update(const FileItemPtr &item, ImageUploadTrace::Changes changes);
    static QCoro::Task<> finish(
        FileItemPtr item, std::optional<QString> error, std::optional<QString> failedStage, bool success);

    // Addresses become "[url]", absolute paths "[path]", at most 300 characters.
    static std::optional<QString> _redactError(const std::optional<QString> &text);

    static void clearForTest();
};

// The first 16 hex digits of the key's SHA-256; none for an empty key.
std::optional<QString> hashUploadFileKey(const std::optional<QString> &key);
