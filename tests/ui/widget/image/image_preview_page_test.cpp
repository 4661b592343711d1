/*
 * Opens the image preview through the app's routes and checks paging, zoom, taps, saving and
 * sharing. Its pictures are local files or bytes stored beforehand in the network image cache, so
 * no server is needed. Save and share are awaited as tasks while stubs stand in for the system
 * dialogs, and their outcome is read from the recorded toasts, the stubs' captured arguments and
 * the written file.
 */
#include "common/records/bill.h"
#include "core/functions.h"
#include "core/image/network_image_cache.h"
#include "core/routes/route_names.h"
#include "generated/l10n/s.h"
#include "support/scoped_time_zone.h"
#include "ui/base/dv_tappable.h"
#include "ui/main/app_routes.h"
#include "ui/v2/kit_fixture.h"
#include "ui/widget/image/file_items.h"
#include "ui/widget/image/image_file_dialogs.h"
#include "ui/widget/image/image_load_log_widget.h"
#include "ui/widget/image/image_preview_page.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Encodes a plain picture in memory. The same colour gives the same bytes again, which lets tests
// compare a saved or shared file with a fresh call.
QByteArray pngBytes(QColor color)
{
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(color);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out;
}

class ImagePreviewTest : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        // The preview opens through the app's own named routes.
        registerAppRoutes();
        setToastSink([this](const ToastRequest &r) { toasts << r.text; });
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        // The sink captures this fixture and the dialog stubs capture locals of the test, so they
        // are withdrawn before either is gone.
        setToastSink(nullptr);
        ImageFileDialogs::setSaveFile({});
        ImageFileDialogs::setShareFile({});
        KitFixture::TearDown();
    }
    // An uploaded image whose large picture is already downloaded.
    FileItemPtr uploaded(const QString &key)
    {
        // Stored under the large address of the key, the one the preview loads. The cache is
        // shared by the whole process, so the tests use different keys to keep out of each other's
        // way.
        NetworkImageCache::instance().store(*Bill::parseLargeImage(key), pngBytes(Qt::red));
        return keyItem(key);
    }
    FileItemPtr local()
    {
        const QString path = dir.filePath(QStringLiteral("local%1.png").arg(++files));
        // Closed when the function returns, so the bytes are on disk before a page reads the file.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(pngBytes(Qt::blue));
        return localItem(path);
    }
    ImagePreviewPage *open(QList<FileItemPtr> images, int index)
    {
        ImagePreviewPage::open(home, std::move(images), index);
        pumpEvents(5);
        return find<ImagePreviewPage>(Routes::kImagePreview);
    }
    // A tap closes only after the double-tap time has passed.
    static void waitOutTap() { pumpEvents(QApplication::doubleClickInterval() + 50); }

    QTemporaryDir dir;
    int files = 0;
    QStringList toasts;
};

// An item's own address is used for both sizes even if it has a key too. Without one, the key
// gives the large address, or the small one when the second argument is true. An item with neither
// gives an empty string.
TEST(ImagePreviewUrl, OwnAddressWinsElseTheKeysSizes)
{
    const FileItemPtr withUrl = urlItem(QStringLiteral("https://cdn.example/x.jpg"), QStringLiteral("k1"));
    EXPECT_EQ(ImagePreviewPage::buildImageUrl(*withUrl), QStringLiteral("https://cdn.example/x.jpg"));
    EXPECT_EQ(ImagePreviewPage::buildImageUrl(*withUrl, true), QStringLiteral("https://cdn.example/x.jpg"));
    const FileItemPtr keyed = keyItem(QStringLiteral("k1"));
    EXPECT_EQ(ImagePreviewPage::buildImageUrl(*keyed), *Bill::parseLargeImage(QStringLiteral("k1")));
    EXPECT_EQ(ImagePreviewPage::buildImageUrl(*keyed, true), *Bill::parseSmallImage(QStringLiteral("k1")));
    EXPECT_EQ(ImagePreviewPage::buildImageUrl(FileItem()), QString());
}

TEST(ImagePreviewUrl, SuggestedNameFollowsLocalDateAndSecond)
{
    // POSIX time zone strings count the other way round: UTC-8 means eight hours ahead of UTC.
    const ScopedTimeZone tz("UTC-8");
    // 2024-03-04 20:00 UTC is already the 5th in UTC+8.
    const qint64 t = 1709582400;
    // 20:00 on the 4th plus eight hours is 04:00 on the 5th. The date in the name is local, while
    // the number after it is the unchanged time in seconds.
    EXPECT_EQ(ImagePreviewPage::suggestedFileName(t), QStringLiteral("Dovane_2024-03-05_1709582400.jpg"));
    EXPECT_EQ(ImagePreviewPage::suggestedFileName(t), ImagePreviewPage::suggestedFileName(t));
}

