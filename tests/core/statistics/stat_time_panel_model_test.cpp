/*
 * Checks the panel that picks the period of the statistics, from six presets or a custom start and
 * end date. The model is built in one of two modes: with false it keeps the choice to itself, with
 * true it writes to the shared StatFilterProviders. Control runs from start() through tapPreset()
 * or checkCustomFilter() to, in the second mode, confirmCustom(). The tests read the result from
 * the model's own filter() and from the shared date filter, whose refresh() count shows how often
 * a change was applied.
 */
#include "core/statistics/stat_time_panel_model.h"

#include "core/statistics/stat_filter_providers.h"
#include "stat_db_fixture.h"

#include <gtest/gtest.h>

namespace {

class StatTimePanelModelTest : public StatDbFixture {
protected:
    void SetUp() override
    {
        StatDbFixture::SetUp();
        // The clock is set before any filter is made, because newMonthFilter() without arguments
        // takes the current month. On 14 March 2026 the presets stand for March, February, 2026,
        // 2025 and the two years together.
        setNow(2026, 3, 14);
        statFilters().setDateFilter(DateFilter::newMonthFilter());
    }
    // Gives the indices of the selected presets, so an empty list means none is marked. The order
    // is 0 all, 1 this month, 2 last month, 3 this year, 4 last year, 5 both years.
    static std::vector<int> marked(const StatTimePanelModel &m)
    {
        std::vector<int> out;
        const auto presets = m.presets();
        for (size_t i = 0; i < presets.size(); ++i)
            if (presets[i].selected)
                out.push_back(static_cast<int>(i));
        return out;
    }
    // Both bounds are local midnight, and the end is the last day itself, not the day after: the
    // two-year preset ends on 31 December 2026.
    static DateFilter range(QDate from, QDate to)
    {
        DateFilter f;
        f.setTimeRangeFilter(QDateTime(from, QTime(0, 0)), QDateTime(to, QTime(0, 0)));
        return f;
    }
    // Held as a member so that it lasts through the whole test, not just through SetUp().
    StatFilterProviders::Lease lease;
};

// start() compares the given period with the presets. A match marks that preset, even if the
// period came in as a plain range, as with 1 January 2025 to 31 December 2026. Otherwise a range
// shows its dates as custom ones, whereas an older month such as June 2024 shows neither a mark
// nor dates.
TEST_F(StatTimePanelModelTest, OpeningMarksThePresetOrShowsTheCustomDates)
{
    struct Case {
        const char *what;
        DateFilter initial;
        std::vector<int> marked;
        bool customShown;
    } cases[] = {
        { "this month", DateFilter::newMonthFilter(), { 1 }, false },
        { "last month", DateFilter::newMonthFilter(2026, 2), { 2 }, false },
        { "this year", DateFilter::newYearFilter(2026), { 3 }, false },
        { "last year", DateFilter::newYearFilter(2025), { 4 }, false },
        { "the two years", range(QDate(2025, 1, 1), QDate(2026, 12, 31)), { 5 }, false },
        { "a custom range", range(QDate(2026, 1, 5), QDate(2026, 2, 7)), {}, true },
        { "an older month", DateFilter::newMonthFilter(2024, 6), {}, false },
        { "all time", DateFilter(), { 0 }, false },
    };
    for (const Case &c : cases) {
        StatTimePanelModel m(false);
        m.start(c.initial);
        EXPECT_EQ(marked(m), c.marked) << c.what;
        // The range is optional and so are its two ends, so all three are tested before the custom
        // dates count as shown.
        const bool shown = m.customRange() && m.customRange()->start && m.customRange()->end;
        EXPECT_EQ(shown, c.customShown) << c.what;
        EXPECT_TRUE(m.filter() == c.initial) << c.what;
    }
    StatTimePanelModel none(false);
    none.start(std::nullopt);
    EXPECT_TRUE(none.filter().isAll()) << "without an initial period the panel keeps all";
}

TEST_F(StatTimePanelModelTest, PresetLabelsAndPeriods)
{
    StatTimePanelModel m(false);
    const auto presets = m.presets();
    ASSERT_EQ(presets.size(), 6u);
    EXPECT_EQ(presets[0].label, QStringLiteral("All"));
    EXPECT_EQ(presets[5].label, QStringLiteral("2025 ~ 2026"));
    m.tapPreset(4);
    EXPECT_TRUE(m.filter() == DateFilter::newYearFilter(2025));
    EXPECT_TRUE(statFilters().dateFilter() == DateFilter::newMonthFilter())
        << "confirm mode leaves the statistics";

    // The last month of January 2026 lies in the previous year, so the step back must change both
    // fields, to December 2025. The model is built after the clock has moved.
    setNow(2026, 1, 10);
    StatTimePanelModel january(false);
    january.tapPreset(2);
    EXPECT_TRUE(january.filter() == DateFilter::newMonthFilter(2025, 12)) << "last month in January";
}

// In this mode a single date changes nothing in filter(); the second date replaces the preset with
// the range. The clock times 15:00 and 9:00 of the picked dates are dropped, so both bounds come
// out as midnight.
TEST_F(StatTimePanelModelTest, ConfirmModeTakesTheRangeOnceBothDatesAreSet)
{
    StatTimePanelModel m(false);
    m.start(DateFilter::newMonthFilter());
    m.checkCustomFilter(localDateTime(2026, 1, 5, 15), true);
    EXPECT_EQ(marked(m), std::vector<int> { 1 }) << "half a range keeps the marked preset";
    EXPECT_TRUE(m.filter().isThisMonth());
    m.checkCustomFilter(localDateTime(2026, 2, 7, 9), false);
    EXPECT_TRUE(marked(m).empty());
    ASSERT_TRUE(m.filter().start && m.filter().end);
    EXPECT_EQ(*m.filter().start, localDateTime(2026, 1, 5));
    EXPECT_EQ(*m.filter().end, localDateTime(2026, 2, 7));
    EXPECT_FALSE(m.showConfirm()) << "no Confirm button in confirm mode";

    // A start after the end clears the end; an end before the start clears the start.
    m.checkCustomFilter(localDateTime(2026, 3, 1), true);
    // The new start of 1 March lies after the end of 7 February, so only the start is left.
    EXPECT_TRUE(m.customRange()->start && !m.customRange()->end);
    m.checkCustomFilter(localDateTime(2026, 2, 1), false);
    // The end of 1 February now lies before the start of 1 March, and this time the start gives
    // way: the date picked last wins.
    EXPECT_TRUE(!m.customRange()->start && m.customRange()->end);
    // A one-day range keeps both.
    m.checkCustomFilter(localDateTime(2026, 2, 1), true);
    EXPECT_TRUE(m.customRange()->start && m.customRange()->end);

    m.tapPreset(0);
    EXPECT_FALSE(m.customRange()) << "a preset drops the custom dates";
    EXPECT_TRUE(m.filter().isAll());
}

// Presets reach the shared filter on the tap, but a custom range is held back until
// confirmCustom(). The refresh() count tells the two apart: 0 after opening, 1 after the preset,
// and 2 after the confirmed range, so the picks of single dates do not raise it.
TEST_F(StatTimePanelModelTest, ApplyAtOnceWaitsForConfirmOfTheRangeButAppliesPresets)
{
    StatFilterProviders &p = statFilters();
    StatTimePanelModel m(true);
    m.start(DateFilter::newMonthFilter());
    EXPECT_EQ(p.refresh(), 0) << "opening changes nothing";
    m.tapPreset(3);
    EXPECT_TRUE(p.dateFilter() == DateFilter::newYearFilter(2026));
    EXPECT_EQ(p.refresh(), 1);

    m.checkCustomFilter(localDateTime(2026, 1, 5), true);
    // One date is not enough to offer Confirm; the button appears with the second.
    EXPECT_FALSE(m.showConfirm());
    m.checkCustomFilter(localDateTime(2026, 1, 20), false);
    EXPECT_TRUE(m.showConfirm());
    EXPECT_TRUE(p.dateFilter() == DateFilter::newYearFilter(2026))
        << "until Confirm the statistics keep their period";
    m.confirmCustom();
    ASSERT_TRUE(p.dateFilter().start && p.dateFilter().end);
    EXPECT_EQ(*p.dateFilter().end, localDateTime(2026, 1, 20));
    EXPECT_EQ(p.refresh(), 2);
}

// The wide statistics page's panel marks the period the page shows, however
// it was changed; the filter page's own choice waits for Confirm instead.
TEST_F(StatTimePanelModelTest, ThePanelThatAppliesAtOnceFollowsTheShownPeriod)
{
    // Both panels start on the same month and differ only in mode, so the second one shows that a
    // change from outside does not reach a panel that waits for Confirm.
    StatTimePanelModel wide(true);
    StatTimePanelModel page(false);
    wide.start(DateFilter::newMonthFilter());
    page.start(DateFilter::newMonthFilter());
    struct Case {
        const char *what;
        DateFilter shown;
        std::vector<int> marked;
    } cases[] = {
        { "the year switch", DateFilter::newYearFilter(2026), { 3 } },
        { "an arrow back", DateFilter::newYearFilter(2025), { 4 } },
        { "an older year", DateFilter::newYearFilter(2023), {} },
        { "the month switch", DateFilter::newMonthFilter(), { 1 } },
    };
    for (const Case &c : cases) {
        statFilters().setDateFilter(c.shown);
        // No call is made on the model between the change of the shared filter and this check, so
        // the model has to pick up the new period by itself. The year 2023 fits no preset and
        // leaves nothing marked.
        EXPECT_EQ(marked(wide), c.marked) << c.what;
        EXPECT_TRUE(wide.filter() == c.shown) << c.what;
        EXPECT_EQ(marked(page), std::vector<int> { 1 }) << c.what;
    }
    wide.tapPreset(2);
    EXPECT_TRUE(statFilters().dateFilter() == DateFilter::newLastMonthFilter()) << "a tap still applies";
    EXPECT_EQ(marked(wide), std::vector<int> { 2 });
}

} // namespace
