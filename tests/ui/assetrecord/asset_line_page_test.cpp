// The value line page offscreen: a month's bills from its discrepancy, the
// one-time "Click to view" hint, the money field of a typed balance and the
// rules sheet.
#include "ui/assetrecord/asset_line_page.h"

#include "common/deploy/deploy_settings.h"
#include "common/time/local_date.h"
#include "core/kv/kv.h"
#include "database/asset_dao.h"
#include "generated/l10n/s.h"
#include "support/presenter_fixture.h"
#include "support/scoped_time_zone.h"
#include "ui/asset/asset_page_fixture.h"
#include "ui/billsheets/bill_list_by_asset_v2.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/tipssheet/index_tips_list_sheet.h"
#include "ui/widget/tipssheet/simple_sheet_confirm_button_widget.h"
#include "utils/money/dv_money_formatter.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Exercises the value line page for one account under a fixed clock and time zone. The set-up
// stores a cash account of 50 created on 2 March 2024 and stops the clock at noon on 15 June 2024,
// which gives the four monthly rows the tests count on. A test opens the page loaded, taps it by
// list row and column, and reads the outcome from the page's state, the top route or the widgets
// under the host.
class AssetLinePageTest : public AssetPageFixture {
protected:
    void SetUp() override
    {
        AssetPageFixture::SetUp();
        // The separators start-up fixes: typed money parses with them.
        DVMoneyFormatter::initFromNative();
        // The clock takes milliseconds while localSeconds gives seconds, hence the factor. The
        // account's creation time on the next line stays in seconds.
        clock->clock->setMs(localSeconds(2024, 6, 15, 12) * 1000);
        account = cash(50, localSeconds(2024, 3, 2));
        ASSERT_TRUE(awaitTask(AssetDao().insertOrReplace(account)));
    }
    void TearDown() override
    {
        DeploySettings::resetForTest();
        AssetPageFixture::TearDown();
    }
    // Waits for the load itself, so the rows are there when the page is returned and a test can
    // tap at once.
    AssetLinePage *open()
    {
        auto *page = new AssetLinePage(account, false);
        nav->pushPage(page, Routes::kAssetLine);
        awaitTask(page->state()->load());
        pumpEvents(3);
        return page;
    }
    // A tap in the middle of a column (0 month, 1 discrepancy, 2 balance) of list row `row`.
    void tapColumn(AssetLinePage *page, int row, int column)
    {
        // A column is a third of the width and the tap lands in its middle: at a width of 480,
        // columns 0, 1 and 2 are hit at x = 80, 240 and 400.
        const int w = page->listView()->viewport()->width();
        // List row 0 comes before the months, so list row n stands for rows[n - 1] in the page's
        // state.
        page->onRowClicked(row, QPoint(w / 6 + column * w / 3, 20));
        pumpEvents(5);
    }
    QString topRoute() const { return nav->top() ? nav->top()->name() : QString(); }

    // As a member it is built before SetUp runs, so the dates made there already use this zone,
    // whatever the machine is set to.
    ScopedTimeZone zone { "Asia/Shanghai" };
    Asset account { QString() };
};

TEST_F(AssetLinePageTest, TheDiscrepancyOpensTheMonthsBillsAndRetiresTheHintForGood)
{
    auto *page = open();
    ASSERT_EQ(page->state()->rows.size(), 4u) << "March to May and the live June";
    EXPECT_TRUE(page->state()->showClickHint);

    // List row 1 is March, and column 1 is its discrepancy.
    tapColumn(page, 1, 1);
    EXPECT_EQ(topRoute(), QStringLiteral("asset_line_month_bills"));
    EXPECT_FALSE(page->state()->showClickHint);
    // The fallback passed here is true, so a false answer proves that the tap stored the setting.
    EXPECT_FALSE(KV::getUserBool(QStringLiteral("asset_line_click"), true));

    // The creation month counts the initial amount; a later month does not.
    auto *march = page->_onTapDiff(0);
    ASSERT_NE(march, nullptr);
    EXPECT_EQ(march->filters().dateFilter, DateFilter::newMonthFilter(2024, 3));
    EXPECT_NE(march->findChild<QWidget *>(QStringLiteral("bill_list_asset_init_value")), nullptr);
    auto *april = page->_onTapDiff(1);
    ASSERT_NE(april, nullptr);
    EXPECT_EQ(april->filters().dateFilter, DateFilter::newMonthFilter(2024, 4));
    EXPECT_EQ(april->findChild<QWidget *>(QStringLiteral("bill_list_asset_init_value")), nullptr);

    // The setting is read while the page is being built, so no load is needed. This page never
    // goes to the navigator, so the test deletes it.
    auto *again = new AssetLinePage(account, false);
    EXPECT_FALSE(again->state()->showClickHint) << "the setting keeps it off on the next visit";
    delete again;
}

