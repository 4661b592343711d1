/*
 * Checks small building blocks: the chevron, the round add button, scroll behaviour and a circle
 * picture that is fetched over HTTP. Painters run through render(), which hands back an image to
 * sample. Widgets are driven by events sent to them. The last test joins a local server, the
 * network image cache and paintCircleImage, and follows one picture from the first paint to its
 * arrival. Theme and image cache are shared by the whole process, so tests that touch them must
 * set their own starting point or restore it.
 */
#include "core/image/network_image_cache.h"
#include "peer/stand_in_server.h"
#include "support/await.h"
#include "ui/base/adaptive_scroll_behavior.h"
#include "ui/base/date_picker_scroll_behavior.h"
#include "ui/base/fab_button.h"
#include "ui/base/ui_base.h"
#include "ui/common/arrow_indicator_right_widget.h"
#include "ui/theme/theme_state.h"

#include <QApplication>

#include <QBuffer>
#include <QHelpEvent>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScroller>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The canvas starts white, so a pixel the painter leaves alone reads as gray 255 or as white.
QImage render(const QSize &size, const std::function<void(QPainter &)> &paint)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    paint(p);
    return img;
}

TEST(UiBuilding, ChevronPointsRightOrDown)
{
    const ChevronStyle right { 20, Qt::black, true };
    const QImage r = render({ 20, 20 }, [&](QPainter &p) { paintChevron(p, QRectF(0, 0, 20, 20), right); });
    // The tip of a right chevron is at the right middle; the top middle is empty.
    EXPECT_LT(qGray(r.pixel(13, 10)), 128);
    EXPECT_EQ(qGray(r.pixel(10, 3)), 255);
    ChevronStyle down = right;
    down.isRight = false;
    const QImage d = render({ 20, 20 }, [&](QPainter &p) { paintChevron(p, QRectF(0, 0, 20, 20), down); });
    // Turning the chevron swaps the axes: the tip sampled at (13, 10) before is now at (10, 13),
    // and the right middle is empty.
    EXPECT_LT(qGray(d.pixel(10, 13)), 128);
    EXPECT_EQ(qGray(d.pixel(17, 10)), 255);
}

TEST(UiBuilding, ArrowIndicatorDefaultsAndRowSize)
{
    ArrowIndicatorRightWidget plain;
    EXPECT_EQ(plain.style().size, 17);
    EXPECT_EQ(plain.style().color, themeColor(ColorRole::Hint));
    ArrowIndicatorRightWidget red(std::nullopt, QColor(Qt::red));
    EXPECT_EQ(red.style().color, QColor(Qt::red));
    // The row has no parent, so the unique_ptr is what deletes it.
    std::unique_ptr<QWidget> row(buildArrowIndicator());
    EXPECT_EQ(row->sizeHint(), QSize(20, 20));
    // The row's chevron follows a theme switch.
    ThemeState::instance().setThemeId(kThemeIdDark);
    // The expected colour is asked for again after the switch. The cast relies on
    // buildArrowIndicator returning an ArrowIndicatorRightWidget behind the QWidget pointer.
    EXPECT_EQ(
        static_cast<ArrowIndicatorRightWidget *>(row.get())->style().color, themeColor(ColorRole::Hint));
    // Put back because the theme is one shared instance and later tests would otherwise run on the
    // dark one.
    ThemeState::instance().setThemeId(kThemeIdLight);
}

TEST(UiBuilding, FabPressAndTooltip)
{
    int pressed = 0, tooltips = 0;
    std::unique_ptr<QWidget> fab(
        buildFabButton([&] { ++pressed; }, [&] { ++tooltips; }, QStringLiteral("记一笔")));
    fab->resize(fab->sizeHint());
    fab->show();
    EXPECT_EQ(fab->toolTip(), QStringLiteral("记一笔"));
    EXPECT_EQ(fab->accessibleName(), QStringLiteral("记一笔"));
    QTest::mouseClick(fab.get(), Qt::LeftButton);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(tooltips, 0);
    // The tooltip event is sent by hand, so there is no hover delay to wait for. It must reach the
    // second callback, which the click before left at zero.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), fab->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(fab.get(), &help);
    EXPECT_EQ(tooltips, 1);
}

