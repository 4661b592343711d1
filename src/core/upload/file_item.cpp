/*
 * Tells where an attachment can be shown from and prints its state for the logs. A local path
 * hides a bare key, so a queued picture is shown from disk until the queue clears the path; a full
 * address counts as remote even beside a local path.
 */
#include "core/upload/file_item.h"

#include "common/json/json.h"
#include "core/network/api/common_api.h"

FileItem::FileItem(Params p)
    : originalPath(p.path)
    , path(std::move(p.path))
    , fileKey(std::move(p.fileKey))
    , uploadSource(std::move(p.uploadSource))
    , finalUrl(std::move(p.finalUrl))
{
}

bool FileItem::isLocalFile() const
{
    return path.has_value() && !path->isEmpty();
}

bool FileItem::isUrl() const
{
    // A failed item never counts as remote, even when it has a key or an address.
    if (status == STATUS_FAILED)
        return false;
    if (finalUrl && !finalUrl->isEmpty())
        return true;
    return fileKey && !fileKey->isEmpty() && !isLocalFile();
}

QString FileItem::toString() const
{
    return QStringLiteral("file-item-info:type=%1; status=%2; percent=%3; fileKey=%4")
        .arg(type)
        .arg(status)
        .arg(doubleToText(percent), fileKey.value_or(QStringLiteral("null")));
}

int uploadFileTypeCode(UploadFileType type)
{
    return CommonAPI::uploadKindNumber(type);
}