// The bar's year switcher moves the five-year window: back from 2020-2024,
// forward again but never past this year; the rows follow.
TEST_F(AssetLinePageTest, TheYearSwitcherMovesTheWindowAndTheRowsFollow)
{
    auto *page = open();
    auto *years = page->findChild<QWidget *>(QStringLiteral("range_year_switch"));
    ASSERT_NE(years, nullptr);
    auto *title = years->findChild<QLabel *>(QStringLiteral("range_year_title"));
    auto *left = years->findChild<QWidget *>(QStringLiteral("range_year_left"));
    auto *right = years->findChild<QWidget *>(QStringLiteral("range_year_right"));
    ASSERT_TRUE(title && left && right);
    EXPECT_EQ(title->text(), QStringLiteral("2020-2024"));
    EXPECT_FALSE(right->isEnabled()) << "nothing after this year";
    QTest::mouseClick(left, Qt::LeftButton, {}, left->rect().center());
    // Both ends move by a full window of five years, counted inclusively: 2020-2024 becomes
    // 2015-2019, with no year shared or skipped.
    ASSERT_TRUE(pumpUntil([&] { return page->state()->lastYear == 2019; }, 3000));
    EXPECT_EQ(page->state()->firstYear, 2015);
    EXPECT_EQ(title->text(), QStringLiteral("2015-2019"));
    QTest::mouseClick(right, Qt::LeftButton, {}, right->rect().center());
    ASSERT_TRUE(pumpUntil([&] { return page->state()->lastYear == 2024; }, 3000));
    // Waited for apart from lastYear, so the check holds whether the rows change together with the
    // year or after it.
    ASSERT_TRUE(pumpUntil([&] { return page->state()->rows.size() == 4u; }, 3000)) << "March to June again";
}

TEST_F(AssetLinePageTest, ATypedBalanceGoesThroughTheMoneyField)
{
    auto *page = open();
    // Adjusting has to be on before the tap, so that a tap on the balance column opens the money
    // field.
    page->state()->startAdjust();
    pumpEvents(3);
    // List row 2 is April, rows[1] in the state, and column 2 is the balance.
    tapColumn(page, 2, 2);
    // Searched from the host and not from the page, as the field need not be a child of the page.
    auto *field = host->findChild<QLineEdit *>(QStringLiteral("dv_input_v2_field"));
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, "1234.567");
    // The third decimal is dropped as it is typed, not rounded: 1234.567 stays at 1234.56 and does
    // not become 1234.57.
    EXPECT_EQ(field->text(), QStringLiteral("1234.56")) << "two decimals at most";
    QTest::keyClick(field, Qt::Key_Return);
    pumpEvents(3);
    // Return commits the text. The assert stops the test before an empty optional would be
    // dereferenced.
    ASSERT_TRUE(page->state()->rows[1].adjustedValue.has_value());
    EXPECT_DOUBLE_EQ(*page->state()->rows[1].adjustedValue, 1234.56);
    EXPECT_TRUE(page->state()->hasEdits);
}

TEST_F(AssetLinePageTest, TheRulesSheetLeadsToTheRulesDocumentOrSaysItHasNone)
{
    QList<QVariantMap> opened;
    NamedRoutes::define(Routes::kWebView, [&opened](const QVariantMap &args) {
        opened << args;
        return pageRoute(Routes::kWebView, new QWidget);
    });
    Navigator::setMain(nav);
    auto *page = open();
    // Opens the sheet and finds its list by object name. The cast is unchecked, but a missing
    // widget stays null through it, so callers assert on the result before use.
    auto rulesSheet = [&]() -> IndexTipsListSheet * {
        page->_showRules();
        pumpEvents(5);
        return static_cast<IndexTipsListSheet *>(
            host->findChild<QWidget *>(QStringLiteral("asset_line_rules_list")));
    };
    auto *sheet = rulesSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->items().size(), 3);
    EXPECT_EQ(sheet->items()[2].text, S::asset_line_tips_3());
    ASSERT_NE(sheet->confirmButton(), nullptr);

    // No documentation host: the sheet closes and nothing opens.
    DeploySettings::overrideForTest(QStringLiteral("help_site_url"), QString());
    // The sheet must close even though there is no document: the top route falls back to the page
    // below it.
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    pumpUntil([this] { return topRoute() == Routes::kAssetLine; }, 3000);
    EXPECT_EQ(topRoute(), Routes::kAssetLine);
    EXPECT_TRUE(opened.isEmpty());

    // The trailing slash on the host must not be doubled when the path is joined, as the expected
    // address shows.
    DeploySettings::overrideForTest(
        QStringLiteral("help_site_url"), QStringLiteral("https://help.example.test/"));
    // The first click closed the earlier sheet, so a new one is opened and the old pointer
    // replaced.
    sheet = rulesSheet();
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    pumpUntil([this] { return topRoute() == Routes::kWebView; }, 3000);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].value(QStringLiteral("url")).toString(),
        QStringLiteral("https://help.example.test/assetrecord/asset_line.html?innerwebview=1"));
    EXPECT_EQ(opened[0].value(QStringLiteral("title")).toString(), S::asset_line_see_rules());
    EXPECT_TRUE(opened[0].value(QStringLiteral("innerWebView")).toBool()) << "the in-app web page";
    // This fixture's tear-down does not reset the main navigator, so the test clears it itself
    // before nav goes away.
    Navigator::setMain(nullptr);
}

} // namespace
