/*
 * Drives the statistics date bars, the currency filter button, the month or year switch and the
 * summary cells through taps, key presses and direct calls. The statistics date bar, the currency
 * button and the switch share the filters behind statFilters(): a tap changes them, their refresh
 * count goes up, and the control then redraws from them, so the tests check both ends. The plain
 * pick bar reports through its callback instead. The tests move the fixture's clock by hand to get
 * past the tap throttle.
 */
#include "../stat_ui_fixture.h"

#include "core/config/user_api_configs.h"
#include "ui/a11y/a11y_semantics.h"
#include "ui/statistics/controls/asset_init_value_widget.h"
#include "ui/statistics/controls/bill_stat_currency_action_button.h"
#include "ui/statistics/controls/common_stat_header_widget.h"
#include "ui/statistics/controls/date_filter_pick_widget.h"
#include "ui/statistics/controls/stat_date_filter_pick_widget.h"
#include "ui/statistics/controls/stat_title_widget2.h"
#include "ui/statistics/controls/stat_top_items_cell_widget.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/datepicker/date_picker_title_widget.h"
#include "ui/widget/monthpicker/month_switch_arrow_button.h"
#include "ui/widget/switch_button.h"

#include <gtest/gtest.h>

namespace {

class StatControlsTest : public StatUiFixture {
protected:
    void SetUp() override
    {
        // The fixture's setup comes first, then CNY becomes the base currency. The popover test
        // relies on it, since a list holding only CNY must hide the currency button.
        StatUiFixture::SetUp();
        SessionContext::instance().setBaseCurrency(QStringLiteral("CNY"));
    }
};

TEST_F(StatControlsTest, DateBarStepsOncePerThrottleWindow)
{
    auto *bar = showPage(new StatDateFilterPickWidget(false));
    EXPECT_EQ(bar->bar()->title(), QStringLiteral("2026-03"));
    EXPECT_EQ(bar->accessibleName(), QStringLiteral("Statistics date filter"));
    tap(find(QStringLiteral("stat_date_previous_button")));
    pumpEvents(10);
    EXPECT_TRUE(statFilters().dateFilter() == DateFilter::newMonthFilter(2026, 2));
    EXPECT_EQ(bar->bar()->title(), QStringLiteral("2026-02")) << "the bar follows the statistics";
    // No clock step lies between this tap and the first, so it falls in the same 300 ms window and
    // is dropped: the month stays at February and the refresh count at 1.
    tap(find(QStringLiteral("stat_date_previous_button")));
    pumpEvents(10);
    EXPECT_TRUE(statFilters().dateFilter() == DateFilter::newMonthFilter(2026, 2))
        << "a second tap within 300 ms";
    EXPECT_EQ(statFilters().refresh(), 1);

    clock->clock->advanceMs(300);
    // Return on the focused arrow must step like a tap, here from February back to March, now that
    // the window has run out.
    QWidget *next = find(QStringLiteral("stat_date_next_button"));
    next->setFocus();
    QTest::keyClick(next, Qt::Key_Return);
    pumpEvents(10);
    EXPECT_TRUE(statFilters().dateFilter() == DateFilter::newMonthFilter(2026, 3));

    // Picking all time removes the arrows.
    clock->clock->advanceMs(300);
    bar->bar()->onPicked(DateFilter());
    pumpEvents(10);
    EXPECT_TRUE(statFilters().dateFilter().isAll());
    // All time has no neighbouring period, so the arrows are gone rather than disabled, and code
    // using them must expect null.
    EXPECT_EQ(bar->bar()->previousButton(), nullptr);
    EXPECT_EQ(bar->bar()->nextButton(), nullptr);
}

TEST_F(StatControlsTest, DateBarAfterAThemeSwitchLooksBuiltInTheNewTheme)
{
    for (bool card : { false, true }) {
        SCOPED_TRACE(card ? "card style" : "plain");
        // The pass before ended in the dark theme. Without this reset the second pass would build
        // its bar dark already and the switch would test nothing.
        ThemeState::instance().setThemeId(kThemeIdLight);
        auto *switched = showPage(new StatDateFilterPickWidget(card));
        ThemeState::instance().setThemeId(kThemeIdDark);
        pumpEvents(5);
        // The keyboard focus ring depends on where the focus is, not on the theme.
        const auto unfocused = [](QWidget *w) {
            if (QWidget *f = QApplication::focusWidget())
                f->clearFocus();
            return w->grab().toImage();
        };
        // Pixels are compared, so a colour taken at construction and not refreshed on the switch
        // shows up as a difference.
        const QImage afterSwitch = unfocused(switched);
        auto *built = showPage(new StatDateFilterPickWidget(card));
        pumpEvents(5);
        EXPECT_EQ(afterSwitch, unfocused(built));
    }
    // The theme state is a shared instance, so the light theme is put back for later tests. The
    // check above is an EXPECT, so a mismatch still reaches this line.
    ThemeState::instance().setThemeId(kThemeIdLight);
}

TEST_F(StatControlsTest, PickBarGuardAndLimitAndRangeTitle)
{
    std::vector<DateFilter> got;
    DateFilterPickWidget::Fields f;
    f.dateFilter = DateFilter::newMonthFilter(2026, 3);
    f.onFilterChanged = [&](const DateFilter &d) { got.push_back(d); };
    // With 14 March as the latest date, April lies wholly beyond it, so the forward arrow from
    // March must do nothing even once the guard allows it.
    f.maxDate = localDateTime(2026, 3, 14, 12);
    bool allow = false;
    f.canSwitch = [&](bool) { return allow; };
    auto *bar = showPage(new DateFilterPickWidget(f));
    tap(bar->previousButton());
    EXPECT_TRUE(got.empty()) << "the guard blocks the arrows";
    allow = true;
    tap(bar->nextButton());
    EXPECT_TRUE(got.empty()) << "not past the latest date";
    tap(bar->previousButton());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0] == DateFilter::newMonthFilter(2026, 2));
    // February was reported, yet the label still names March: this owner only records the callback
    // and hands the bar no new filter.
    EXPECT_EQ(bar->centerButton()->accessibleName(),
        QStringLiteral("Choose statistics date, current Year 2026, month 3"));

    DateFilter range;
    range.setTimeRangeFilter(localDateTime(2026, 1, 1), localDateTime(2026, 1, 31));
    DateFilterPickWidget::Fields r;
    r.dateFilter = range;
    r.titleBuilder = [](const DateFilter &) { return std::optional<QString>(QStringLiteral("Trip")); };
    DateFilterPickWidget ranged(r);
    EXPECT_EQ(ranged.previousButton(), nullptr);
    EXPECT_EQ(ranged.title(), QStringLiteral("Trip"));
}

