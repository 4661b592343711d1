#include "core/functions.h"
#include "generated/l10n/s.h"
#include "support/scoped_clock.h"
#include "ui/v2/kit_fixture.h"
#include "ui/widget/refreshbutton/dv_refresh_appbar_button.h"

#include <QSignalSpy>
#include <QVBoxLayout>

namespace {
class RefreshButtonTest : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        setToastSink([this](const ToastRequest &r) { toasts << r.text; });
        button = new DVRefreshAppBarButton([this] { ++clicks; }, "refresh_button", home);
        button->show();
    }
    void TearDown() override
    {
        setToastSink({});
        KitFixture::TearDown();
    }
    ScopedManualClock clock { 1'000'000 };
    QStringList toasts;
    int clicks = 0;
    DVRefreshAppBarButton *button = nullptr;
};
} // namespace

TEST_F(RefreshButtonTest, ClicksCloserThanThreeSecondsOnlyToast)
{
    auto *found = find<DVRefreshAppBarButton>("refresh_button");
    ASSERT_EQ(found, button);
    EXPECT_EQ(found->accessibleName(), S::common_refresh());
    EXPECT_EQ(found->toolTip(), S::common_refresh());
    tap(found);
    EXPECT_EQ(clicks, 1);
    clock.clock->advanceMs(2'999);
    // By key as well as by mouse: the same guard.
    QTest::keyClick(found, Qt::Key_Space);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(toasts, QStringList { S::common_refresh_too_quick() });
    // The refused click moved nothing: 3000 after the last accepted one runs.
    clock.clock->advanceMs(1);
    QTest::keyClick(found, Qt::Key_Return);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(toasts.size(), 1);
}

TEST_F(RefreshButtonTest, TheSpinnerShowsFromStartUntilStopAndStaysPressable)
{
    QSignalSpy changes(button, &DVRefreshButtonBase::refreshingChanged);
    button->startRefresh();
    button->updateRefreshState(true);
    EXPECT_EQ(changes.count(), 1) << "an equal value rebuilds nothing";
    EXPECT_TRUE(button->refreshing());
    tap(button);
    EXPECT_EQ(clicks, 1);
    button->stopRefresh();
    EXPECT_FALSE(button->refreshing());
    EXPECT_EQ(changes.count(), 2);
}

TEST(RefreshButtonContent, SpinnerAndIconDrawInTheGivenColour)
{
    for (bool refreshing : { false, true }) {
        QImage img(40, 40, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            QPainter p(&img);
            paintRefreshButtonContent(p, QRectF(0, 0, 40, 40), refreshing, QColor(255, 0, 0), 3);
        }
        int red = 0, outside = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.alpha() == 0)
                    continue;
                const bool inBox = x >= 10 && x < 30 && y >= 10 && y < 30;
                (inBox ? red : outside) += c.red() > 0 && c.green() == 0 ? 1 : 0;
            }
        EXPECT_GT(red, 20) << refreshing;
        EXPECT_EQ(outside, 0) << "the face stays in its 20 by 20 box";
    }
}