TEST_F(ImagePreviewTest, OneImageHasNoStripAndLocalImagesNoActions)
{
    ImagePreviewPage *page = open({ local() }, 0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(nav->top()->name(), Routes::kImagePreview);
    EXPECT_TRUE(page->thumbnails().isEmpty());
    EXPECT_FALSE(page->shareAction()->isVisible());
    EXPECT_FALSE(page->saveAction()->isVisible());
    ImagePreviewItemView *view = page->pageView(0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->kind(), ImagePreviewItemView::Kind::localFile);
    EXPECT_EQ(view->log(), nullptr);
}

// Share and save belong to the page being shown: they are there for the uploaded images at 0 and 2
// and hidden for the local one between them.
TEST_F(ImagePreviewTest, PagingByThumbnailAndKeysMovesHighlightAndActions)
{
    ImagePreviewPage *page = open({ uploaded("pk1"), local(), uploaded("pk2") }, 0);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->thumbnails().size(), 3);
    EXPECT_TRUE(page->shareAction()->isVisible());
    EXPECT_TRUE(page->saveAction()->isVisible());

    tap(page->thumbnails()[1]);
    EXPECT_EQ(page->currentIndex(), 1);
    EXPECT_FALSE(page->shareAction()->isVisible());
    EXPECT_FALSE(page->saveAction()->isVisible());

    // Tapping the current thumbnail does nothing.
    tap(page->thumbnails()[1]);
    EXPECT_EQ(page->currentIndex(), 1);

    page->setFocus();
    QTest::keyClick(page, Qt::Key_Right);
    EXPECT_EQ(page->currentIndex(), 2);
    EXPECT_TRUE(page->saveAction()->isVisible());
    QTest::keyClick(page, Qt::Key_Right); // past the last page: stays
    EXPECT_EQ(page->currentIndex(), 2);
    QTest::keyClick(page, Qt::Key_Left);
    EXPECT_EQ(page->currentIndex(), 1);

    // A swipe to the left shows the next page.
    ImagePreviewItemView *view = page->pageView(1);
    // Moves 200 pixels to the left and only 5 down, in two steps, so that it reads as a sideways
    // drag and not as a tap.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(300, 200));
    QTest::mouseMove(view, QPoint(200, 205));
    QTest::mouseMove(view, QPoint(100, 205));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(100, 205));
    EXPECT_EQ(page->currentIndex(), 2);
}

TEST_F(ImagePreviewTest, TapClosesDoubleTapShowsTheLogAndLocalHasNone)
{
    ImagePreviewPage *page = open({ local(), uploaded("pk3") }, 0);
    ASSERT_NE(page, nullptr);
    ImagePreviewItemView *view = page->pageView(0);
    QTest::mouseDClick(view, Qt::LeftButton, {}, view->rect().center());
    // Had the first click of the pair counted as a single tap, the preview would close within this
    // time. Waiting it out is what gives the check below its meaning.
    waitOutTap();
    auto *log = find<ImageLoadLogWidget>(QStringLiteral("image_load_log"));
    ASSERT_NE(log, nullptr) << "a double tap opens the log, and does not close the preview";
    EXPECT_EQ(log->log(), nullptr);
    EXPECT_EQ(log->hostLine(), std::nullopt);
    EXPECT_TRUE(nav->contains(Routes::kImagePreview));
    // Closes the log so that the preview is on top again for the next taps.
    nav->pop();
    pumpEvents(5);

    // An uploaded page logs its download.
    tap(page->thumbnails()[1]);
    ImagePreviewItemView *remote = page->pageView(1);
    ASSERT_NE(remote->log(), nullptr);
    EXPECT_EQ(remote->log()->url, *Bill::parseLargeImage(QStringLiteral("pk3")));

    tap(remote);
    waitOutTap();
    EXPECT_FALSE(nav->contains(Routes::kImagePreview));
}

