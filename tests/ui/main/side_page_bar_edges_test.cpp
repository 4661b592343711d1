#include "app_flow_fixture.h"
#include "core/home_page/left_side_index_provider.h"
#include "ui/home/main_right_content_delegate.h"
#include "ui/home/pc/home_page_for_pc.h"
#include "ui/widget/appbar/dv_app_bar.h"

namespace {

class SidePageBarEdgesTest : public AppFlowFixture { };

// The trailing controls of the side pages' bars keep clear of the window's
// edge: nothing is drawn in the bar's last 10 pixels.
TEST_F(SidePageBarEdgesTest, TrailingControlsKeepClearOfTheEdge)
{
    seedBook();
    startApp(QSize(1400, 800), heldAccount());
    ASSERT_TRUE(waitFor([&] { return window->findChild<HomePageForPC *>() != nullptr; }));
    for (const QString &key : { HomeNavKey::assets, HomeNavKey::budgets, HomeNavKey::cards }) {
        SCOPED_TRACE(key.toStdString());
        leftSideIndexProvider().set(key);
        DVAppBar *bar = nullptr;
        ASSERT_TRUE(waitFor([&] {
            auto *pane = window->findChild<MainRightContentDelegate *>();
            bar = nullptr;
            const QList<QWidget *> bars
                = pane ? pane->findChildren<QWidget *>(QStringLiteral("dv_app_bar")) : QList<QWidget *>();
            for (QWidget *w : bars) {
                auto *b = dynamic_cast<DVAppBar *>(w);
                if (b && b->isVisible() && !b->options().actions.isEmpty()
                    && (!bar || b->width() > bar->width()))
                    bar = b;
            }
            return bar != nullptr;
        }));
        ASSERT_EQ(bar->mapTo(window.get(), QPoint(bar->width(), 0)).x(), window->width())
            << "the bar ends at the edge";
        const QImage img = bar->grab().toImage();
        const int w = img.width();
        const QRgb bg = img.pixel(w - 1, 0);
        int inked = 0;
        // The toolbar row, above the divider and anything the bar holds under it.
        const int rows = std::min(img.height(), int(DVAppBar::kDefaultHeight)) - 2;
        for (int y = 0; y < rows; ++y)
            for (int x = w - 10; x < w; ++x)
                inked += img.pixel(x, y) != bg;
        EXPECT_EQ(inked, 0);
    }
}

// Signed out, the home's bar has no refresh and no new-bill button: the
// search and the chart button move up to the bar's end instead of leaving
// the room of the hidden ones.
TEST_F(SidePageBarEdgesTest, SignedOutTheHomeBarsIconsReachTheEnd)
{
    signOutLocally();
    startApp(QSize(1400, 800), [] {});
    // The bar is built again as the home settles, and the hidden old one may
    // linger: find the shown one afresh each time.
    const auto chartGap = [&]() -> std::optional<int> {
        auto *bar = shownNamed(QStringLiteral("home_pc_app_bar"));
        QWidget *chart = bar ? bar->findChild<QWidget *>(QStringLiteral("home_stat_button")) : nullptr;
        if (!chart || !chart->isVisible())
            return std::nullopt;
        EXPECT_EQ(bar->findChild<QWidget *>(QStringLiteral("home_refresh_button")), nullptr) << "signed out";
        return bar->width() - 1 - chart->geometry().right();
    };
    ASSERT_TRUE(waitFor([&] { return chartGap().has_value(); }));
    pumpEvents(5);
    const std::optional<int> gap = chartGap();
    ASSERT_TRUE(gap);
    EXPECT_LE(*gap, 16) << "the chart button stops " << *gap << " short of the end";
}

} // namespace
