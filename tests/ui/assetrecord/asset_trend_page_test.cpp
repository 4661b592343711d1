// The trend page's date bar and drawer drive the months it loads.
#include "core/routes/route_names.h"
#include "ui/assetrecord/asset_trend_page.h"

#include "common/time/local_date.h"
#include "core/kv/kv.h"
#include "database/asset_dao.h"
#include "generated/l10n/s.h"
#include "support/presenter_fixture.h"
#include "support/scoped_time_zone.h"
#include "ui/asset/asset_page_fixture.h"
#include "ui/base/dv_tappable.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/statistics/controls/date_filter_pick_widget.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/monthpicker/date_filter_drawer.h"
#include "ui/widget/monthpicker/end_drawer_frame.h"
#include "ui/widget/monthpicker/month_switch_arrow_button.h"
#include "ui/widget/tipssheet/index_tips_list_sheet.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Opens the trend page on a fixed day with a single cash account stored, so that the number of
// months in each range can be worked out by hand.
class AssetTrendPageTest : public AssetPageFixture {
protected:
    void SetUp() override
    {
        AssetPageFixture::SetUp();
        // Now is fixed at noon on 15 June 2024 before the page is built. That makes June the
        // running month, with its live sheet, and 2024 the last year the bar may reach.
        clock->clock->setMs(localSeconds(2024, 6, 15, 12) * 1000);
        // The account dates from January 2022, earlier than every range used here, so no month is
        // missing for want of an asset. It has to be stored before the page is created and starts
        // to load.
        ASSERT_TRUE(awaitTask(AssetDao().insertOrReplace(cash(80, localSeconds(2022, 1, 2)))));
        page = new AssetTrendPage(nullptr, false);
        nav->pushPage(page, Routes::kAssetTrend);
        pumpEvents(3);
    }
    // Waits for the presenter to finish, then lets the widgets catch up with the new data. It
    // watches the loading flag alone, so it belongs right after an action that starts a load.
    void settle()
    {
        pumpUntil([this] { return !page->presenter()->loading; }, 5000);
        pumpEvents(3);
    }
    // Turns each sheet's time into a local date and keeps the presenter's order, so a comparison
    // covers the order of the months too.
    QList<QDate> shownMonths() const
    {
        QList<QDate> out;
        for (const auto &s : page->presenter()->sheets)
            out << fromSeconds(s->timeInSec).date();
        return out;
    }
    // The cast is unchecked: it relies on the page using this kind of bar. A null bar stays null,
    // which is why a test asserts it before use.
    DateFilterPickWidget *bar() const { return static_cast<DateFilterPickWidget *>(page->dateBar()); }

    // As a member it is in place before SetUp() runs, so the local times computed there, and the
    // month ends derived from them, are the same on every machine.
    ScopedTimeZone zone { "Asia/Shanghai" };
    // Becomes null if the page is destroyed, instead of pointing at freed memory.
    QPointer<AssetTrendPage> page;
};

TEST_F(AssetTrendPageTest, ACustomRangeFromTheDrawerIsTheRangeThatLoads)
{
    page->openFilterDrawer();
    pumpEvents(5);
    auto *drawer
        = static_cast<DateFilterDrawer *>(host->findChild<QWidget *>(QStringLiteral("date_filter_drawer")));
    ASSERT_NE(drawer, nullptr);
    // The flag picks the end of the range: true sets the first month, false the last. March to May
    // gives three sheets, each dated on the last day of its month.
    drawer->setCustomMonth(true, 2023, 3);
    drawer->setCustomMonth(false, 2023, 5);
    // A guarded pointer to the drawer, used below to wait until it has really been destroyed and
    // not merely hidden.
    QPointer<QWidget> held = drawer;
    auto *confirm = drawer->findChild<DVTappable *>(QStringLiteral("date_filter_confirm"));
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm, Qt::LeftButton);
    settle();
    EXPECT_EQ(shownMonths(), (QList<QDate> { QDate(2023, 5, 31), QDate(2023, 4, 30), QDate(2023, 3, 31) }))
        << "March to May 2023, newest first, no live sheet";
    EXPECT_EQ(bar()->title(), QStringLiteral("3/2023 ~ 5/2023"));
    EXPECT_EQ(bar()->previousButton(), nullptr) << "a range has no arrows";
    pumpUntil([&held] { return !held; }, 3000);
    EXPECT_EQ(host->findChild<QWidget *>(QStringLiteral("date_filter_drawer")), nullptr)
        << "a choice closes it";

    // A preset of the drawer keeps the bar's own label.
    page->openFilterDrawer();
    pumpEvents(5);
    // The first drawer is gone by now, so the new one has to be looked up again.
    drawer
        = static_cast<DateFilterDrawer *>(host->findChild<QWidget *>(QStringLiteral("date_filter_drawer")));
    ASSERT_NE(drawer, nullptr);
    QTest::mouseClick(
        drawer->findChild<DVTappable *>(QStringLiteral("date_filter_two_years")), Qt::LeftButton);
    settle();
    EXPECT_TRUE(page->presenter()->dateFilter.isThis2Year());
    EXPECT_EQ(bar()->title(), page->presenter()->dateFilter.getTitleForStat(true));
    // 12 months of 2023, 5 full months of 2024 and the live sheet for June make 18.
    EXPECT_EQ(shownMonths().size(), 18) << "January 2023 to May 2024 and the live June";
}