// Twenty presses are more than either limit takes to reach, so the extra ones show that the zoom
// stops at the limit.
TEST_F(ImagePreviewTest, ZoomStaysBetweenOneAndFour)
{
    ImagePreviewPage *page = open({ uploaded("pk4") }, 0);
    ImagePreviewItemView *view = page->pageView(0);
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(page, Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(view->zoom(), ImagePreviewItemView::kMaxZoom);
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(page, Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(view->zoom(), ImagePreviewItemView::kMinZoom);
}

TEST_F(ImagePreviewTest, SaveWritesTheCachedBytesOrSaysItFailed)
{
    ImagePreviewPage *page = open({ uploaded("pk5") }, 0);
    const QString target = dir.filePath(QStringLiteral("saved.jpg"));
    // The stub reads this by reference at every call, so changing it between the saves plays a
    // chosen path, a cancelled dialog and an unwritable path in turn.
    std::optional<QString> answer = target;
    QString suggested;
    ImageFileDialogs::setSaveFile([&](QWidget *, QString name) -> QCoro::Task<std::optional<QString>> {
        suggested = name;
        co_return std::optional<QString>(answer);
    });
    awaitTask(page->_saveImage());
    EXPECT_EQ(toasts.value(0), S::save_image_success());
    EXPECT_TRUE(suggested.startsWith(QStringLiteral("Dovane_")));
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The cached bytes are written as they are, without encoding the picture again.
    EXPECT_EQ(saved.readAll(), pngBytes(Qt::red));
    EXPECT_FALSE(page->saving());

    // A cancelled dialog.
    answer.reset();
    awaitTask(page->_saveImage());
    EXPECT_EQ(toasts.value(1), S::save_image_failed());

    // A path that cannot be written.
    answer = dir.filePath(QStringLiteral("no/such/dir/x.jpg"));
    awaitTask(page->_saveImage());
    EXPECT_EQ(toasts.value(2), S::save_image_failed());
    // The saving flag has to be reset after a failure too, not only after a save that worked.
    EXPECT_FALSE(page->saving());
}

// An item with no address ends both actions before a dialog is opened: each gives its toast, and
// the share stub is never called.
TEST_F(ImagePreviewTest, SaveAndShareWithoutAnAddressSayEmpty)
{
    int shared = 0;
    ImageFileDialogs::setShareFile([&](QByteArray, QString, QString) -> QCoro::Task<bool> {
        ++shared;
        co_return true;
    });
    ImagePreviewPage *page = open({ makeFileItem(FileItem::Params()) }, 0);
    awaitTask(page->_saveImage());
    awaitTask(page->_shareImage());
    EXPECT_EQ(toasts, QStringList({ "Image url is empty", "Image url is empty" }));
    EXPECT_EQ(shared, 0);
    EXPECT_EQ(page->pageView(0)->kind(), ImagePreviewItemView::Kind::none);
}

TEST_F(ImagePreviewTest, ShareHandsOverOneJpegNamedLikeASave)
{
    QByteArray got;
    QString mime, name;
    ImageFileDialogs::setShareFile([&](QByteArray b, QString m, QString n) -> QCoro::Task<bool> {
        got = b;
        mime = m;
        name = n;
        co_return true;
    });
    ImagePreviewPage *page = open({ uploaded("pk6") }, 0);
    awaitTask(page->_shareImage());
    // The bytes are handed over unchanged. The type and the ending of the name are fixed and not
    // read from the content, which is PNG here.
    EXPECT_EQ(got, pngBytes(Qt::red));
    EXPECT_EQ(mime, QStringLiteral("image/jpeg"));
    EXPECT_TRUE(name.startsWith(QStringLiteral("Dovane_")) && name.endsWith(QStringLiteral(".jpg")));
    // A share that succeeds says nothing, unlike a save, which confirms with a toast.
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(ImagePreviewTest, AnAddressThatCannotLoadShowsTheLoadError)
{
    // Nothing is expected to listen on this local port, so the connection itself fails and no HTTP
    // status comes back.
    auto item = urlItem(QStringLiteral("http://127.0.0.1:1/nothing.jpg"));
    ImagePreviewPage *page = open({ item }, 0);
    ImagePreviewItemView *view = page->pageView(0);
    // Gives up after five seconds, so the next line checks that loading really ended.
    pumpUntil([&] { return !view->loading(); }, 5000);
    EXPECT_FALSE(view->loading());
    // Not an HTTP answer: no message after the text.
    EXPECT_EQ(view->errorText(), S::common_load_error() + QLatin1Char(' '));
}

} // namespace
