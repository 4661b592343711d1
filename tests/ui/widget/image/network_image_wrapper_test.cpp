// A picture view whose large pictures are decoded on a worker: a decode
// that lands late lands only on a view that is still there and still shows
// that picture.
#include "core/async/fire_and_forget.h"
#include "core/image/network_image_cache.h"
#include "support/await.h"
#include "ui/widget/image/network_image_wrapper.h"

#include <QBuffer>
#include <QPointer>
#include <gtest/gtest.h>

#include <memory>

namespace {

class NetworkImageWrapperTest : public ::testing::Test {
protected:
    // The tasks are counted: those an earlier test left end first.
    void SetUp() override
    {
        pumpUntil([] { return FireAndForget::running() == 0; });
    }
    void TearDown() override
    {
        for (const QString &url : stored) {
            NetworkImageCache::instance().evict(url);
            NetworkImageCache::instance().removeFile(url);
        }
    }

    // A picture of one colour under `name`, in the cache as after a
    // download; past an icon's size it is decoded on a worker.
    QString storePicture(const QString &name, QColor colour, bool large = true)
    {
        QImage img(large ? 1200 : 40, large ? 800 : 40, QImage::Format_RGB32);
        img.fill(colour);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "PNG");
        const QString url = QStringLiteral("https://pictures.invalid/wrapper_%1.png").arg(name);
        NetworkImageCache::instance().store(url, png);
        stored << url;
        return url;
    }
    // Every decode started since `before` tasks ran has ended and what it
    // brought is applied.
    static bool decodesSettled(int before)
    {
        return pumpUntil([&] { return FireAndForget::running() == before; });
    }
    static QColor centre(NetworkImageWrapper &view)
    {
        const QImage shown = view.grab().toImage();
        return shown.pixelColor(shown.width() / 2, shown.height() / 2);
    }

    QStringList stored;
};

// A second picture asked for while the first is still decoding: the
// first's late result never replaces it, whether the second is decoded on
// a worker too, at once (an icon), or is no picture at all.
TEST_F(NetworkImageWrapperTest, OnlyTheLatestPictureLands)
{
    const QColor red(220, 30, 30), blue(30, 120, 220);
    const struct {
        const char *name;
        bool large; // the second picture
        bool none; // no second picture
    } cases[] = { { "large", true, false }, { "icon", false, false }, { "none", false, true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int before = FireAndForget::running();
        const QString first = storePicture(QStringLiteral("first_%1").arg(c.name), red);
        const QString second = storePicture(QStringLiteral("second_%1").arg(c.name), blue, c.large);
        NetworkImageWrapper view(first, 60, 40, BoxFit::fill);
        view.resize(60, 40);
        ASSERT_EQ(FireAndForget::running(), before + 1) << "the first picture decodes on a worker";
        view.setUrl(c.none ? QString() : second);
        ASSERT_TRUE(decodesSettled(before));
        if (c.none) {
            EXPECT_FALSE(view.loaded());
            continue;
        }
        ASSERT_TRUE(view.loaded());
        EXPECT_EQ(centre(view).rgb(), blue.rgb());
    }
}

// A view that goes while its picture decodes, deleted outright or from
// the cache's own announcement that started the decode: the decode ends
// without touching it.
TEST_F(NetworkImageWrapperTest, AViewGoneBeforeItsDecodeLandsIsLeftAlone)
{
    const QColor green(40, 180, 80);
    for (const bool fromAnnouncement : { false, true }) {
        SCOPED_TRACE(fromAnnouncement ? "deleted when the picture arrived" : "deleted outright");
        const int before = FireAndForget::running();
        const QString name = fromAnnouncement ? QStringLiteral("arrives") : QStringLiteral("cached");
        QPointer<NetworkImageWrapper> view;
        if (fromAnnouncement) {
            // Not fetched: the address is not in the cache, and its host
            // refuses at once. The picture arrives through the cache.
            const QString url = QStringLiteral("http://127.0.0.1:1/wrapper_%1.png").arg(name);
            view = new NetworkImageWrapper(url, 60, 40);
            QObject::connect(
                &NetworkImageCache::instance(), &NetworkImageCache::ready, view, [view](const QString &u) {
                    if (view && u == view->url())
                        delete view.data();
                });
            QImage img(1200, 800, QImage::Format_RGB32);
            img.fill(green);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            img.save(&buffer, "PNG");
            stored << url;
            NetworkImageCache::instance().store(url, png);
        } else {
            view = new NetworkImageWrapper(storePicture(name, green), 60, 40);
            delete view.data();
        }
        EXPECT_TRUE(view.isNull());
        EXPECT_EQ(FireAndForget::running(), before + 1) << "its decode was still under way";
        EXPECT_TRUE(decodesSettled(before));
    }
}

} // namespace
