// Pictures of the bill-image panel (local, uploading, uploaded and failed
// items), the image preview page and the download log.
#include "common/records/bill.h"
#include "core/image/network_image_cache.h"
#include "preview_registry.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/image/image_item_widget.h"
#include "ui/widget/image/image_load_log_widget.h"
#include "ui/widget/image/image_panel_widget.h"
#include "ui/widget/image/image_preview_page.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLinearGradient>
#include <QPainter>
#include <QStandardPaths>

namespace {
// A made-up receipt photo: a warm gradient with a paper slip on it.
QImage samplePhoto(int seed)
{
    QImage img(480, 360, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 480, 360);
    g.setColorAt(0, QColor::fromHsv((seed * 57) % 360, 120, 230));
    g.setColorAt(1, QColor::fromHsv((seed * 57 + 60) % 360, 160, 150));
    p.fillRect(img.rect(), g);
    p.setBrush(QColor(250, 250, 245));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(150, 40, 180, 280), 8, 8);
    p.setBrush(QColor(190, 190, 190));
    for (int i = 0; i < 6; ++i)
        p.drawRect(QRectF(170, 70 + i * 36, 140 - (i % 3) * 30, 10));
    return img;
}

QString sampleFile(int seed)
{
    const QString dir = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                            .filePath(QStringLiteral("dovane_kit_images"));
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(QStringLiteral("receipt_%1.png").arg(seed));
    if (!QFile::exists(path))
        samplePhoto(seed).save(path);
    return path;
}

FileItemPtr localItem(int seed, int status, double percent = 0)
{
    FileItem::Params p;
    p.path = sampleFile(seed);
    FileItemPtr item = makeFileItem(std::move(p));
    item->status = status;
    item->percent = percent;
    return item;
}

FileItemPtr uploadedItem(int seed)
{
    const QString key = QStringLiteral("kitpreview%1").arg(seed);
    FileItem::Params p;
    p.fileKey = key;
    FileItemPtr item = makeFileItem(std::move(p));
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    samplePhoto(seed).save(&buf, "PNG");
    // The picture is "downloaded" already, in both sizes.
    NetworkImageCache::instance().store(*Bill::parseSmallImage(key), png);
    NetworkImageCache::instance().store(*Bill::parseLargeImage(key), png);
    return item;
}

FileItemPtr failedItem()
{
    FileItem::Params p;
    p.fileKey = QStringLiteral("failedkey");
    FileItemPtr item = makeFileItem(std::move(p));
    item->status = FileItem::STATUS_FAILED;
    return item;
}

// Pictures decode off the UI thread: wait until they are in.
void settle(int ms = 600)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The page background, read at paint time so a theme switch follows.
class PageBg : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), themeColor(ColorRole::PageBgV2));
    }
};

QWidget *onPage(QWidget *w, QSize size)
{
    auto *page = new PageBg();
    w->setParent(page);
    w->setGeometry(QRect(QPoint(0, 0), size));
    page->setFixedSize(size);
    return page;
}

QWidget *panel(QList<FileItemPtr> images, bool save, QSize size)
{
    ImagePanelWidget::Options o;
    o.images = std::move(images);
    o.showSaveButton = save;
    auto *w = new ImagePanelWidget(o);
    return onPage(w, size);
}

QWidget *panels()
{
    QWidget *empty = panel({}, false, { 300, 140 });
    QWidget *mixed = panel({ uploadedItem(1), localItem(2, FileItem::STATUS_UPLOADING, 0.42),
                               localItem(3, FileItem::STATUS_UPLOADING), failedItem() },
        true, { 300, 300 });
    QWidget *full = panel({ uploadedItem(4), uploadedItem(5), uploadedItem(6), uploadedItem(7),
                              uploadedItem(8), uploadedItem(9) },
        false, { 300, 240 });
    settle();
    return previewBoard({
        { "empty: add cell only", empty },
        { "uploaded, uploading 42%, starting, failed", mixed },
        { "six images: no add cell", full },
    });
}

QWidget *previewPage()
{
    auto *page = new ImagePreviewPage(
        { uploadedItem(11), localItem(12, FileItem::STATUS_NONE), uploadedItem(13) }, 0);
    page->setFixedSize(420, 560);
    settle();
    return page;
}

QWidget *loadLog()
{
    auto log = std::make_shared<ImageLoadLog>(QStringLiteral("https://img.example/k!webplarge"));
    log->addProgress(std::nullopt, 2048);
    log->addProgress(81920, 40960);
    log->addProgress(81920, 81920);
    auto *withLog = new ImageLoadLogWidget(log, [] {});
    withLog->setFixedSize(320, withLog->sizeHint().height());
    auto *local = new ImageLoadLogWidget(nullptr, [] {});
    local->setFixedSize(320, local->sizeHint().height());
    return previewBoard({ { "download log", withLog }, { "local file: no log", local } }, 1);
}

PreviewRegistrar reg({
    { "images_panel", panels, {} },
    { "images_preview_page", previewPage, {} },
    { "images_load_log", loadLog, {} },
});
} // namespace
