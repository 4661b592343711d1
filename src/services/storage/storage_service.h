#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <stdexcept>

// A file name extension that is not a plain run of letters and digits.
class InvalidExtensionError : public std::invalid_argument {
public:
    InvalidExtensionError(QString value)
        : std::invalid_argument("extension: 必须是简单文件扩展名: " + value.toStdString())
        , value(std::move(value))
    {
    }
    QString value;
};

// Owns the app's scratch files: hands out new temporary files and removes
// stale ones (the export image cache at every start, the rest at most once
// every 7 days).
class StorageService {
public:
    // A new empty file "dovane_tmp_<microseconds>.<ext>" in the temporary
    // directory, created exclusively. Throws InvalidExtensionError.
    static QString createTempFile(const QString &extension = QStringLiteral("jpg"));

    // Started 10 seconds after start, not awaited.
    static QCoro::Task<> performStartupCleanup();
    // Returns false when the clean-up stopped on an error.
    static QCoro::Task<bool> cleanAllCachedFiles(bool removeNetworkImageCache);
    static QCoro::Task<> cleanExportImageCache();

    static QString exportImageCacheDir();

    static constexpr qint64 kFullCleanupIntervalMs = 604800000;
    static constexpr qint64 kExportCacheMaxAgeSeconds = 1296000;
};
