/*
 * Checks the calendar and layout arithmetic behind the period pickers: month slider chips, the
 * paged year window, book range steps, picker grids, drawer presets and custom ranges. These rules
 * are plain functions and small values, so the tests pass fixed dates and sizes and compare exact
 * results. The calendar tests run once for each time zone of the suite at the bottom, with the
 * fixture holding that zone for the length of a test. Filters are compared through describe, while
 * range ends are also checked in seconds, where a summer-time mistake would show.
 */
#include "core/period/book_range_mode.h"
#include "core/period/date_filter_drawer_rules.h"
#include "core/period/month_slider_rules.h"
#include "core/period/picker_grid_layout.h"
#include "core/period/year_window.h"

#include "common/time/local_date.h"
#include "support/scoped_time_zone.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Every calendar rule runs in a zone with summer time and in one without.
class PeriodRulesTest : public ::testing::TestWithParam<const char *> {
protected:
    // Set as the fixture is built, before the test body creates any date, since local date-times
    // and seconds depend on the zone in force.
    ScopedTimeZone zone { GetParam() };
};

// Turns a filter into text that can be compared. The order of the checks matters: all and ranges
// are ruled out first, and what remains is a year and month, where a whole year shows month -1, as
// in "2026/-1".
QString describe(const DateFilter &f)
{
    if (f.isAll())
        return QStringLiteral("all");
    if (f.start && f.end)
        return f.start->toString(QStringLiteral("yyyy-MM-dd hh:mm")) + QStringLiteral(" ~ ")
            + f.end->toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    return QStringLiteral("%1/%2").arg(f.year).arg(f.month);
}

TEST_P(PeriodRulesTest, MonthSliderChipsRunFromThisMonthBackTwelveYears)
{
    // The year's own chip comes before its months, and both years and months run backwards. With
    // 14 March 2026 the list holds 12 + 3 + 132 = 147 chips and ends at January 2015.
    const auto chips = MonthSliderRules::chips(QDate(2026, 3, 14));
    // 12 year chips, this year's months to March, 11 full years.
    ASSERT_EQ(chips.size(), size_t(12 + 3 + 132));
    const QStringList head { "2026/-1", "2026/3", "2026/2", "2026/1", "2025/-1", "2025/12" };
    for (int i = 0; i < head.size(); ++i)
        EXPECT_EQ(describe(chips[size_t(i)]), head[i]) << i;
    EXPECT_EQ(describe(chips.back()), "2015/1");

    // Indexes follow from the head of the list: 2026 takes places 0 to 3 with its year chip and
    // three months, so the 2025 year chip is 4 and December 2025 is 5.
    struct Case {
        int year, month;
        std::optional<int> index;
    } cases[] = {
        { 2026, -1, 0 }, { 2026, 3, 1 }, { 2026, 1, 3 }, { 2025, 0, 4 }, // month 0 asks for the year chip
        { 2025, 12, 5 }, { 2026, 4, std::nullopt }, // a later month has no chip
        { 2014, 12, std::nullopt }, // older than twelve years
    };
    for (const Case &c : cases)
        EXPECT_EQ(MonthSliderRules::chipIndex(chips, c.year, c.month), c.index) << c.year << "/" << c.month;
}

TEST_P(PeriodRulesTest, MonthSliderMarksAndFollowsOnlyYearsAndMonths)
{
    DateFilter range;
    range.setTimeRangeFilter(localDateTime(2026, 1, 10), localDateTime(2026, 6, 20));
    const DateFilter all;
    const DateFilter year = DateFilter::newYearFilter(2025);
    const DateFilter month = DateFilter::create(2025, 7);

    // Year and month must both agree: a chip for July 2025 is not marked while the whole of 2025
    // is chosen.
    EXPECT_TRUE(MonthSliderRules::isSelected(DateFilter::newYearFilter(2025), year));
    EXPECT_FALSE(MonthSliderRules::isSelected(DateFilter::create(2025, 7), year));
    EXPECT_TRUE(MonthSliderRules::isSelected(DateFilter::create(2025, 7), month));
    // A range and the all filter match no chip, even though the range lies inside 2026, and they
    // give the slider nothing to scroll to.
    for (const DateFilter &none : { range, all }) {
        for (const DateFilter &chip : MonthSliderRules::chips(QDate(2026, 3, 1)))
            ASSERT_FALSE(MonthSliderRules::isSelected(chip, none)) << describe(none).toStdString();
        EXPECT_FALSE(MonthSliderRules::scrollTarget(none)) << describe(none).toStdString();
    }
    EXPECT_EQ(MonthSliderRules::scrollTarget(year), (std::pair { 2025, -1 }));
    EXPECT_EQ(MonthSliderRules::scrollTarget(month), (std::pair { 2025, 7 }));

    // With no earlier filter anything counts as a change. Otherwise the values are compared, so an
    // equal filter built anew is no change.
    EXPECT_TRUE(MonthSliderRules::changed(std::nullopt, month));
    EXPECT_FALSE(MonthSliderRules::changed(DateFilter::create(2025, 7), month));
    EXPECT_TRUE(MonthSliderRules::changed(year, month));
}

