#include "core/image/network_image_cache.h"
#include "support/await.h"
#include "ui/base/icon_pixmap_cache.h"

#include <QBuffer>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Paints each row from the cache, as the book tiles and rows do.
class PictureDelegate : public QStyledItemDelegate {
public:
    explicit PictureDelegate(QString url)
        : _url(std::move(url))
    {
    }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        const QImage picture = IconPixmapCache::instance().icon(_url, option.rect.size());
        if (picture.isNull()) {
            ++placeholders;
        } else {
            p->drawImage(option.rect.topLeft(), picture);
            ++pictures;
        }
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return { 200, 60 }; }
    mutable int placeholders = 0;
    mutable int pictures = 0;

private:
    QString _url;
};

// A picture downloaded after the first paint shows in the list that asked
// for it without anything else drawing that list again: the list's viewport
// is an opaque child, which its window's own update does not reach.
TEST(IconPixmapCacheTest, APictureArrivingLaterIsDrawnInTheListThatAskedForIt)
{
    const QString url = QStringLiteral("http://127.0.0.1:9/arrives-later.png");
    auto &net = NetworkImageCache::instance();
    net.evict(url);
    net.removeFile(url);
    IconPixmapCache::instance().clear();

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *list = new QListWidget(&window);
    layout->addWidget(list);
    PictureDelegate delegate(url);
    list->setItemDelegate(&delegate);
    list->addItem(QStringLiteral("row"));
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(pumpUntil([&] { return delegate.placeholders > 0; }, 5000));

    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    net.store(url, png);
    EXPECT_TRUE(pumpUntil([&] { return delegate.pictures > 0; }, 5000)) << "the list was not drawn again";

    list->setItemDelegate(nullptr);
    net.evict(url);
    net.removeFile(url);
    IconPixmapCache::instance().clear();
}

} // namespace