TEST_F(AssetTrendPageTest, TheBarStepsByYearButNotPastNowNorWhileLoading)
{
    ASSERT_NE(bar(), nullptr);
    ASSERT_NE(bar()->nextButton(), nullptr);
    // The filter stands at 2024, the year of the fixed clock, so a step forward has to leave it
    // unchanged.
    QTest::mouseClick(bar()->nextButton(), Qt::LeftButton);
    pumpEvents(3);
    EXPECT_EQ(page->presenter()->dateFilter.year, 2024) << "no year after now";

    // The flag is raised by hand to stand for a running load; no load has to be timed. It is
    // lowered again below, since the same click must then work.
    page->presenter()->loading = true;
    QTest::mouseClick(bar()->previousButton(), Qt::LeftButton);
    pumpEvents(3);
    EXPECT_EQ(page->presenter()->dateFilter.year, 2024) << "refused while a load runs";

    page->presenter()->loading = false;
    QTest::mouseClick(bar()->previousButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(page->presenter()->dateFilter.year, 2023);
    // A past year has all its 12 months and no live sheet.
    EXPECT_EQ(shownMonths().size(), 12);
    EXPECT_EQ(bar()->title(), DateFilter::newYearFilter(2023).getTitleForStat(true));
}

TEST_F(AssetTrendPageTest, TheNoticeTipsAreANumberedSheetWhoseButtonRetiresTheCard)
{
    Asset debt(uid);
    debt.assetId = 20;
    debt.icon = QString();
    debt.name = QStringLiteral("Owed");
    debt.type = Asset::typeDebtLoan;
    debt.stype = Asset::stypeDebt;
    // Finished, but with no finish time set: this combination is what brings up the notice and the
    // second tip checked below.
    debt.status = Asset::statusFinished;
    debt.money = -30;
    debt.incount = 1;
    debt.createtime = localSeconds(2024, 1, 2);
    debt.extra = AssetExtra();
    debt.extra->initmoney = -30;
    ASSERT_TRUE(awaitTask(AssetDao().insertOrReplace(debt)));
    // The page made its first load before this debt was stored, so it has to read the database
    // again before the notice can appear.
    awaitTask(page->presenter()->refreshFromDB(false));
    pumpEvents(3);
    ASSERT_TRUE(page->noticeShown());
    auto *notice = page->findChild<QWidget *>(QStringLiteral("asset_trend_notice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisibleTo(page));
    QTest::mouseClick(notice, Qt::LeftButton);
    pumpEvents(5);
    auto *sheet = static_cast<BaseTipsListSheet *>(
        host->findChild<QWidget *>(QStringLiteral("asset_trend_tips_list")));
    ASSERT_NE(sheet, nullptr);
    // The size is asserted first because the next check reads the second entry, which would be out
    // of range in a shorter list.
    ASSERT_EQ(static_cast<IndexTipsListSheet *>(sheet)->items().size(), 2);
    EXPECT_EQ(static_cast<IndexTipsListSheet *>(sheet)->items()[1].text,
        S::asset_record_tips_debtloan_no_finish_date_tips2());
    ASSERT_NE(sheet->confirmButton(), nullptr);
    EXPECT_TRUE(page->noticeShown()) << "opening the tips acknowledges nothing";
    // Confirming, not opening, is what retires the card. The choice is kept under a user key, so
    // it is checked there as well as on the page.
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    pumpEvents(5);
    EXPECT_FALSE(page->noticeShown());
    EXPECT_FALSE(notice->isVisibleTo(page));
    EXPECT_TRUE(KV::getUserBool(QStringLiteral("asset_trend_tipsv4_3")));
    EXPECT_EQ(nav->top()->name(), Routes::kAssetTrend) << "the sheet closed";
}

} // namespace