TEST_P(PeriodRulesTest, YearWindowStaysInsideItsBounds)
{
    // Five years ending at the maximum; the left arrow pages back by five.
    YearWindow w(2026, -1, 2026);
    EXPECT_EQ(std::pair(w.start(), w.end()), std::pair(2022, 2026));
    EXPECT_TRUE(w.canGoLeft());
    EXPECT_FALSE(w.canGoRight());
    // Both ends move by five years, from 2022-2026 to 2017-2021, and going right returns to
    // exactly the first window.
    w.goLeft();
    EXPECT_EQ(std::pair(w.start(), w.end()), std::pair(2017, 2021));
    EXPECT_TRUE(w.canGoRight());
    w.goRight();
    EXPECT_EQ(std::pair(w.start(), w.end()), std::pair(2022, 2026));

    // A window cut at the maximum to one year.
    YearWindow cut(2023, -1, 2024);
    EXPECT_EQ(std::pair(cut.start(), cut.end()), std::pair(2019, 2023));
    // Five years on from 2019 would be 2024 to 2028. The maximum of 2024 cuts the end while the
    // start stays, which leaves one year.
    cut.goRight();
    EXPECT_EQ(std::pair(cut.start(), cut.end()), std::pair(2024, 2024));

    // The minimum holds the start.
    YearWindow low(2026, 2020, -1);
    EXPECT_EQ(std::pair(low.start(), low.end()), std::pair(2022, 2026));
    // Five years back would start at 2017, so the start is held at 2020 and the end follows it to
    // 2024. The window is moved rather than shortened, unlike the cut at the maximum.
    low.goLeft();
    EXPECT_EQ(std::pair(low.start(), low.end()), std::pair(2020, 2024));
    EXPECT_FALSE(low.canGoLeft());
    EXPECT_TRUE(low.canGoRight());
}

TEST_P(PeriodRulesTest, RangeRowReadsAndStepsTheBookRange)
{
    // The steps form a ring: monthly to annual, annual to all time, and all time back to monthly,
    // written as no range. Quarterly joins it at annual, and no step leads to quarterly.
    struct Case {
        std::optional<QString> range; // none: no configuration
        BookRangeMode::Mode mode;
        bool month;
        std::optional<QString> next;
        const char *day;
    } cases[] = {
        { std::nullopt, BookRangeMode::Mode::Monthly, true, "y", "01" },
        { "", BookRangeMode::Mode::Monthly, true, "y", "01" },
        { "m15", BookRangeMode::Mode::Monthly, true, "y", "15" },
        { "q", BookRangeMode::Mode::Quarterly, false, "y", "01" },
        { "y", BookRangeMode::Mode::Annual, false, "all", "01" },
        { "all", BookRangeMode::Mode::AllTime, false, std::nullopt, "01" },
    };
    for (const Case &c : cases) {
        // Keeps a missing configuration apart from one with an empty range; both must read as
        // monthly.
        const std::optional<BookConfig> config
            = c.range ? std::optional<BookConfig>(BookConfig(c.range)) : std::nullopt;
        const QString name = c.range.value_or(QStringLiteral("<none>"));
        EXPECT_EQ(BookRangeMode::modeOf(config), c.mode) << name.toStdString();
        EXPECT_EQ(BookRangeMode::isMonth(config), c.month) << name.toStdString();
        EXPECT_EQ(BookRangeMode::startDayText(config), c.day) << name.toStdString();
        const BookConfig next = BookRangeMode::next(config);
        EXPECT_EQ(next.range, c.next) << name.toStdString();
        // A custom start day never survives a step.
        EXPECT_EQ(next.startDay, 1) << name.toStdString();
    }
    // Sameness is judged by meaning: no configuration equals an empty one, while "m5" differs from
    // plain months because of its start day.
    EXPECT_TRUE(BookRangeMode::sameRange(std::nullopt, BookConfig()));
    EXPECT_TRUE(BookRangeMode::sameRange(std::nullopt, std::nullopt));
    EXPECT_FALSE(BookRangeMode::sameRange(std::nullopt, BookConfig(QStringLiteral("y"))));
    EXPECT_FALSE(BookRangeMode::sameRange(BookConfig(QStringLiteral("m5")), BookConfig()));
}

