/*
 * Checks the rules behind the statistics filter bar: when a filter counts as applied, the labels,
 * stepping between periods, changes to the shared providers and the placing of the currency
 * popover. Most tests run a table of cases, whose text names the failing row. Most rules work on
 * their arguments alone; the tests that go through statFilters() hold a Lease from before the
 * first access until they end.
 */
#include "core/statistics/stat_filter_rules.h"

#include "core/statistics/stat_filter_providers.h"
#include "stat_db_fixture.h"

#include <gtest/gtest.h>

namespace {

class StatFilterRulesTest : public StatDbFixture {
protected:
    void SetUp() override
    {
        StatDbFixture::SetUp();
        // Pins today to 14 March 2026. Filters made without a month and the picker's fallback
        // depend on it.
        setNow(2026, 3, 14);
    }
};

// The name is optional so that a missing name and an empty one can both be tested.
Category named(qint64 id, std::optional<QString> name)
{
    Category c;
    c.id = id;
    c.name = std::move(name);
    return c;
}

TEST_F(StatFilterRulesTest, FilterButtonCountsEverythingButTheMonthYearAndCurrency)
{
    DateFilter range;
    // Covers exactly the month of January, yet as a custom range it counts as a filter, while a
    // month filter does not.
    range.setTimeRangeFilter(localDateTime(2026, 1, 1), localDateTime(2026, 1, 31));
    Book current = book(1);
    Book other = book(2);
    Tag tag;
    tag.id = QStringLiteral("t1");
    struct Case {
        const char *what;
        DateFilter date;
        QList<Book> books;
        bool member;
        std::optional<TagsFilter> tags;
        std::optional<CategoriesFilter> categories;
        bool applied;
    } cases[] = {
        { "current book and month", DateFilter::newMonthFilter(), { current }, false, {}, {}, false },
        { "a whole year", DateFilter::newYearFilter(2025), { current }, false, {}, {}, false },
        { "all time", DateFilter(), { current }, false, {}, {}, false },
        { "an empty tag filter", DateFilter::newMonthFilter(), { current }, false, TagsFilter(), {}, false },
        { "an empty category filter", DateFilter::newMonthFilter(), { current }, false, {},
            CategoriesFilter(), false },
        { "a custom range", range, { current }, false, {}, {}, true },
        { "a second book", DateFilter::newMonthFilter(), { current, other }, false, {}, {}, true },
        { "another book alone", DateFilter::newMonthFilter(), { other }, false, {}, {}, true },
        { "no book at all", DateFilter::newMonthFilter(), {}, false, {}, {}, true },
        { "a member", DateFilter::newMonthFilter(), { current }, true, {}, {}, true },
        { "a tag", DateFilter::newMonthFilter(), { current }, false, TagsFilter(false, { tag }), {}, true },
        { "a category", DateFilter::newMonthFilter(), { current }, false, {},
            CategoriesFilter({ named(5, QStringLiteral("Food")) }), true },
    };
    for (const Case &c : cases) {
        // Made anew for each case, so no book or member carries over from the row before.
        BookFilter books;
        books.addAll(c.books);
        BookMemberFilter members;
        if (c.member)
            members.addMember(BookMember(1, QStringLiteral("Amy"), uid));
        // The 1 is the current book's id. Book 2 alone therefore counts as a filter although just
        // one book is chosen, and so does an empty choice.
        EXPECT_EQ(
            StatFilterRules::isFilterApplied(c.date, &books, 1, &members, c.tags, c.categories), c.applied)
            << c.what;
    }

    // The currency never counts, read from the shared providers too.
    StatFilterProviders::Lease lease;
    statFilters().setCurrencyFilter(CurrencyFilter(QStringLiteral("USD")));
    EXPECT_FALSE(StatFilterRules::isStatFilterApplied());
}

TEST_F(StatFilterRulesTest, CategoryLabelShowsOneNameOrTheFirstWithTheCount)
{
    struct Case {
        const char *what;
        std::optional<CategoriesFilter> filter;
        QString label;
    } cases[] = {
        { "no filter", std::nullopt, QString() },
        { "no categories", CategoriesFilter(), QString() },
        { "only nameless", CategoriesFilter({ named(1, std::nullopt), named(2, QString()) }), QString() },
        { "one", CategoriesFilter({ named(1, QStringLiteral("Food")) }), QStringLiteral("Food") },
        { "empty names dropped", CategoriesFilter({ named(1, QString()), named(2, QStringLiteral("Rent")) }),
            QStringLiteral("Rent") },
        { "three",
            CategoriesFilter({ named(1, QStringLiteral("Food")), named(2, QStringLiteral("Rent")),
                named(3, QStringLiteral("Bus")) }),
            QStringLiteral("Food 等3项") },
    };
    // Nameless categories are dropped before the count, so an empty name next to Rent gives plain
    // "Rent". With three names the suffix says 3, which includes the Food already shown.
    for (const Case &c : cases)
        EXPECT_EQ(StatFilterRules::categoriesLabel(c.filter), c.label) << c.what;
}

TEST_F(StatFilterRulesTest, ArrowStepsAcrossYearEndsAndStopAtTheLimits)
{
    DateFilter range;
    range.setTimeRangeFilter(localDateTime(2026, 1, 1), localDateTime(2026, 1, 31));
    // As a limit, this day lets February step to March, which has begun, but stops March before
    // April and 2026 before 2027. Going back, year 0 is the end.
    const QDateTime now = localDateTime(2026, 3, 14, 12);
    struct Case {
        const char *what;
        DateFilter from;
        bool previous;
        std::optional<QDateTime> maxDate;
        std::optional<DateFilter> to;
    } cases[] = {
        { "January back", DateFilter::newMonthFilter(2026, 1), true, {},
            DateFilter::newMonthFilter(2025, 12) },
        { "December forward", DateFilter::newMonthFilter(2025, 12), false, {},
            DateFilter::newMonthFilter(2026, 1) },
        { "a year back", DateFilter::newYearFilter(2026), true, {}, DateFilter::newYearFilter(2025) },
        { "year 0 back", DateFilter::newYearFilter(0), true, {}, std::nullopt },
        { "the current month forward with now as limit", DateFilter::newMonthFilter(2026, 3), false, now,
            std::nullopt },
        { "last month forward with now as limit", DateFilter::newMonthFilter(2026, 2), false, now,
            DateFilter::newMonthFilter(2026, 3) },
        { "the current year forward with now as limit", DateFilter::newYearFilter(2026), false, now,
            std::nullopt },
        { "a range has no steps", range, true, {}, std::nullopt },
        { "all time has no steps", DateFilter(), false, {}, std::nullopt },
    };
    for (const Case &c : cases) {
        const std::optional<DateFilter> to = StatFilterRules::stepPeriod(c.from, c.previous, c.maxDate);
        // Must stop the test on a mismatch, because the comparison below dereferences both values.
        // Two empty results are a match with nothing more to compare.
        ASSERT_EQ(to.has_value(), c.to.has_value()) << c.what;
        if (to) {
            EXPECT_TRUE(*to == *c.to) << c.what;
        }
    }
    // Agrees with stepPeriod: a range and all time have no next or previous period, so they get no
    // arrows.
    EXPECT_FALSE(StatFilterRules::hasArrows(range));
    EXPECT_FALSE(StatFilterRules::hasArrows(DateFilter()));
}

TEST_F(StatFilterRulesTest, PickerStartTitleAndPickedPeriod)
{
    DateFilter range;
    range.setTimeRangeFilter(localDateTime(2026, 1, 1), localDateTime(2026, 1, 31));
    // The picker only offers months and years, so a range opens it at the current month, March
    // 2026 by the test clock.
    EXPECT_TRUE(StatFilterRules::pickerStart(range) == DateFilter::newMonthFilter(2026, 3));
    EXPECT_TRUE(
        StatFilterRules::pickerStart(DateFilter::newYearFilter(2020)) == DateFilter::newYearFilter(2020));

    EXPECT_EQ(StatFilterRules::statBarTitle(DateFilter::newMonthFilter(2026, 3)), QStringLiteral("2026-03"));
    EXPECT_EQ(StatFilterRules::statBarTitle(DateFilter::newYearFilter(2026)), QStringLiteral("2026"));
    // A range has no title at all, whereas its spoken text below is an empty string. Callers have
    // to handle the two differently.
    EXPECT_EQ(StatFilterRules::statBarTitle(range), std::nullopt);
    // The spoken month has no leading zero, unlike the 03 in the title.
    EXPECT_EQ(StatFilterRules::spokenPeriod(DateFilter::newMonthFilter(2026, 3)),
        QStringLiteral("Year 2026, month 3"));
    EXPECT_EQ(StatFilterRules::spokenPeriod(DateFilter::newYearFilter(2026)), QStringLiteral("Year 2026"));
    EXPECT_EQ(StatFilterRules::spokenPeriod(range), QString());

    EXPECT_TRUE(StatFilterRules::pickedPeriod(DateFilter()).isAll());
    EXPECT_TRUE(
        StatFilterRules::pickedPeriod(DateFilter::newYearFilter(2024)) == DateFilter::newYearFilter(2024));
    EXPECT_TRUE(StatFilterRules::pickedPeriod(DateFilter::newMonthFilter(2024, 7))
        == DateFilter::newMonthFilter(2024, 7));
}

TEST_F(StatFilterRulesTest, PeriodAndCurrencyChangesReachTheProvidersThenReload)
{
    StatFilterProviders::Lease lease;
    StatFilterProviders &p = statFilters();
    // -1 stands for a part that is not set: without a month it selects the whole year, and without
    // both it selects all time.
    StatFilterRules::changeStatPeriod(2025, -1);
    EXPECT_TRUE(p.dateFilter() == DateFilter::newYearFilter(2025));
    StatFilterRules::changeStatPeriod(-1, -1);
    EXPECT_TRUE(p.dateFilter().isAll());
    StatFilterRules::changeStatCurrency(QStringLiteral("USD"));
    ASSERT_TRUE(p.currencyFilter());
    EXPECT_EQ(p.currencyFilter()->symbol(), QStringLiteral("USD"));
    StatFilterRules::changeStatCurrency(std::nullopt);
    EXPECT_FALSE(p.currencyFilter());
    // Four changes were made above, and each raised the counter by one, including the two that
    // cleared a filter.
    EXPECT_EQ(p.refresh(), 4);
}

TEST_F(StatFilterRulesTest, ThrottleDropsChangesWithin300Ms)
{
    StatChangeThrottle gate;
    EXPECT_TRUE(gate.accept(1000));
    // 299 ms after the accepted change is too early; exactly 300 ms is enough. The dropped change
    // must not restart the wait, or the one at 1300 would come just 1 ms later and be refused as
    // well.
    EXPECT_FALSE(gate.accept(1299));
    EXPECT_TRUE(gate.accept(1300));
    EXPECT_FALSE(gate.accept(1400)) << "measured from the last accepted change";
}

TEST_F(StatFilterRulesTest, CurrencyButtonAndRows)
{
    struct Case {
        const char *what;
        std::optional<QStringList> set;
        bool shown;
    } cases[] = {
        { "only the base currency", QStringList { QStringLiteral("CNY") }, false },
        { "one other currency", QStringList { QStringLiteral("USD") }, true },
        { "two currencies", QStringList { QStringLiteral("CNY"), QStringLiteral("USD") }, true },
        { "an empty set", QStringList {}, true },
        { "no set", std::nullopt, true },
    };
    // The button is hidden only when the set holds the base currency and nothing else. An empty or
    // absent set still shows it.
    for (const Case &c : cases)
        EXPECT_EQ(StatFilterRules::currencyButtonVisible(c.set, QStringLiteral("CNY")), c.shown) << c.what;

    EXPECT_EQ(StatFilterRules::currencyRowText(std::nullopt), QStringLiteral("All"));
    // With multi-currency off the brackets stay empty; with it on they hold the currency's sign.
    SessionContext::instance().setMultiCurrency(false);
    EXPECT_EQ(StatFilterRules::currencyRowText(QStringLiteral("USD")), QStringLiteral("USD ()"));
    SessionContext::instance().setMultiCurrency(true);
    EXPECT_EQ(StatFilterRules::currencyRowText(QStringLiteral("USD")), QStringLiteral("USD ($)"));
    // Switched off again because the session object is shared and would carry the flag beyond this
    // test.
    SessionContext::instance().setMultiCurrency(false);
}

TEST_F(StatFilterRulesTest, PopoverStaysInsideTheWindowAndPointsAtTheButton)
{
    const QSizeF window(800, 600);
    struct Case {
        const char *what;
        QRectF button;
        double widest;
        QSizeF window;
    } cases[] = {
        { "in the middle", QRectF(380, 10, 40, 40), 100, window },
        { "at the right edge", QRectF(756, 10, 40, 40), 100, window },
        { "at the left edge", QRectF(0, 10, 40, 40), 100, window },
        // Labels wider than the window: the panel still has a place.
        { "very long labels in a narrow window", QRectF(150, 10, 40, 40), 900, QSizeF(320, 600) },
        { "a window narrower than the margins", QRectF(0, 0, 10, 10), 50, QSizeF(20, 100) },
    };
    for (const Case &c : cases) {
        // The width follows the widest label but is limited by the window, so it has to be known
        // before the panel can be placed.
        const double w = CurrencyPopoverGeometry::panelWidth(c.widest, c.window.width());
        const CurrencyPopoverPlacement at = CurrencyPopoverGeometry::place(c.button, w, c.window);
        // 24 is the margin of 12 on both sides. For the window of 20 the difference is negative,
        // so the width must be 0.
        EXPECT_LE(at.width, std::max(0.0, c.window.width() - 24)) << c.what;
        // In a narrower window the two margins cannot both be kept, so the sides are checked only
        // from 24 up.
        if (c.window.width() >= 24) {
            EXPECT_GE(at.left, 12) << c.what;
            // The small allowance absorbs floating-point rounding.
            EXPECT_LE(at.left + at.width, c.window.width() - 12 + 1e-9) << c.what;
        }
        EXPECT_DOUBLE_EQ(at.top, c.button.bottom() + 8) << c.what;
        EXPECT_GE(at.pointerLeft, 12) << c.what;
    }

    // At the right edge the panel keeps 12 to the window's edge and the
    // pointer is still under the button's middle.
    const double w = CurrencyPopoverGeometry::panelWidth(100, 800);
    EXPECT_DOUBLE_EQ(w, 160);
    const CurrencyPopoverPlacement right = CurrencyPopoverGeometry::place(QRectF(740, 10, 40, 40), w, window);
    EXPECT_DOUBLE_EQ(right.left, 800 - 12 - 160);
    // The button's middle is 740 + 20 = 760 and the panel starts at 628. The pointer is 18 wide,
    // so its left edge lies 9 before the middle, at 760 - 9 - 628 = 123 inside the panel.
    EXPECT_DOUBLE_EQ(right.left + right.pointerLeft + 9, 760);
    // Further right the pointer stops 12 before the panel's end.
    const CurrencyPopoverPlacement edge = CurrencyPopoverGeometry::place(QRectF(770, 10, 30, 40), w, window);
    // The middle is now 785, which would put the pointer at 785 - 9 - 628 = 148. It is held at
    // 130, so that its 18 plus the margin of 12 end with the panel's 160.
    EXPECT_DOUBLE_EQ(edge.pointerLeft, 160 - 12 - 18);
}

} // namespace
