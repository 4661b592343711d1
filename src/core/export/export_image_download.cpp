/*
 * Turns the image addresses of bills into picture files on disk, with the size and scale a
 * workbook writer needs. downloadAll starts a few coroutine workers; for an address, downloadOne
 * asks the run's store, then the export cache, then the network, and records a success in the
 * store. File reading, decoding and writing run in the thread pool through the
 * export_image_staging functions, while the store, the reply list and the shared counters are used
 * from the event loop without a lock. A failed fetch leaves a picture out, whereas a cache or
 * staging error is thrown to the caller.
 */
#include "core/export/export_image_download.h"

#include "common/time/clock.h"
#include "core/config/app_paths.h"
#include "core/functions.h"
#include "core/image/image_format.h"
#include "core/network/server_trust.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <stdexcept>

ExportImageStore::ExportImageStore()
    : _dir(QDir(AppPaths::tempDir()).filePath(QStringLiteral("dovane_export_XXXXXX")))
{
}

QString ExportImageStore::nextFile(const QString &extension)
{
    return QDir(_dir.path()).filePath(QStringLiteral("image_%1.%2").arg(++_next).arg(extension));
}

std::optional<DownloadedBillImage> ExportImageStore::find(const QString &url) const
{
    const auto it = _images.constFind(url);
    if (it == _images.cend())
        return std::nullopt;
    return *it;
}

namespace export_image_staging {

// Returns fewer than n bytes for a shorter file and none when it cannot be opened; headerDpi then
// finds no header and falls back to 96.
QByteArray head(const QString &path, qint64 n)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(n);
}

// The caller must have checked that at + 3 lies inside b. The casts to quint8 keep bytes from 0x80
// up from being sign-extended where char is signed.
quint32 be32(const QByteArray &b, qsizetype at)
{
    return (quint32(quint8(b[at])) << 24) | (quint32(quint8(b[at + 1])) << 16)
        | (quint32(quint8(b[at + 2])) << 8) | quint32(quint8(b[at + 3]));
}

quint16 be16(const QByteArray &b, qsizetype at)
{
    return quint16((quint8(b[at]) << 8) | quint8(b[at + 1]));
}

// The resolution the workbook writer reads from a PNG or JPEG header, which
// it divides the picture's size by; 96 when the file names none.
QPair<double, double> headerDpi(const QString &path, ExportImageKind kind)
{
    // Zero stands for "not named" and becomes 96 at the end, separately for each axis.
    double x = 0, y = 0;
    const QByteArray b = head(path, 64 * 1024);
    if (kind == ExportImageKind::Png) {
        // The chunks start after the 8-byte PNG signature.
        qsizetype at = 8;
        while (at + 8 <= b.size()) {
            const quint32 length = be32(b, at);
            const QByteArray type = b.mid(at + 4, 4);
            if (type == "pHYs" && at + 17 <= b.size()) {
                // Unit 1 means pixels per metre, and 0.0254 metres make an inch: 3780 becomes
                // about 96.01 dpi. With another unit the numbers give only the pixel's shape, so
                // 96 stays.
                if (quint8(b[at + 16]) == 1) {
                    x = be32(b, at + 8) * 0.0254;
                    y = be32(b, at + 12) * 0.0254;
                }
                break;
            }
            // pHYs has to come before the image data, so there is nothing left to look for.
            if (type == "IDAT" || type == "IEND")
                break;
            // The length field covers the data alone; the 12 bytes more are the length, the type
            // and the checksum.
            at += 12 + qsizetype(length);
        }
    } else if (kind == ExportImageKind::Jpeg) {
        // Skips the two-byte start marker; the segments follow it.
        qsizetype at = 2;
        while (at + 4 <= b.size() && quint8(b[at]) == 0xFF) {
            const quint8 marker = quint8(b[at + 1]);
            const quint16 length = be16(b, at + 2);
            if (marker == 0xE0 && at + 16 <= b.size() && b.mid(at + 4, 4) == "JFIF") {
                const quint8 units = quint8(b[at + 11]);
                const double dx = be16(b, at + 12), dy = be16(b, at + 14);
                if (units == 1) {
                    x = dx;
                    y = dy;
                } else if (units == 2) {
                    // Unit 2 is dots per centimetre: 100 becomes 254 dpi.
                    x = dx * 2.54;
                    y = dy * 2.54;
                }
                break;
            }
            if (marker == 0xDA)
                break;
            // A JPEG segment length includes its own two bytes but not the two of the marker.
            at += 2 + length;
        }
    }
    return { x > 0 ? x : 96.0, y > 0 ? y : 96.0 };
}

