#pragma once

#include "core/upload/file_item.h"

#include <QString>

// Puts a local file into the shared image cache under an address, so that
// showing that address needs no download.
class LocalFileCacheManager {
public:
    // Throws when the file cannot be read or the cache cannot be written.
    static void cacheImage(const QString &file, const QString &url);
};

// After an upload: the uploaded file becomes the cached large image of its key.
class ImageFileUploadSuccessInterceptor {
public:
    static void onUploadSuccess(const FileItemPtr &item);
};
