/*
 * Keeps the step lists of uploads in one process-wide map from object key to shared log. As the
 * logs are shared pointers, code that fetched one before moveLog can go on adding steps to it
 * afterwards.
 */
#include "core/upload/file_upload_log.h"

#include "common/time/clock.h"

namespace {
QHash<QString, FileUploadLogPtr> &logs()
{
    static QHash<QString, FileUploadLogPtr> map;
    return map;
}
} // namespace

void FileUploadLog::addStep(const std::optional<QString> &text)
{
    if (!text)
        return;
    steps.append({ nowMs(), *text });
}

FileUploadLogPtr FileUploadLogManager::getLog(const std::optional<QString> &fileKey)
{
    if (!fileKey)
        return nullptr;
    // An unknown key gives null too, so callers test the pointer first.
    return logs().value(*fileKey);
}

bool FileUploadLogManager::updateLog(const QString &fileKey, FileUploadLogPtr log)
{
    logs().insert(fileKey, std::move(log));
    return true;
}

void FileUploadLogManager::removeLog(const std::optional<QString> &fileKey)
{
    if (fileKey)
        logs().remove(*fileKey);
}

void FileUploadLogManager::moveLog(const std::optional<QString> &oldKey, const std::optional<QString> &newKey)
{
    if (!oldKey || !newKey || *oldKey == *newKey)
        return;
    // take() gives null for an unknown key, and the check below then keeps an empty entry out of
    // the map.
    FileUploadLogPtr log = logs().take(*oldKey);
    if (log)
        logs().insert(*newKey, std::move(log));
}

void FileUploadLogManager::clearForTest()
{
    logs().clear();
}