QString extensionOf(ExportImageKind kind)
{
    switch (kind) {
    case ExportImageKind::Png:
    case ExportImageKind::Webp: // staged as PNG
        return QStringLiteral("png");
    case ExportImageKind::Gif:
        return QStringLiteral("gif");
    case ExportImageKind::Jpeg:
        break;
    }
    return QStringLiteral("jpg");
}

// Finishes a staged file: its size in the sheet and the writer's scale.
DownloadedBillImage describe(const QString &url, const QString &staged, ExportImageKind kind)
{
    DownloadedBillImage image;
    image.url = url;
    image.filePath = staged;
    image.kind = kind;
    // The size is asked of the reader rather than of a decoded picture. The staged names end in
    // .img, so the format has to come from the content.
    QImageReader reader(staged);
    ImageFormat::useFormatOfContent(reader);
    const QSize size = reader.size();
    image.displaySize = BillImageDownloadHelper::calcDisplaySize(size);
    // An unreadable size keeps both scales at 1, with the 240 x 240 box from calcDisplaySize.
    if (size.width() > 0 && size.height() > 0) {
        const auto [dpiX, dpiY]
            = headerDpi(staged, kind == ExportImageKind::Webp ? ExportImageKind::Png : kind);
        // The writer takes a picture as pixels * 96 / dpi wide, and the scale brings that to the
        // display width. 1200 pixels at 192 dpi count as 600, so a display width of 240 needs 0.4;
        // at 96 dpi it would be 0.2.
        image.scaleX = image.displaySize.width() / (size.width() * 96.0 / dpiX);
        image.scaleY = image.displaySize.height() / (size.height() * 96.0 / dpiY);
    }
    return image;
}

// QSaveFile puts the bytes under the final name only on commit, so a failed write leaves no
// half-written file for a later export to read from the cache.
void writeWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw std::runtime_error(("cannot write " + path + ": " + out.errorString()).toStdString());
}

// Stages fetched bytes: WebP becomes PNG (the workbook takes no WebP), the
// rest is written as it came. None when a WebP cannot be decoded.
std::optional<DownloadedBillImage> stageBytes(QString url, QByteArray bytes, QString staged)
{
    const ExportImageKind kind = BillImageDownloadHelper::detectImageType(bytes, url);
    if (kind == ExportImageKind::Webp) {
        const QImage decoded = ImageFormat::decode(bytes);
        // The format is named because the .img suffix would not tell save() which one to write.
        if (decoded.isNull() || !decoded.save(staged, "PNG"))
            return std::nullopt;
    } else {
        writeWhole(staged, bytes);
    }
    return describe(url, staged, kind);
}

struct CacheRead {
    std::optional<DownloadedBillImage> image;
};

// The export cache's copy of an address, staged; none when the file is
// missing, empty or older than 15 days (a stale file is deleted).
std::optional<DownloadedBillImage> stageFromCache(
    QString url, QString cacheFile, QString staged, qint64 nowMs)
{
    const QFileInfo info(cacheFile);
    if (!info.exists())
        return std::nullopt;
    // The age is tested before the size, so a stale empty file is deleted as well. A fresh empty
    // one stays until stageFetched overwrites it.
    if (nowMs - info.lastModified().toMSecsSinceEpoch() > BillImageDownloadHelper::kCacheMaxAgeMs) {
        if (!QFile::remove(cacheFile))
            throw std::runtime_error(("cannot delete " + cacheFile).toStdString());
        return std::nullopt;
    }
    if (info.size() == 0)
        return std::nullopt;
    QFile in(cacheFile);
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read " + cacheFile + ": " + in.errorString()).toStdString());
    return stageBytes(url, in.readAll(), staged);
}

