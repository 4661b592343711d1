/*
 * Builds the upload items of the image widget tests through makeFileItem, setting only the Params
 * fields that each kind needs.
 */
#pragma once

#include "core/upload/file_item.h"

// The three kinds of item callers make, and one with any status.
inline FileItemPtr localItem(const QString &path, const QString &source = QStringLiteral("bill_image"))
{
    FileItem::Params p;
    p.path = path;
    p.uploadSource = source;
    return makeFileItem(std::move(p));
}
inline FileItemPtr keyItem(const QString &key)
{
    FileItem::Params p;
    p.fileKey = key;
    return makeFileItem(std::move(p));
}
inline FileItemPtr urlItem(const QString &url, const QString &key = {})
{
    FileItem::Params p;
    p.finalUrl = url;
    if (!key.isEmpty())
        p.fileKey = key;
    return makeFileItem(std::move(p));
}
inline FileItemPtr withStatus(FileItemPtr item, int status)
{
    // Written through the pointer, so other holders of the same item see the new status too.
    item->status = status;
    return item;
}
