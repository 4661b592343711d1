#include "common/money/decimal.h"
#include "common/time/clock.h"
#include "core/home_page/home_switch_providers.h"
#include "database/bill_dao.h"
#include "ui/home/home_page.h"
#include "ui/home/mobile/home_asset_sub_page_v2.h"
#include "ui/home/mobile/home_mine_sub_page_v2.h"
#include "ui/home/mobile/home_page_for_mobile_v2.h"
#include "ui/home/mobile/home_stat_sub_page_v2.h"
#include "ui/main/app_flow_fixture.h"

namespace {

// The app in a narrow window, signed in on the API stand-in with one book
// of two categories.
class HomeTabsFlowTest : public AppFlowFixture {
protected:
    void SetUp() override
    {
        AppFlowFixture::SetUp();
        seedBook();
        seedCategories();
    }
    void start() { startApp(QSize(420, 760), heldAccount()); }
};

TEST_F(HomeTabsFlowTest, TheTabsOfTheStartedAppShowTheirData)
{
    // Two expenses and an income of this month in the current book.
    const qint64 now = nowSeconds();
    std::vector<Bill> bills;
    const double amounts[] = { 12.5, 7.25, 300 };
    for (int i = 0; i < 3; ++i) {
        Bill b;
        b.id = 900 + i;
        b.userid = uid;
        b.bookId = kBook;
        b.type = i == 2 ? Bill::Income : Bill::Spend;
        b.cateid = i == 2 ? 71 : 70;
        b.money = amounts[i];
        b.time = now - 60 * (i + 1);
        b.createtime = b.time;
        b.updatetime = b.time;
        b.status = Bill::StatusSynced;
        bills.push_back(b);
    }
    awaitTask(BillDao().saveAll(bills));
    start();
    ASSERT_TRUE(waitFor([&] { return window->findChild<HomePageForMobileV2 *>() != nullptr; }));
    chooseFullNavigationWithAccounts();
    // The bar is rebuilt with all the tabs; the old one goes later. The minimal
    // bar has an accounts tab too when accounts are on: wait for the full one.
    ASSERT_TRUE(waitFor([&] {
        return shownNamed(QStringLiteral("home_tab_stat")) && shownNamed(QStringLiteral("home_tab_asset"))
            && shownNamed(QStringLiteral("home_tab_mine"));
    }));

    // The statistics tab by its tab button: the month's sums.
    tap(shownNamed(QStringLiteral("home_tab_stat")));
    HomeStatSubPageV2 *stat = nullptr;
    ASSERT_TRUE(waitFor([&] {
        stat = shownOf<HomeStatSubPageV2>();
        return stat && stat->resultCount() > 0;
    }));
    EXPECT_DOUBLE_EQ(stat->statistics().getTotalSpend(), Decimal::add(12.5, 7.25));
    EXPECT_DOUBLE_EQ(stat->statistics().getTotalIncome(), 300);
    shot(QStringLiteral("tabs_stat.png"));

    // The asset tab is the tab's own page, not the account list page.
    tap(shownNamed(QStringLiteral("home_tab_asset")));
    ASSERT_TRUE(waitFor([&] {
        auto *asset = shownOf<HomeAssetSubPageV2>();
        return asset && !asset->loading();
    }));

    // The mine tab names the signed-in user.
    tap(shownNamed(QStringLiteral("home_tab_mine")));
    HomeMineSubPageV2 *mine = nullptr;
    ASSERT_TRUE(waitFor([&] { return (mine = shownOf<HomeMineSubPageV2>()) != nullptr; }));
    EXPECT_EQ(mine->userName(), QStringLiteral("Amy"));
}

} // namespace
