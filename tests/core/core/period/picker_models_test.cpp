/*
 * Checks the state behind two period pickers, the year and month picker and the period sheet,
 * without any widgets. Each model is built from a caller's filter, changed by taps or mode
 * switches, and then asked for its current filter and whether the book's range has to be stored.
 * Today is passed in, so the fallback to the present year and month gives fixed answers. The suite
 * runs in two time zones because range filters are built from local times.
 */
#include "core/period/period_sheet_model.h"
#include "core/period/year_month_picker_model.h"

#include "common/time/local_date.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

namespace {

// Unlike a full description, a range is given as one word: these tests care about the kind of a
// filter, and about numbers only for years and months.
QString text(const DateFilter &f)
{
    if (f.isAll())
        return QStringLiteral("all");
    if (f.start)
        return QStringLiteral("range");
    return QStringLiteral("%1/%2").arg(f.year).arg(f.month);
}

DateFilter rangeFilter()
{
    DateFilter f;
    f.setTimeRangeFilter(localDateTime(2025, 1, 10), localDateTime(2025, 6, 20));
    return f;
}

class PickerModelsTest : public ::testing::TestWithParam<const char *> {
protected:
    ScopedTimeZone zone { GetParam() };
    // The source of every 2026 and every fallback to April expected below.
    const QDate today { 2026, 4, 9 };
};

TEST_P(PickerModelsTest, YearMonthPickerOpensOnTheFiltersKind)
{
    // A range has no mode of its own and opens the month view.
    struct Case {
        DateFilter filter;
        YearMonthPickerModel::Mode mode;
    } cases[] = {
        { DateFilter::create(2025, 3), YearMonthPickerModel::Month },
        { DateFilter::newYearFilter(2024), YearMonthPickerModel::Year },
        { DateFilter(), YearMonthPickerModel::All },
        { rangeFilter(), YearMonthPickerModel::Month },
    };
    for (const Case &c : cases)
        EXPECT_EQ(YearMonthPickerModel(c.filter).mode(), c.mode) << text(c.filter).toStdString();
}

TEST_P(PickerModelsTest, YearMonthPickerRangeRowSwitchesWithoutReporting)
{
    YearMonthPickerModel m(DateFilter::create(2025, 3));
    const std::optional<BookConfig> bookRange = BookConfig(QStringLiteral("y"));
    // Nothing has been chosen in the range row yet, so nothing is stored, even though the picker
    // shows months and the book is annual.
    EXPECT_FALSE(m.needsBookSave(bookRange));

    m.chooseRange(BookConfig(QStringLiteral("y")), today);
    EXPECT_EQ(m.mode(), YearMonthPickerModel::Year);
    // The switch moves to the present year and drops the March 2025 the picker was opened with.
    EXPECT_EQ(text(m.current()), "2026/-1");
    // The same range as the book's stores nothing; another range does.
    EXPECT_FALSE(m.needsBookSave(bookRange));
    // A book without configuration counts as monthly, so the chosen annual range differs from it.
    EXPECT_TRUE(m.needsBookSave(std::nullopt));
    EXPECT_EQ(text(m.pickYear(2019)), "2019/-1");

    m.chooseRange(BookConfig(QStringLiteral("all")), today);
    EXPECT_EQ(m.mode(), YearMonthPickerModel::All);
    EXPECT_TRUE(m.current().isAll());

    m.chooseRange(BookConfig(), today);
    EXPECT_EQ(m.mode(), YearMonthPickerModel::Month);
    // This year with no month marked.
    EXPECT_EQ(text(m.current()), "2026/-1");
    EXPECT_EQ(text(m.pickMonth(2024, 5)), "2024/5");
    // The last choice was plain months, which equals no configuration but differs from the annual
    // book. The comparison uses the latest choice, not the earlier "y" or "all".
    EXPECT_FALSE(m.needsBookSave(std::nullopt));
    EXPECT_TRUE(m.needsBookSave(bookRange));
}

TEST_P(PickerModelsTest, PeriodSheetStartsFromTheCallersFilter)
{
    // The month grid needs a year even when the filter has none to offer: all and range filters
    // take today's 2026, the others keep their own year.
    struct Case {
        DateFilter filter;
        DVYMonthYearModeV2 mode;
        int monthYear;
    } cases[] = {
        { DateFilter::create(2025, 3), DVYMonthYearModeV2::month, 2025 },
        { DateFilter::newYearFilter(2019), DVYMonthYearModeV2::year, 2019 },
        { DateFilter(), DVYMonthYearModeV2::all, 2026 },
        { rangeFilter(), DVYMonthYearModeV2::month, 2026 },
    };
    for (const Case &c : cases) {
        const PeriodSheetModel m(c.filter, today);
        EXPECT_EQ(m.mode(), c.mode) << text(c.filter).toStdString();
        EXPECT_EQ(m.monthYear(), c.monthYear) << text(c.filter).toStdString();
        // Opening alone is no mode change and leaves no configuration to store, whatever mode the
        // filter led to.
        EXPECT_FALSE(m.modeChanged());
        EXPECT_FALSE(m.newConfig());
    }
}

TEST_P(PickerModelsTest, PeriodSheetYearTapKeepsTheMonth)
{
    PeriodSheetModel m(DateFilter::create(2026, 4), today);
    m.tapYear(2023, today);
    EXPECT_EQ(m.monthYear(), 2023);
    EXPECT_EQ(text(m.pending()), "2023/4");
    // monthFilter joins the given month to the year just tapped, so 7 becomes July 2023.
    EXPECT_EQ(text(m.monthFilter(7)), "2023/7");

    // Without a pending month the present month is taken.
    PeriodSheetModel fromRange(rangeFilter(), today);
    // The range starts in January 2025, yet the result is April: the month comes from today, not
    // from the range.
    fromRange.tapYear(2021, today);
    EXPECT_EQ(text(fromRange.pending()), "2021/4");
}

TEST_P(PickerModelsTest, PeriodSheetModeSwitchesDecideWhatIsStored)
{
    const std::optional<BookConfig> noConfig;
    const std::optional<BookConfig> annual = BookConfig(QStringLiteral("y"));
    const std::optional<BookConfig> day5 = BookConfig(QStringLiteral("m5"));

    PeriodSheetModel m(DateFilter::create(2025, 3), today);
    // Choosing the mode already shown reports false and leaves nothing to store, although the
    // book's range is annual.
    EXPECT_FALSE(m.switchMode(DVYMonthYearModeV2::month, today));
    EXPECT_FALSE(m.needsBookSave(true, annual));

    ASSERT_TRUE(m.switchMode(DVYMonthYearModeV2::year, today));
    // A switch starts from the present period, so the 2025 of the opening filter is gone.
    EXPECT_EQ(text(m.pending()), "2026/-1");
    EXPECT_EQ(m.newConfig()->range, QString("y"));

    ASSERT_TRUE(m.switchMode(DVYMonthYearModeV2::month, today));
    EXPECT_EQ(text(m.pending()), "2026/4");
    EXPECT_EQ(m.monthYear(), 2026);
    // The configuration exists but its range is null, which is how plain months are written.
    EXPECT_EQ(m.newConfig()->range, std::nullopt);
    // Back to monthly: an annual book is stored, a book without
    // configuration is not; a sheet without the display mode stores nothing.
    EXPECT_TRUE(m.needsBookSave(true, annual));
    // Returning to months still counts as a switch; what prevents the write is that the book's
    // range already means the same.
    EXPECT_FALSE(m.needsBookSave(true, noConfig));
    EXPECT_FALSE(m.needsBookSave(false, annual));
    // A custom month start counts as another range.
    EXPECT_TRUE(m.needsBookSave(true, day5));

    ASSERT_TRUE(m.switchMode(DVYMonthYearModeV2::all, today));
    EXPECT_TRUE(m.pending().isAll());
    EXPECT_EQ(m.newConfig()->range, QString("all"));
    EXPECT_EQ(m.newConfig()->startDay, 1);
    EXPECT_TRUE(m.needsBookSave(true, day5));
}

INSTANTIATE_TEST_SUITE_P(Zones, PickerModelsTest, ::testing::Values(kAucklandTz, "UTC0"),
    [](const ::testing::TestParamInfo<const char *> &i) {
        // The names rely on the order of the values: index 0 is the first zone.
        return std::string(i.index == 0 ? "Auckland" : "Utc");
    });

} // namespace