TEST_P(PeriodRulesTest, MonthPickerLayoutAndStartOffset)
{
    const auto wide = MonthPickerLayout::metrics(false);
    const auto small = MonthPickerLayout::metrics(true);
    // Twelve months in two columns need six rows, 6 * 52 = 312; the small form has three columns
    // and four rows, 4 * 52 = 208.
    EXPECT_EQ(wide.height(), 312);
    EXPECT_EQ(small.height(), 208);
    EXPECT_EQ(small.columns, 3);
    EXPECT_EQ(MonthPickerLayout::gridHeight(small.columns), 4 * 52);
    EXPECT_EQ(MonthPickerLayout::gridHeight(wide.columns), 6 * 52);

    // Both end years count, so 2036 - 1990 + 1 = 47, and index 46 is the oldest year.
    EXPECT_EQ(MonthPickerLayout::yearCount(1990, 2036), 47);
    EXPECT_EQ(MonthPickerLayout::yearAt(2036, 0), 2036);
    EXPECT_EQ(MonthPickerLayout::yearAt(2036, 46), 1990);
    EXPECT_EQ(MonthPickerLayout::initialOffset(2036, 2026), 312);
    // A year of -1 stands for no selection and starts the list at the top.
    EXPECT_EQ(MonthPickerLayout::initialOffset(2036, -1), 0);

    // Two cells in 216: (216 - 16) / 2 = 100 wide, rows 52 apart.
    EXPECT_EQ(MonthPickerLayout::cellRect(0, 216, 2, 16), QRectF(0, 0, 100, 52));
    // Index 3 in two columns is row 1, column 1, so x = 100 + 16 = 116 and y = 52.
    EXPECT_EQ(MonthPickerLayout::cellRect(3, 216, 2, 16), QRectF(116, 52, 100, 52));
    // The last argument mirrors the columns: the same cell keeps its row but moves to the left
    // edge.
    EXPECT_EQ(MonthPickerLayout::cellRect(3, 216, 2, 16, true), QRectF(0, 52, 100, 52));
    // Three columns share 216 - 2 * 8 = 200, and index 11 is row 3, column 2. The width is left as
    // a fraction, not rounded.
    EXPECT_EQ(MonthPickerLayout::cellRect(11, 216, 3, 8), QRectF(2 * (200.0 / 3 + 8), 156, 200.0 / 3, 52));

    EXPECT_TRUE(MonthPickerLayout::isSelected(2025, 2025, 3, 3));
    EXPECT_FALSE(MonthPickerLayout::isSelected(2024, 2025, 3, 3));
}

TEST_P(PeriodRulesTest, YearPickerNeverReadsPastAShortList)
{
    const auto years = YearPickerLayout::years(1990, 2036);
    ASSERT_EQ(years.size(), 47u);
    EXPECT_EQ(years.front(), 2036);
    EXPECT_EQ(years.back(), 1990);
    // The offsets equal the year's row times 40, less 80. The year 2000 is 36 places after 2036,
    // which in four columns is row 9, so 9 * 40 - 80 = 280. The newest year gives -80, so this
    // result is not held at zero.
    struct Case {
        int year;
        double offset;
    } cases[] = { { 2000, 280 }, { 2026, 0 }, { 2036, -80 }, { 1990, 360 } };
    for (const Case &c : cases)
        EXPECT_EQ(YearPickerLayout::initialOffset(years, 2036, c.year, 40), c.offset) << c.year;

    // Seven years are padded to 18 cells. The surplus cells carry no year, so a caller must test
    // the result of yearAt before using it.
    const auto shortList = YearPickerLayout::years(2020, 2026);
    EXPECT_EQ(YearPickerLayout::cellCount(shortList), 18);
    // A short list starts at the top, although the row sum would give 40 - 80 = -40.
    EXPECT_EQ(YearPickerLayout::initialOffset(shortList, 2026, 2020, 40), 0);
    EXPECT_EQ(YearPickerLayout::yearAt(shortList, 6), 2020);
    for (int i = 7; i < 18; ++i)
        EXPECT_FALSE(YearPickerLayout::yearAt(shortList, i)) << i;
    EXPECT_FALSE(YearPickerLayout::yearAt(shortList, -1));

    // Room for four rows and the three gaps between them: 4 * 40 + 3 * 20 = 220.
    EXPECT_EQ(YearPickerLayout::height(40), 220);
    // (380 - 60) / 4 = 80 wide, rows 40 high and 20 apart.
    EXPECT_EQ(YearPickerLayout::cellRect(5, 380, 40), QRectF(100, 60, 80, 40));
    // Eighteen cells in four columns fill five rows, the last one in part, with four gaps between
    // them.
    EXPECT_EQ(YearPickerLayout::contentHeight(18, 40), 5 * 40 + 4 * 20);
    // The present month is kept but the day becomes 1, so a day such as 31 August never has to fit
    // another year's month.
    EXPECT_EQ(YearPickerLayout::reportedDate(2019, QDate(2024, 8, 31)), QDate(2019, 8, 1));
    // Both bounds are themselves allowed: 1990 can be picked and 2037 cannot.
    EXPECT_TRUE(YearPickerLayout::isDisabled(2037, 1990, 2036));
    EXPECT_FALSE(YearPickerLayout::isDisabled(1990, 1990, 2036));
}

