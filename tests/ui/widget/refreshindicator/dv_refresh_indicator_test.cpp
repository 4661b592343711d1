#include "support/await.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/refreshindicator/dv_refresh_indicator.h"
#include "ui/widget/refreshindicator/dv_refresh_indicator_adaptive.h"
#include "ui/widget/refreshindicator/pull_gesture.h"

#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {
QCoro::Task<> countRefresh(int *count)
{
    ++*count;
    co_return;
}

class RefreshIndicatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ThemeState::instance().setThemeId(kThemeIdLight);
        list = std::make_unique<QListView>();
        QStringList rows;
        for (int i = 0; i < 100; ++i)
            rows << QString::number(i);
        list->setModel(new QStringListModel(rows, list.get()));
        list->resize(300, 400);
        list->show();
        pumpEvents(1);
    }
    std::unique_ptr<QListView> list;
    int refreshes = 0;
};
} // namespace

TEST_F(RefreshIndicatorTest, PullingFarEnoughFromTheTopRefreshesOnce)
{
    DVRefreshIndicatorOptions o;
    o.onRefresh = [this] { return countRefresh(&refreshes); };
    auto *indicator = new DVRefreshIndicator(list.get(), o);
    pullDown(list.get(), int(DVRefreshIndicator::kTriggerDistance) - 20);
    pumpEvents(1);
    EXPECT_EQ(refreshes, 0) << "not far enough";
    pullDown(list.get(), int(DVRefreshIndicator::kTriggerDistance) + 20);
    pumpEvents(1);
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(indicator->isRefreshing());
    EXPECT_EQ(indicator->pullDistance(), 0);
}

TEST_F(RefreshIndicatorTest, APullAwayFromTheTopOrSwitchedOffNeverRefreshes)
{
    DVRefreshIndicatorOptions o;
    o.onRefresh = [this] { return countRefresh(&refreshes); };
    auto *indicator = new DVRefreshIndicator(list.get(), o);
    list->verticalScrollBar()->setValue(100);
    pullDown(list.get(), 200);
    pumpEvents(1);
    EXPECT_EQ(refreshes, 0);
    list->verticalScrollBar()->setValue(0);
    indicator->setPullEnabled(false);
    pullDown(list.get(), 200);
    pumpEvents(1);
    EXPECT_EQ(refreshes, 0);
}

TEST_F(RefreshIndicatorTest, TheAdaptiveIndicatorPullsOnlyOnHarmony)
{
    using P = AdaptiveScrollBehavior::Platform;
    EXPECT_TRUE(DVRefreshIndicatorAdaptive::pullEnabledOn(P::HarmonyOS));
    for (P p : { P::Windows, P::Linux, P::MacOS, P::Android, P::IOS })
        EXPECT_FALSE(DVRefreshIndicatorAdaptive::pullEnabledOn(p));
    auto *indicator = DVRefreshIndicatorAdaptive::attach(
        list.get(), [this] { return countRefresh(&refreshes); }, P::Windows);
    EXPECT_EQ(indicator->edgeOffset(), 0);
    pullDown(list.get(), 200);
    pumpEvents(1);
    EXPECT_EQ(refreshes, 0);
}

TEST_F(RefreshIndicatorTest, StartedByCodeItRefreshesWithoutAPull)
{
    DVRefreshIndicatorOptions o;
    o.onRefresh = [this] { return countRefresh(&refreshes); };
    auto *indicator = new DVRefreshIndicator(list.get(), o);
    awaitTask(indicator->startRefresh());
    EXPECT_EQ(refreshes, 1);
}

TEST(RefreshIndicatorColour, SecondaryOnlyWhenThePrimaryIsPureWhite)
{
    for (bool dark : { false, true }) {
        const AppTheme theme = AppTheme::build(dark);
        const QColor expected = theme.color(ColorRole::Primary).rgba() == 0xFFFFFFFF
            ? theme.color(ColorRole::Secondary)
            : theme.color(ColorRole::Primary);
        EXPECT_EQ(DVRefreshIndicator::spinnerColor(theme), expected);
    }
}
