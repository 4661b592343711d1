#pragma once

#include "common/records/bill.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

enum class ExportImageKind { Jpeg, Png, Gif, Webp };

// One bill image fetched for an export. Its bytes stay on disk: the run's
// staged copy (a picture the workbook can take, WebP turned into PNG) under
// a name the run chose, never one made from the address.
struct DownloadedBillImage {
    QString url;
    QString filePath;
    ExportImageKind kind = ExportImageKind::Jpeg; // as fetched
    QSize displaySize { 240, 240 }; // pixels in the sheet
    double scaleX = 1; // what the workbook writer applies to the staged file
    double scaleY = 1;
};

// What one export run keeps of its images: the staged files in a private
// temporary folder (removed with the store) and the address table that
// answers a repeated address without fetching it again.
class ExportImageStore {
public:
    ExportImageStore();
    bool isValid() const { return _dir.isValid(); }
    QString folder() const { return _dir.path(); }
    // A fresh file name in the folder for the next staged image.
    QString nextFile(const QString &extension);
    std::optional<DownloadedBillImage> find(const QString &url) const;
    void insert(const DownloadedBillImage &image) { _images.insert(image.url, image); }
    qsizetype size() const { return _images.size(); }

private:
    QTemporaryDir _dir;
    QHash<QString, DownloadedBillImage> _images;
    int _next = 0;
};

// Fetches bill images for the workbook: large addresses, four at a time,
// kept in the export cache ("export_images" in the temporary folder) for
// 15 days, the kind told from the first bytes.
class BillImageDownloadHelper {
public:
    static constexpr int kWorkers = 4;
    static constexpr int kTimeoutMs = 10000;
    static constexpr qint64 kCacheMaxAgeMs = 15LL * 24 * 3600 * 1000;
    static constexpr int kDisplaySide = 240;

    BillImageDownloadHelper();
    ~BillImageDownloadHelper();
    BillImageDownloadHelper(const BillImageDownloadHelper &) = delete;
    BillImageDownloadHelper &operator=(const BillImageDownloadHelper &) = delete;

    using Progress = std::function<void(int done, int total)>;
    // The images of one bill that could be fetched, in the order of their
    // addresses; `progress` after each address. Cache and staging errors
    // fail the call once every worker has ended.
    QCoro::Task<QList<DownloadedBillImage>> downloadAll(
        std::optional<QStringList> images, Progress progress, std::shared_ptr<ExportImageStore> store);
    // Aborts the fetches under way; they end as failed images.
    void abortAll();

    static int countDownloadableUrls(const std::optional<QStringList> &images);
    static QString exportCacheDirectory();
    static QString exportCacheFileName(const QString &url);
    static ExportImageKind detectImageType(const QByteArray &bytes, const QString &url);
    // The picture's size in the sheet: the longer side 240, from the header.
    static QSize calcDisplaySize(const QSize &imageSize);

private:
    QCoro::Task<std::optional<DownloadedBillImage>> downloadOne(
        QString url, std::shared_ptr<ExportImageStore> store);
    QCoro::Task<std::optional<QByteArray>> fetch(QString url);

    std::unique_ptr<QNetworkAccessManager> _http;
    QList<QPointer<QNetworkReply>> _open;
    std::shared_ptr<std::atomic_bool> _aborted;
};

// Counts over a whole export.
class ExportConstants {
public:
    static constexpr int kManyImages = 10;
    static constexpr int kSlowImages = 80;
    static int countBillImages(const QList<Bill> &bills);
    static bool shouldConfirmImageExport(int imageCount) { return imageCount > kManyImages; }
};