TEST_P(PeriodRulesTest, PeriodSheetStripAndMonthButtons)
{
    const auto strip = PeriodSheetLayout::stripYears(2036);
    EXPECT_EQ(strip.size(), 47u);
    EXPECT_EQ(strip.front(), 2036);
    EXPECT_EQ(strip.back(), 1990);
    // 2026 is the eleventh chip, so ten chips of 42 lie before it, on top of a fixed 160 that
    // applies even to the first chip.
    EXPECT_EQ(PeriodSheetLayout::stripOffset(2036, 2026), 10 * 42 + 160);
    EXPECT_EQ(PeriodSheetLayout::stripOffset(2036, 2036), 160);
    // A selected year past the end clamps to the first chip's offset.
    EXPECT_EQ(PeriodSheetLayout::stripOffset(2036, 2040), 160);
    EXPECT_EQ(PeriodSheetLayout::monthButtonWidth(400), 78);
}

TEST_P(PeriodRulesTest, DrawerPresetsAndDefaults)
{
    // Mid-January makes last month fall in the previous year, which a plain month minus one would
    // miss.
    const QDate today(2026, 1, 15);
    DateFilter twoYears = DateFilterDrawerRules::presetFilter(DateFilterDrawerRules::Preset::TwoYears, today);
    // The range runs from the start of last year to the end of this one. Its end is kept as
    // midnight of the last day, while getEndDayInSec reaches that day's final second.
    EXPECT_EQ(describe(twoYears), "2025-01-01 00:00 ~ 2026-12-31 00:00");
    EXPECT_EQ(twoYears.getStartDayInSec(), localSeconds(2025, 1, 1));
    EXPECT_EQ(twoYears.getEndDayInSec(), localSeconds(2027, 1, 1) - 1);

    DateFilter range;
    range.setTimeRangeFilter(localDateTime(2025, 1, 10), localDateTime(2025, 6, 20));
    // Default filters are this and last month, this and last year, and the exact two-year range.
    // The all filter is not among them.
    struct Case {
        const char *name;
        DateFilter filter;
        bool isDefault;
    } cases[] = {
        { "this month", DateFilter::create(2026, 1), true },
        { "last month over the turn of the year", DateFilter::create(2025, 12), true },
        { "two months ago", DateFilter::create(2025, 11), false },
        { "this year", DateFilter::newYearFilter(2026), true },
        { "last year", DateFilter::newYearFilter(2025), true },
        { "two years ago", DateFilter::newYearFilter(2024), false },
        { "two-year range", twoYears, true },
        { "all", DateFilter(), false },
        { "range", range, false },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DateFilterDrawerRules::isDefaultDateFilter(c.filter, today), c.isDefault) << c.name;
        const auto initial = DateFilterDrawerRules::initialFilter(c.filter, today);
        // The drawer takes over a filter as its starting value only when it is not a default one;
        // then it must come back unchanged.
        EXPECT_EQ(initial.has_value(), !c.isDefault) << c.name;
        if (initial) {
            EXPECT_EQ(describe(*initial), describe(c.filter)) << c.name;
        }
    }

    using DateFilterDrawerRules::Preset;
    // Only All can be marked by what the drawer opens with.
    for (Preset p : DateFilterDrawerRules::kPresets) {
        EXPECT_EQ(DateFilterDrawerRules::isMarked(p, DateFilter(), today), p == Preset::All);
        // With no filter chosen in the drawer, no preset is marked, not even All.
        EXPECT_FALSE(DateFilterDrawerRules::isMarked(p, std::nullopt, today));
        EXPECT_TRUE(DateFilterDrawerRules::isMarked(p, DateFilterDrawerRules::presetFilter(p, today), today));
    }
    EXPECT_FALSE(DateFilterDrawerRules::isMarked(Preset::TwoYears, range, today));

    // The flag asks for the start or the end of the range. A filter without dates, or no filter,
    // falls back to today.
    EXPECT_EQ(DateFilterDrawerRules::pickerSeed(range, true, today), QDate(2025, 1, 10));
    EXPECT_EQ(DateFilterDrawerRules::pickerSeed(range, false, today), QDate(2025, 6, 20));
    EXPECT_EQ(DateFilterDrawerRules::pickerSeed(DateFilter(), true, today), today);
    EXPECT_EQ(DateFilterDrawerRules::pickerSeed(std::nullopt, false, today), today);
}