std::optional<DownloadedBillImage> stageFetched(
    QString url, QByteArray bytes, QString cacheFile, QString staged)
{
    QDir().mkpath(QFileInfo(cacheFile).path());
    // The cache gets the bytes as fetched, before any WebP conversion, so a later cache hit goes
    // through stageBytes in the same way.
    writeWhole(cacheFile, bytes);
    return stageBytes(url, std::move(bytes), staged);
}

} // namespace export_image_staging

BillImageDownloadHelper::BillImageDownloadHelper()
    : _http(std::make_unique<QNetworkAccessManager>())
    , _aborted(std::make_shared<std::atomic_bool>(false))
{
    _http->setTransferTimeout(kTimeoutMs);
    // Bill images may come from the own server, with its pinned certificate.
    ServerTrust::guard(_http.get());
}

BillImageDownloadHelper::~BillImageDownloadHelper()
{
    abortAll();
}

void BillImageDownloadHelper::abortAll()
{
    *_aborted = true;
    // abort() can finish a reply at once, and the fetch() this wakes removes it from _open.
    // Looping over a copy keeps the iteration valid.
    const auto open = _open;
    for (const QPointer<QNetworkReply> &reply : open)
        if (reply)
            reply->abort();
}

// Counts slots, not distinct addresses: a key listed twice counts as 2.
int BillImageDownloadHelper::countDownloadableUrls(const std::optional<QStringList> &images)
{
    if (!images)
        return 0;
    int n = 0;
    for (const QString &key : *images) {
        const auto url = Bill::getImageUrl(key, BillImageSize::large);
        if (url && !url->isEmpty())
            ++n;
    }
    return n;
}

QString BillImageDownloadHelper::exportCacheDirectory()
{
    const QString dir = QDir(AppPaths::tempDir()).filePath(QStringLiteral("export_images"));
    QDir().mkpath(dir);
    return dir;
}

QString BillImageDownloadHelper::exportCacheFileName(const QString &url)
{
    return QStringLiteral("dvtmp_export_") + md5_encode(url) + QStringLiteral(".cache");
}

ExportImageKind BillImageDownloadHelper::detectImageType(const QByteArray &bytes, const QString &url)
{
    const QByteArray format = ImageFormat::ofContent(bytes);
    if (format == "webp")
        return ExportImageKind::Webp;
    if (format == "jpeg")
        return ExportImageKind::Jpeg;
    if (format == "png")
        return ExportImageKind::Png;
    if (format == "gif")
        return ExportImageKind::Gif;
    // The address decides only when the content is not recognised. It is searched, not just its
    // end, so "a.PNG?w=100" still gives Png.
    const QString lower = url.toLower();
    if (lower.contains(QLatin1String(".webp")))
        return ExportImageKind::Webp;
    if (lower.contains(QLatin1String(".png")))
        return ExportImageKind::Png;
    return ExportImageKind::Jpeg;
}

QSize BillImageDownloadHelper::calcDisplaySize(const QSize &imageSize)
{
    const int w = imageSize.width(), h = imageSize.height();
    if (w <= 0 || h <= 0)
        return { kDisplaySide, kDisplaySide };
    // The smaller ratio keeps the whole picture in the box: 1200 x 800 gives 0.2 and 240 x 160.
    // Small pictures are enlarged, 100 x 50 to 240 x 120. For 5000 x 10 the height rounds to 0 and
    // is raised to 1.
    const double scale = std::min(double(kDisplaySide) / w, double(kDisplaySide) / h);
    return { std::max(1, int(std::round(w * scale))), std::max(1, int(std::round(h * scale))) };
}

QCoro::Task<std::optional<QByteArray>> BillImageDownloadHelper::fetch(QString url)
{
    if (*_aborted)
        co_return std::nullopt;
    QNetworkRequest request { QUrl(url) };
    request.setTransferTimeout(kTimeoutMs);
    QNetworkReply *reply = _http->get(request);
    // Listed before the wait, so that abortAll can reach the reply while it is under way.
    _open << reply;
    co_await reply;
    _open.removeAll(reply);
    // Deletion waits for the event loop, so the status and the body can still be read below, as
    // nothing suspends in between.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299)
        co_return std::nullopt;
    QByteArray body = reply->readAll();
    // An empty body counts as a failure, which keeps empty files out of the cache.
    if (body.isEmpty())
        co_return std::nullopt;
    co_return body;
}