TEST_F(StatControlsTest, CurrencyPopoverChoosesTheStatisticsCurrency)
{
    BillStatCurrencyActionButton only(QStringList { QStringLiteral("CNY") }, false);
    EXPECT_FALSE(only.shown()) << "bills only in the base currency";

    auto *page = new QWidget;
    auto *button = new BillStatCurrencyActionButton(
        QStringList { QStringLiteral("CNY"), QStringLiteral("USD") }, false, page);
    button->setGeometry(420, 8, 40, 40);
    showPage(page);
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Currency filter, current All"));
    const CurrencyPopoverPlacement at = button->placement(QSizeF(host->size()));
    EXPECT_LE(at.left + at.width, host->width() - 12 + 1e-9) << "the panel stays 12 from the right edge";

    tap(button);
    pumpEvents(10);
    // The popover is a route of its own, so an open one counts as a second level, and choosing a
    // row must bring the depth back to 1.
    ASSERT_EQ(nav->depth(), 2);
    QWidget *usd = find(QStringLiteral("stat_currency_row_USD"));
    ASSERT_NE(usd, nullptr);
    ASSERT_NE(find(QStringLiteral("stat_currency_row_all")), nullptr);
    tap(usd);
    pumpEvents(20);
    EXPECT_EQ(nav->depth(), 1);
    ASSERT_TRUE(statFilters().currencyFilter());
    EXPECT_EQ(statFilters().currencyFilter()->symbol(), QStringLiteral("USD"));
    EXPECT_EQ(statFilters().refresh(), 1);
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Currency filter, current USD"));
    EXPECT_TRUE(button->toolTip().isEmpty()) << "the text button has no tooltip";

    tap(button);
    pumpEvents(10);
    tap(find(QStringLiteral("stat_currency_row_all")));
    pumpEvents(20);
    EXPECT_FALSE(statFilters().currencyFilter());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Currency filter, current All"));
}