TEST(UiBuilding, FabPaintsPlusOnTheSecondaryColour)
{
    const FabStyle style { QColor(0xFF2E98FF), Qt::white };
    const QImage img
        = render({ 56, 56 }, [&](QPainter &p) { paintFab(p, QRectF(0, 0, 56, 56), style, false); });
    EXPECT_EQ(img.pixelColor(28, 28), QColor(Qt::white)); // centre of the plus
    // With the centre at (28, 28) and a radius of 28, this point is about 22.6 away and lies
    // inside. (1, 1) is about 38.2 away and keeps the white of the canvas.
    EXPECT_EQ(img.pixelColor(12, 12), QColor(0xFF2E98FF)); // inside the circle, off the plus
    EXPECT_EQ(img.pixelColor(1, 1), QColor(Qt::white)); // outside the circle
}

TEST(UiBuilding, ScrollPhysicsByPlatform)
{
    using P = AdaptiveScrollBehavior::Platform;
    using Ph = AdaptiveScrollBehavior::Physics;
    // The platform is passed in, so the mobile and the desktop cases can be checked on one
    // machine.
    const std::pair<P, Ph> cases[]
        = { { P::HarmonyOS, Ph::Bouncing }, { P::Android, Ph::Bouncing }, { P::IOS, Ph::Bouncing },
              { P::Windows, Ph::Clamping }, { P::MacOS, Ph::Clamping }, { P::Linux, Ph::Clamping } };
    for (auto [platform, physics] : cases)
        EXPECT_EQ(AdaptiveScrollBehavior::getScrollPhysics(platform), physics);
}

TEST(UiBuilding, WheelPickersDragWithTheMouse)
{
    using D = DatePickerScrollBehavior::DragDevice;
    const auto devices = DatePickerScrollBehavior::dragDevices();
    for (D d : { D::Touch, D::Mouse, D::Trackpad, D::Stylus })
        EXPECT_TRUE(devices.testFlag(d));
    QListView wheel;
    // Asked before apply() as well, to show that the mark comes from that call and is not there on
    // a fresh viewport.
    EXPECT_FALSE(DatePickerScrollBehavior::isApplied(wheel.viewport()));
    DatePickerScrollBehavior::apply(wheel.viewport());
    EXPECT_TRUE(DatePickerScrollBehavior::isApplied(wheel.viewport()));
}

TEST(UiBuilding, DownloadedIconAppearsOnceItArrives)
{
    StandInServer server;
    ASSERT_TRUE(server.start());
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    red.save(&buf, "PNG");
    // The bytes are captured by value, so the handler has its own hold on them whenever the
    // request comes.
    server.route("/cat.png", [png](const PeerRequest &) {
        PeerResponse r = PeerResponse::text(png);
        r.contentType = "image/png";
        return r;
    });
    CircleImage c;
    c.background = Qt::black;
    c.imagePath = server.baseUrl() + QStringLiteral("/cat.png");
    c.foreground = Qt::green; // tints the picture
    c.size = 40;
    auto paint = [&] {
        return render({ 40, 40 }, [&](QPainter &p) { paintCircleImage(p, QPointF(0, 0), c); });
    };

    // An earlier copy in the cache would let the first paint show the picture at once.
    NetworkImageCache::instance().clear();
    // The spy has to listen before the first paint, because that paint is what starts the
    // download.
    QSignalSpy ready(&NetworkImageCache::instance(), &NetworkImageCache::ready);
    // Before the download only the circle shows.
    EXPECT_EQ(paint().pixelColor(20, 20), QColor(Qt::black));
    pumpUntil([&] { return !ready.isEmpty(); }, 5000);
    ASSERT_FALSE(ready.isEmpty());
    // The served picture is red, so green shows that the foreground replaces its colours and keeps
    // just its shape.
    EXPECT_EQ(paint().pixelColor(20, 20), QColor(Qt::green));
    EXPECT_EQ(paint().pixelColor(20, 2), QColor(Qt::black)); // ring outside the inner picture
    // Three paints have asked for the picture by now, but a single request reached the server: the
    // later ones were served from the cache.
    EXPECT_EQ(server.requestsTo("/cat.png").size(), 1);
}

} // namespace