TEST_P(PeriodRulesTest, CustomRangeCoversWholeMonthsAndRefusesInversion)
{
    using DateFilterDrawerRules::customRange;
    using DateFilterDrawerRules::monthStart;
    // Ends are whole months and the last one is included. Equal months are a valid range of one
    // month; an end before the start gives no filter, also when only the year shows the inversion.
    struct Case {
        int sy, sm, ey, em;
        std::optional<QString> range;
    } cases[] = {
        { 2026, 3, 2026, 5, "2026-03-01 00:00 ~ 2026-05-31 00:00" },
        // February of a leap year, and one month alone.
        { 2024, 2, 2024, 2, "2024-02-01 00:00 ~ 2024-02-29 00:00" },
        // Over the summer-time change and the turn of the year.
        { 2024, 10, 2025, 3, "2024-10-01 00:00 ~ 2025-03-31 00:00" },
        { 2026, 5, 2026, 3, std::nullopt },
        { 2026, 1, 2025, 12, std::nullopt },
    };
    for (const Case &c : cases) {
        const auto f = customRange(monthStart(c.sy, c.sm), monthStart(c.ey, c.em));
        ASSERT_EQ(f.has_value(), c.range.has_value()) << c.sy << "/" << c.sm;
        if (!f)
            continue;
        EXPECT_EQ(describe(*f), *c.range);
        // The range's last second is the end month's last second.
        EXPECT_EQ(f->getEndDayInSec(), localSeconds(c.ey, c.em + 1, 1) - 1);
        EXPECT_EQ(f->getStartDayInSec(), localSeconds(c.sy, c.sm, 1));
    }
}

TEST(PickerKeysTest, ArrowsAndPagesMoveInsideTheGrid)
{
    // The grid has 18 cells in four columns with pages of four rows, so an arrow moves by 1 or 4
    // and a page by 16. Page up from 3 would reach -13 and stops at 0, whereas an arrow that would
    // leave the grid gives no move. Keys that do not move give none either.
    struct Case {
        int key, index;
        std::optional<int> next;
    } cases[] = {
        { Qt::Key_Right, 0, 1 },
        { Qt::Key_Left, 0, std::nullopt },
        { Qt::Key_Down, 1, 5 },
        { Qt::Key_Up, 2, std::nullopt },
        { Qt::Key_Up, 6, 2 },
        { Qt::Key_PageDown, 1, 17 }, // a page of four rows stops at the last cell
        { Qt::Key_PageUp, 17, 1 },
        { Qt::Key_PageUp, 3, 0 },
        { Qt::Key_Down, 16, std::nullopt }, // arrows never leave the grid
        { Qt::Key_Return, 3, std::nullopt },
    };
    for (const Case &c : cases)
        EXPECT_EQ(PickerKeys::move(c.key, c.index, 18, 4, 4), c.next) << c.key << " at " << c.index;
}

INSTANTIATE_TEST_SUITE_P(Zones, PeriodRulesTest, ::testing::Values(kBerlinTz, "UTC0"),
    [](const ::testing::TestParamInfo<const char *> &i) {
        // Names follow the order of the values above, so a new zone needs a name here too. The
        // zone text itself is not used because GoogleTest allows only letters, digits and
        // underscores in these names.
        return std::string(i.index == 0 ? "Berlin" : "Utc");
    });

} // namespace
