#pragma once

#include "core/upload/file_item.h"

#include <QCoro/QCoroTask>
#include <QSizeF>

#include <optional>

// Prepares a queued image for upload: measures it, marks the key of a very
// long image with "_hg", and writes a JPEG re-encoding into a new temporary
// file in the app's scratch directory. The picked file is only read.
class ImageFileProcess {
public:
    static constexpr int kLongAbsolute = 30000;
    static constexpr int kLongLower = 8000;
    static constexpr double kLongRatio = 3.0;

    // The temporary file, or none when compression gave nothing. Throws when
    // the key or path is missing, the length cannot be read, or the
    // temporary file cannot be written.
    static QCoro::Task<std::optional<QString>> preProcessFile(FileItemPtr item);
    // Decoded size (orientation applied); none when it does not decode.
    static QCoro::Task<std::optional<QSizeF>> _getImageDimensions(QString path);

    static bool isLongImage(int width, int height);
    // Lower-cased text after the last "."; "unknown" past 5 characters.
    static QString formatOf(const QString &path);
};
