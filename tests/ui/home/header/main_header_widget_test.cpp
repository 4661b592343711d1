/*
 * Tests the home header from what it offers when signed in or out to how it reacts to dragging and
 * how it gets its cover picture. Mouse events are sent straight to the widget, and the outcome is
 * read from homeTimeProvider() or a tap counter. The picture tests put a PNG into
 * NetworkImageCache beforehand, open a widget on its address and judge the grabbed pixels before
 * and after events are pumped. That cache is shared by the process, so they take their entries out
 * again.
 */
#include "../home_book_fixture.h"
#include "common/time/local_date.h"
#include "core/home_page/home_time_provider.h"
#include "core/image/network_image_cache.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "support/presenter_fixture.h"
#include "support/scoped_time_zone.h"
#include "ui/base/dv_tappable.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/home/header/main_header_widget.h"
#include "ui/home/list/main_bill_list_top_header_mobile.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/image/image_decode.h"
#include "ui/widget/image/network_image_wrapper.h"

#include <QApplication>
#include <QBuffer>
#include <QMouseEvent>
#include <QThread>

namespace {

class MainHeaderWidgetTest : public HomeBookFixture {
protected:
    static std::shared_ptr<const HomePageDataList> march()
    {
        return std::make_shared<const HomePageDataList>(DateFilter::create(2024, 3));
    }
    // Delivers the event synchronously at a fixed height of 20, since only the horizontal way
    // matters here. A release reports no button as still held, which is how Qt describes the state
    // after it.
    static void send(QWidget *w, QEvent::Type type, double x)
    {
        const QPointF at(x, 20);
        QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // Press at `from`, move by `dx` in two steps, release.
    static void drag(QWidget *w, double from, double dx)
    {
        // For example, drag(w, 10, 60) presses at 10, moves to 40 and 70 and releases at 70.
        send(w, QEvent::MouseButtonPress, from);
        send(w, QEvent::MouseMove, from + dx / 2);
        send(w, QEvent::MouseMove, from + dx);
        send(w, QEvent::MouseButtonRelease, from + dx);
    }
};

TEST_F(MainHeaderWidgetTest, BookEntryOnlyWhileSignedInAndNotCoverOnly)
{
    MainHeaderWidget signedIn(march());
    ASSERT_NE(signedIn.bookEntry(), nullptr);
    EXPECT_EQ(signedIn.bookEntry()->objectName(), QStringLiteral("home_book_entry_button"));
    // The third argument makes a header that shows just the cover; it has no book entry even
    // though the user is signed in.
    MainHeaderWidget coverOnly(march(), std::nullopt, true);
    EXPECT_EQ(coverOnly.bookEntry(), nullptr);
    EXPECT_TRUE(coverOnly.accessibleName().isEmpty());

    // The account is cleared before the next header is built, so that header starts out signed out
    // and falls back to the default cover.
    SessionContext::instance().setAccount(QString(), std::nullopt);
    MainHeaderWidget signedOut(march());
    EXPECT_EQ(signedOut.bookEntry(), nullptr);
    EXPECT_EQ(signedOut.shownCover(), Book::DEFAULT_COVER());
}

TEST_F(MainHeaderWidgetTest, PreviewModeSwitchesAreKeptForTheNextHeader)
{
    MainHeaderWidget header(march());
    EXPECT_EQ(header.previewMode(), 2);
    header.switchPreviewMode();
    EXPECT_EQ(header.previewMode(), 0);
    EXPECT_EQ(header.preview().top.label, S::month_spend());
    // Built after the switch, so it must pick up mode 0 from where the first header left it, not
    // the 2 that one started with.
    MainHeaderWidget next(march());
    EXPECT_EQ(next.previewMode(), 0);
    // Two more switches lead from 0 back to 2, closing the cycle of three.
    header.switchPreviewMode();
    header.switchPreviewMode();
    EXPECT_EQ(header.previewMode(), 2);
}

TEST_F(MainHeaderWidgetTest, CardHeightFollowsItsProportions)
{
    MainHeaderWidget header(march());
    header.show();
    // The height of 10 is wrong on purpose: the header has to replace it with the one that fits
    // its width, 280 for 694. It is shown first because Qt holds back resize events for hidden
    // widgets.
    header.resize(694, 10);
    EXPECT_EQ(header.height(), 280);
}

TEST_F(MainHeaderWidgetTest, PeriodHeaderDragMovesThePeriodAndATapRunsTheAction)
{
    int taps = 0;
    MainBillListTopHeaderMobile top(march(), [&] { ++taps; });
    top.resize(400, 160);
    top.show();
    QWidget *card = top.header();
    const DateFilter before = homeTimeProvider().value();

    // 59 pixels leave the period alone and 60 move it. A drag to the right goes back a month, one
    // to the left goes forward.
    drag(card, 10, 59); // short of the threshold
    EXPECT_TRUE(homeTimeProvider().value() == before);
    drag(card, 10, 60);
    EXPECT_EQ(homeTimeProvider().value().month, 2);
    // The header still holds the March list although the provider now says February. The step
    // counts from the header's month, so the result is 4 and not 3.
    drag(card, 390, -80); // from the right: the month after the header's
    EXPECT_EQ(homeTimeProvider().value().month, 4);
    // None of the drags may count as a tap, not even the one that fell short.
    EXPECT_EQ(taps, 0);

    send(card, QEvent::MouseButtonPress, 200);
    send(card, QEvent::MouseButtonRelease, 200);
    EXPECT_EQ(taps, 1);

    // All time: no drag starts.
    top.setList(std::make_shared<const HomePageDataList>(DateFilter()));
    // List and provider are both put on all time: the header judges by its list, the check reads
    // the provider.
    homeTimeProvider().set(DateFilter());
    drag(card, 10, 100);
    EXPECT_TRUE(homeTimeProvider().value().isAll());
}

// A large downloaded picture: the home card, a picture view and a list
// icon each get it decoded on a worker, never on the UI thread, and show it
// once it is back.
TEST_F(MainHeaderWidgetTest, DownloadedPicturesAreDecodedOffTheUiThreadAndShown)
{
    const QColor blue(30, 120, 220);
    // Past the size of an icon, which is decoded where it is asked for.
    QImage large(2400, 1600, QImage::Format_RGB32);
    large.fill(blue);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && large.save(&buffer, "PNG"));
    // Pixels of the picture's blue (under any shade the card lays over it)
    // among every fourth of `img`.
    const auto blueShare = [&](const QImage &img) {
        int blueCount = 0, all = 0;
        for (int y = 0; y < img.height(); y += 4)
            for (int x = 0; x < img.width(); x += 4, ++all) {
                // The picture's blue exceeds its red by 190 and its green by 100. Under a
                // half-black shade it becomes about (15, 60, 110), still 95 and 50 ahead, so it
                // counts; the alpha test leaves out places where nothing solid was drawn.
                const QColor c = img.pixelColor(x, y);
                blueCount += c.alpha() > 200 && c.blue() > c.red() + 60 && c.blue() > c.green() + 30;
            }
        // An image without pixels gives 0 instead of a division by zero.
        return all ? double(blueCount) / all : 0.0;
    };
    // Works in two stages: open() starts the viewer, and the function it returns can be called
    // repeatedly to look again. The list icon has no widget, so there each look asks the icon
    // cache anew, and the first one starts the decode.
    struct Viewer {
        const char *name;
        // Starts showing `url`; gives what is drawn now.
        std::function<std::function<QImage()>(const QString &url)> open;
    };
    // Declared outside the loop because the returned functions refer to them and are called after
    // open() has returned.
    std::unique_ptr<MainHeaderWidget> header;
    std::unique_ptr<NetworkImageWrapper> view;
    const Viewer viewers[] = {
        { "home card",
            [&](const QString &url) -> std::function<QImage()> {
                header = std::make_unique<MainHeaderWidget>(march(), url, true);
                header->resize(694, 280);
                header->show();
                return [&] { return header->grab().toImage(); };
            } },
        { "picture view",
            [&](const QString &url) -> std::function<QImage()> {
                view = std::make_unique<NetworkImageWrapper>(url, 120, 80, BoxFit::cover);
                view->resize(120, 80);
                view->show();
                return [&] { return view->grab().toImage(); };
            } },
        { "list icon",
            [&](const QString &url) -> std::function<QImage()> {
                return [url] { return IconPixmapCache::instance().icon(url, QSize(40, 40)); };
            } },
    };
    // Numbers the addresses, so no viewer can be served a picture decoded for the one before it.
    int n = 0;
    for (const Viewer &v : viewers) {
        SCOPED_TRACE(v.name);
        // In the cache already, as after a download: nothing goes out.
        const QString url = QStringLiteral("https://pictures.invalid/large_%1.png").arg(++n);
        NetworkImageCache::instance().store(url, png);
        const auto shown = v.open(url);
        // No events have been pumped since open(), so a picture already visible here would have
        // been decoded on this thread.
        EXPECT_LT(blueShare(shown()), 0.5) << "decoded before the UI thread went on";
        EXPECT_TRUE(pumpUntil([&] { return blueShare(shown()) > 0.5; })) << blueShare(shown());
        EXPECT_NE(lastImageDecodeThread(), nullptr);
        // The pixels alone cannot tell where the work was done; the recorded thread can.
        EXPECT_NE(lastImageDecodeThread(), QThread::currentThread());
        NetworkImageCache::instance().evict(url);
        NetworkImageCache::instance().removeFile(url);
    }
}

// The picture of a cover changed while it was being decoded never replaces
// the new cover's, and a widget gone before its decode ended is not touched.
TEST_F(MainHeaderWidgetTest, ADecodeThatEndsLateLandsNowhere)
{
    QImage red(1600, 900, QImage::Format_RGB32);
    red.fill(QColor(220, 40, 40));
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && red.save(&buffer, "PNG"));
    const QString first = QStringLiteral("https://pictures.invalid/first.png");
    NetworkImageCache::instance().store(first, png);
    {
        // Both widgets are destroyed before any events are pumped, so their decodes come back to
        // receivers that no longer exist.
        auto gone = std::make_unique<MainHeaderWidget>(march(), first, true);
        gone->show();
        auto view = std::make_unique<NetworkImageWrapper>(first, 50, 50);
    }
    auto header = std::make_unique<MainHeaderWidget>(march(), first, true);
    header->resize(694, 280);
    header->show();
    // Replaces the cover right after the decode of the first one was asked for, with no pumping in
    // between, so the red picture can only arrive late.
    header->setCover(QStringLiteral("-"));
    // Gives the late decodes time to come back; without it the check below would pass before they
    // could do harm.
    pumpEvents(300);
    const QImage card = header->grab().toImage();
    // Samples the middle of the card, 4 pixels above its bottom edge, for the red of the abandoned
    // picture.
    EXPECT_NE(card.pixelColor(card.width() / 2, card.height() - 4).rgb(), QColor(220, 40, 40).rgb());
    NetworkImageCache::instance().evict(first);
    NetworkImageCache::instance().removeFile(first);
}

} // namespace