QCoro::Task<std::optional<DownloadedBillImage>> BillImageDownloadHelper::downloadOne(
    QString url, std::shared_ptr<ExportImageStore> store)
{
    using namespace export_image_staging;
    if (auto known = store->find(url))
        co_return known;
    const QString cacheFile = QDir(exportCacheDirectory()).filePath(exportCacheFileName(url));
    // The futures are named: GCC 12 destroys temporaries of an awaited
    // expression twice.
    QFuture<std::optional<DownloadedBillImage>> staging = QtConcurrent::run(
        stageFromCache, url, cacheFile, store->nextFile(QStringLiteral("img")), Clock::instance().nowMs());
    std::optional<DownloadedBillImage> image = co_await staging;
    // Reached on a cache miss and also when a cached WebP could not be decoded; the fetch then
    // replaces that cache file.
    if (!image) {
        std::optional<QByteArray> bytes = co_await fetch(url);
        if (!bytes)
            co_return std::nullopt;
        // The staged name is chosen here, on the loop, so two fetches never share one.
        QFuture<std::optional<DownloadedBillImage>> storing = QtConcurrent::run(
            stageFetched, url, std::move(*bytes), cacheFile, store->nextFile(QStringLiteral("img")));
        image = co_await storing;
    }
    // Failures are not recorded, so the same address in a later bill is tried again.
    if (image)
        store->insert(*image);
    co_return image;
}

QCoro::Task<QList<DownloadedBillImage>> BillImageDownloadHelper::downloadAll(
    std::optional<QStringList> images, Progress progress, std::shared_ptr<ExportImageStore> store)
{
    QList<DownloadedBillImage> out;
    if (!images || images->isEmpty())
        co_return out;
    QStringList urls;
    for (const QString &key : *images)
        if (const auto url = Bill::parseLargeImage(key); url && !url->isEmpty())
            urls << *url;
    const int n = int(urls.size());
    if (n == 0)
        co_return out;

    // A repeated address is fetched once; each of its slots is reported.
    QStringList distinct;
    for (const QString &u : urls)
        if (!distinct.contains(u))
            distinct << u;
    // Shared by the workers, which take turns on one thread; no worker suspends between reading a
    // counter and changing it.
    struct Shared {
        QHash<QString, std::optional<DownloadedBillImage>> results;
        int next = 0;
        int finished = 0;
        std::exception_ptr error;
    };
    auto shared = std::make_shared<Shared>();
    // The coroutines reach their captures through this lambda object, so it must live until the
    // last worker has ended.
    auto worker = [this, shared, distinct, urls, n, progress, store]() -> QCoro::Task<> {
        while (true) {
            const int index = shared->next++;
            if (index >= distinct.size())
                co_return;
            const QString url = distinct[index];
            std::optional<DownloadedBillImage> image;
            try {
                image = co_await downloadOne(url, store);
            } catch (...) {
                // The first error is kept and ends this worker; the others go on with the
                // remaining addresses.
                if (!shared->error)
                    shared->error = std::current_exception();
                co_return;
            }
            shared->results.insert(url, image);
            // Progress counts slots: for A, B, A the end of A alone reports 1 of 3 and 2 of 3.
            for (const QString &u : urls) {
                if (u != url)
                    continue;
                ++shared->finished;
                if (progress)
                    progress(shared->finished, n);
            }
        }
    };
    const int workers = std::min<int>(kWorkers, int(distinct.size()));
    std::vector<QCoro::Task<>> running;
    // A QCoro task starts running when it is called, so the workers overlap although they are
    // awaited one after another below.
    for (int i = 0; i < workers; ++i)
        running.push_back(worker());
    for (QCoro::Task<> &t : running)
        co_await t;
    // Thrown only now because the workers still use this object and the lambda until they end.
    if (shared->error)
        std::rethrow_exception(shared->error);
    // Walks the slots, not the finishing order: A, B, A with B failed gives A twice.
    for (const QString &u : urls)
        if (const auto &image = shared->results.value(u))
            out << *image;
    co_return out;
}

int ExportConstants::countBillImages(const QList<Bill> &bills)
{
    int n = 0;
    for (const Bill &b : bills)
        n += BillImageDownloadHelper::countDownloadableUrls(b.images);
    return n;
}