TEST_F(StatControlsTest, PeriodSwitchStoresMonthOrYear)
{
    auto *title = showPage(new StatTitleWidget2);
    SwitchButton *segments = title->control()->control();
    EXPECT_EQ(segments->selectedIndex(), 0);
    tap(segments->segment(1));
    pumpEvents(10);
    EXPECT_TRUE(statFilters().dateFilter() == DateFilter::newYearFilter(2026));
    EXPECT_EQ(statFilters().refresh(), 1);
    EXPECT_EQ(title->control()->control()->selectedIndex(), 1);

    // The range lies in 2025 but the year segment must give 2026: the year comes from the current
    // date, not from the filter being replaced.
    DateFilter range;
    range.setTimeRangeFilter(localDateTime(2025, 1, 1), localDateTime(2025, 1, 31));
    statFilters().setDateFilter(range);
    pumpEvents(10);
    EXPECT_EQ(title->control()->control()->selectedIndex(), 0) << "a range shows the month segment";
    tap(title->control()->control()->segment(1));
    pumpEvents(10);
    EXPECT_TRUE(statFilters().dateFilter() == DateFilter::newYearFilter(2026)) << "the whole current year";
}

TEST_F(StatControlsTest, SmallViewsSpeakAndShowTheirFigures)
{
    // The fields are filled by position: caption, value text, tap handler, object name, spoken
    // label, amount, currency symbol, spoken caption. A new field in the middle would shift these
    // cases.
    struct Case {
        const char *what;
        StatTopItemsCellWidget::Fields fields;
        QString label;
    } cases[] = {
        { "a label wins",
            { "Expense", "¥12.00", {}, {}, QStringLiteral("Ready"), 12.0, QStringLiteral("¥"), {} },
            QStringLiteral("Ready") },
        { "caption and value text", { "Expense", "12.00", {}, {}, {}, {}, {}, {} },
            A11ySemantics::statMetricLabel(QStringLiteral("Expense"), QStringLiteral("12.00")) },
        { "a spoken caption with the amount",
            { "Exp", "12.00", {}, {}, {}, 12.0, QStringLiteral("$"), QStringLiteral("Expense") },
            A11ySemantics::statMetricLabelFromValue(QStringLiteral("Expense"), 12, QStringLiteral("$")) },
    };
    for (const Case &c : cases)
        EXPECT_EQ(StatTopItemsCellWidget::spokenLabel(c.fields), c.label) << c.what;

    int taps = 0;
    StatTopItemsCellWidget plain({ "Income", "1.00", {}, QStringLiteral("search_income"), {}, {}, {}, {} });
    EXPECT_FALSE(plain.isButton());
    EXPECT_EQ(plain.objectName(), QStringLiteral("search_income"));
    auto *cell
        = showPage(new StatTopItemsCellWidget({ "Income", "1.00", [&] { ++taps; }, {}, {}, {}, {}, {} }));
    EXPECT_TRUE(cell->isButton());
    tap(cell);
    EXPECT_EQ(taps, 1);

    DailyStatDetailHeaderLayout header(QStringLiteral("Details"), QStringLiteral("Date"));
    // Only the first caption comes from the caller. The other three are fixed, and the title is
    // not among them.
    EXPECT_EQ(header.captions(), (QStringList { "Date", "Income", "Expense", "Balance" }));

    Asset account;
    EXPECT_EQ(AssetInitValueWidget::amountText(account), QStringLiteral("0.00")) << "no extra record: zero";
    account.extra = AssetExtra();
    account.extra->initmoney = 12.5;
    EXPECT_EQ(AssetInitValueWidget::amountText(account), QStringLiteral("12.50"));
}

} // namespace
