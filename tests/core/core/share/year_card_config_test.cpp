/*
 * Checks the yearly share card, from saved bills to the figures, texts and colours on it. In the
 * database tests bills are saved, LocalStatHelper makes a TimeRangeStatistics from year and book
 * filters, prepare() is run on it, and ShareCardLoader turns it into a YearCardConfig. The loader
 * reads the bills again by the filters it is given, so these must match the ones behind the
 * statistics. The remaining tests need no database and call the card, its themes and the file
 * naming directly.
 */
#include "bean/filter/book_filter.h"
#include "common/money/decimal.h"
#include "core/share/share_card_loader.h"
#include "core/share/year_card_config.h"
#include "core/statistics/local_stat_helper.h"
#include "core/statistics/stat_db_fixture.h"
#include "database/installment_dao.h"
#include "generated/l10n/s.h"
#include "support/scoped_clock.h"
#include "utils/date_utils.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

class YearCardTest : public StatDbFixture {
protected:
    void SetUp() override
    {
        StatDbFixture::SetUp();
        // The card reads the user's registration from the held record.
        SessionContext::instance().setAccount(
            uid, heldToken(), Json { { "id", uid.toStdString() }, { "time", at(2020, 1, 1) } });
    }
    // The filter list holds a pointer to the local BookFilter, which is valid only because the
    // task is awaited before the function returns. prepare() follows the read, so callers get a
    // statistics that is ready for the card.
    TimeRangeStatistics statOf(int year)
    {
        BookFilter books(book());
        QList<StatFilterArg> filters { StatFilterArg(DateFilter::newYearFilter(year)),
            StatFilterArg(&books) };
        TimeRangeStatistics s = awaitTask(LocalStatHelper().stat(filters, std::nullopt));
        s.prepare();
        return s;
    }
    // The card as the share page gets it: a statistics read from the table
    // keeps only the count of its bills, so the loader reads the year's bills.
    std::optional<YearCardConfig> cardOf(
        int year, TimeRangeStatistics stat, std::optional<TagsFilter> tags = std::nullopt)
    {
        BookFilter books(book());
        ShareCardFilters filters;
        // The same year and book as in statOf(). A tag filter has to be passed in separately,
        // since it cannot be taken from the statistics here.
        filters.filters << StatFilterArg(DateFilter::newYearFilter(year)) << StatFilterArg(&books);
        if (tags)
            filters.filters << StatFilterArg(*tags);
        auto loaded = awaitTask(ShareCardLoader::load(year, std::move(stat), std::move(filters)));
        // A failed load becomes an empty optional, so tests check has_value() before they read a
        // figure.
        if (!loaded.ok())
            return std::nullopt;
        return loaded.value();
    }
    // Gives the first item with this label. The marker text keeps a missing item apart from one
    // whose value is empty or "0.00".
    static QString value(const QList<CardDataItem> &items, const QString &label)
    {
        for (const CardDataItem &i : items)
            if (i.label == label)
                return i.value;
        return QStringLiteral("<absent>");
    }
};

// A generated year against the statistics engine: the card's totals, its
// largest and smallest expense, its day count and its categories come out
// as the bills say.
TEST_F(YearCardTest, FiguresOfAGeneratedYearMatchTheStatistics)
{
    category(10, "Food", 0);
    category(11, "Rent", 0);
    category(12, "Fun", 0);
    category(20, "Salary", 1);
    // A fixed seed, so that a failure can be repeated.
    QRandomGenerator rng(77);
    std::vector<Bill> bills;
    // `smallest` starts above the highest amount that can be drawn, 500.00, so the first expense
    // replaces it.
    double spend = 0, income = 0, largest = 0, smallest = 1e9;
    std::set<QString> days;
    std::map<qint64, double> byCate;
    for (int i = 0; i < 300; ++i) {
        const bool isIncome = rng.bounded(5) == 0;
        const qint64 cate = isIncome ? 20 : 10 + rng.bounded(3);
        // Whole cents from 0.01 to 500.00; zero is never drawn, so each expense can count for the
        // smallest.
        const double money = (1 + rng.bounded(50000)) / 100.0;
        // Days stop at 28, which exists in every month, so no date can spill into the next month
        // or year.
        const qint64 t = at(2024, 1 + rng.bounded(12), 1 + rng.bounded(28), rng.bounded(24), rng.bounded(60));
        bills.push_back(bill(1000 + i, isIncome ? Bill::Income : Bill::Spend, money, t, cate));
        // A set of dates, so several bills on one day count once, and income days count as well.
        days.insert(time2Date(t));
        if (isIncome) {
            // Summed with the decimal helper and not with plain +, which would gather binary
            // rounding errors over 300 amounts.
            income = Decimal::add(income, money);
        } else {
            spend = Decimal::add(spend, money);
            largest = std::max(largest, money);
            smallest = std::min(smallest, money);
            byCate[cate] = Decimal::add(byCate[cate], money);
        }
    }
    // Next year's bill stays off the card.
    bills.push_back(bill(5000, Bill::Spend, 99999, at(2025, 1, 1, 0, 0), 10));
    save(bills);

    const TimeRangeStatistics stat = statOf(2024);
    const std::optional<YearCardConfig> card = cardOf(2024, stat);
    ASSERT_TRUE(card.has_value());
    EXPECT_DOUBLE_EQ(card->totalSpend, spend);
    EXPECT_DOUBLE_EQ(card->totalIncome, income);
    EXPECT_EQ(card->billCount, 300);
    EXPECT_DOUBLE_EQ(card->maxSpend, largest);
    EXPECT_DOUBLE_EQ(card->minSpend, smallest);
    EXPECT_EQ(card->recordDayCount, int(days.size()));
    // Categories are ranked by their summed expense, not by their number of bills. Income is not
    // in the map, so "Salary" can be neither of the two.
    const auto top
        = std::max_element(byCate.begin(), byCate.end(), [](auto a, auto b) { return a.second < b.second; });
    const auto low
        = std::min_element(byCate.begin(), byCate.end(), [](auto a, auto b) { return a.second < b.second; });
    // Both are dereferenced below, so a missing one has to end the test here.
    ASSERT_TRUE(card->maxCategory && card->minCategory);
    EXPECT_EQ(card->maxCategory->id, top->first);
    EXPECT_EQ(card->minCategory->id, low->first);
    EXPECT_EQ(card->regStartTime, at(2020, 1, 1));
    // The number of days since registration grows with the current date, so only a lower bound can
    // be checked.
    EXPECT_GE(card->regDayCount, 1);

    // The statistics is still at hand; only the user is gone, and that alone must prevent a card.
    signOutLocally();
    EXPECT_FALSE(YearCardConfig::fromTimeRangeStat(2024, stat).has_value()) << "no card without a user";
}

TEST_F(YearCardTest, AnEmptyYearKeepsTheAlwaysPresentItems)
{
    const std::optional<YearCardConfig> card = cardOf(2024, statOf(2024));
    ASSERT_TRUE(card.has_value());
    const QList<CardDataItem> items = card->getItems();
    QStringList labels;
    for (const CardDataItem &i : items)
        labels << i.label;
    // Compared as a whole list, so the order counts and an extra item, such as a bill count of
    // zero, would fail.
    EXPECT_EQ(labels,
        QStringList({ S::total_spend(), S::total_income(), S::share_card_max_spend(),
            S::share_card_min_spend(), S::share_card_type_zero_hint() }));
    EXPECT_EQ(value(items, S::share_card_max_spend()), "0.00");
    EXPECT_EQ(value(items, S::share_card_min_spend()), "0.00");
}

TEST_F(YearCardTest, SameDayAndRefundedBillsCountAsTheyShould)
{
    category(10, "Food", 0);
    std::vector<Bill> bills;
    // Two expenses on May 1, at 8:00 and 23:59, must make one day, while the income at midnight
    // already belongs to May 2.
    bills.push_back(bill(1, Bill::Spend, 30, at(2024, 5, 1, 8), 10));
    bills.push_back(bill(2, Bill::Spend, 40, at(2024, 5, 1, 23, 59), 10));
    bills.push_back(bill(3, Bill::Income, 5000, at(2024, 5, 2, 0, 0)));
    // Refunded in full: counted spend 0, so neither the largest nor the smallest.
    Bill refunded = bill(4, Bill::Spend, 7, at(2024, 6, 1), 10);
    refunded.extra = BillExtra();
    IdAmounts r;
    // Ties the refund to bill 5, which is saved below with the same amount: 7 spent less 7
    // refunded leaves 0.
    r.set(5, 7);
    refunded.extra->rfds = r;
    bills.push_back(refunded);
    bills.push_back(bill(5, Bill::Refund, 7, at(2024, 6, 1, 15)));
    save(bills);
    const std::optional<YearCardConfig> card = cardOf(2024, statOf(2024));
    ASSERT_TRUE(card.has_value());
    // The income of 5000 is no expense, so 40 is the largest. The smallest is 30, not the 7 that
    // was paid nor the 0 that is left of it.
    EXPECT_DOUBLE_EQ(card->maxSpend, 40);
    EXPECT_DOUBLE_EQ(card->minSpend, 30);
    EXPECT_EQ(card->recordDayCount, 3) << "May 1 once, May 2 and June 1";
    EXPECT_EQ(card->minCategory->id, card->maxCategory->id) << "one category is both";
}

TEST_F(YearCardTest, TheCardCountsOnlyTheBillsTheStatisticsFiltersKeep)
{
    category(10, "Food", 0);
    Tag trip;
    trip.id = QStringLiteral("trip");
    // Takes the bill by value and returns the changed copy, so it can wrap a bill inside the list
    // below.
    auto tagged = [&](Bill b) {
        b.extra = BillExtra();
        b.extra->tagIDs = QStringList { trip.id };
        return b;
    };
    // The untagged amounts 900 and 1 lie outside the tagged 80 and 20 on both sides, so a card
    // that ignored the tag would get both the largest and the smallest expense wrong.
    save({ tagged(bill(1, Bill::Spend, 80, at(2024, 3, 1), 10)),
        tagged(bill(2, Bill::Spend, 20, at(2024, 3, 9), 10)), bill(3, Bill::Spend, 900, at(2024, 4, 1), 10),
        bill(4, Bill::Spend, 1, at(2024, 5, 1), 10) });
    struct Case {
        const char *name;
        std::optional<TagsFilter> tags;
        int count;
        double largest, smallest;
        int days;
    } cases[] = {
        { "no filter", std::nullopt, 4, 900, 1, 4 },
        { "tag trip", TagsFilter(false, { trip }), 2, 80, 20, 2 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BookFilter books(book());
        QList<StatFilterArg> filters { StatFilterArg(DateFilter::newYearFilter(2024)),
            StatFilterArg(&books) };
        // The tag goes into the statistics here and into the loader through cardOf() below. Both
        // have to know it, or totals and single-bill figures would describe different bills.
        if (c.tags)
            filters << StatFilterArg(*c.tags);
        // As the statistics page holds it: read from the table, counted only.
        TimeRangeStatistics stat = awaitTask(LocalStatHelper().stat(filters, std::nullopt));
        stat.prepare();
        const std::optional<YearCardConfig> card = cardOf(2024, stat, c.tags);
        ASSERT_TRUE(card.has_value());
        EXPECT_EQ(card->billCount, c.count);
        EXPECT_DOUBLE_EQ(card->maxSpend, c.largest);
        EXPECT_DOUBLE_EQ(card->minSpend, c.smallest);
        EXPECT_EQ(card->recordDayCount, c.days);
    }
}

TEST_F(YearCardTest, HiddenTotalsDropOnlyTheTwoTotals)
{
    YearCardConfig c;
    c.totalSpend = 100;
    c.totalIncome = 50;
    c.billCount = 3;
    c.recordDayCount = 2;
    // Counted in the default mode first, so the test does not depend on how many items a card has.
    const qsizetype shown = c.getItems().size();
    c.dataMode = 2;
    const QList<CardDataItem> hidden = c.getItems();
    EXPECT_EQ(hidden.size(), shown - 2);
    EXPECT_EQ(value(hidden, S::total_spend()), "<absent>");
    // maxSpend was never set, yet its item stays with "0.00": hiding works on the two totals, not
    // on amounts in general.
    EXPECT_EQ(value(hidden, S::share_card_max_spend()), "0.00");
    EXPECT_EQ(value(hidden, S::share_card_bill_count()), "3" + S::search_page_count_suffix());
}

TEST(YearCardRules, TypeOfTheYearAndAmountTexts)
{
    // Taken as income less expense, the rows are -10000, 10000.01, 9999.99, -9999.99 and 0. A gap
    // of one cent under 10000 still gives the middle type, in either direction.
    const struct {
        double income, spend;
        QString title;
    } types[] = {
        { 10000, 20000, S::share_card_type_poor() },
        { 20000, 9999.99, S::share_card_type_rich() },
        { 9999.99, 0, S::share_card_type_zero() },
        { 0, 9999.99, S::share_card_type_zero() },
        { 0, 0, S::share_card_type_zero() },
    };
    for (const auto &t : types) {
        YearCardConfig c;
        c.totalIncome = t.income;
        c.totalSpend = t.spend;
        EXPECT_EQ(c.getType().title, t.title) << t.income << " - " << t.spend;
    }
    // Exactly one million is still written in full; the short form begins above it and keeps one
    // decimal, so 1234567 becomes "1.2M".
    EXPECT_EQ(YearCardConfig::beautyValue(1000000), formatMoney(1000000));
    EXPECT_EQ(YearCardConfig::beautyValue(1000000.01), "1.0M");
    EXPECT_EQ(YearCardConfig::beautyValue(1234567), "1.2M");
    EXPECT_EQ(YearCardConfig::beautyValue(0), "0.00");
}

TEST(YearCardRules, ThemesWrapBothWaysWithTheirDefaults)
{
    const QStringList names { "darkblue", "green", "ping", "wine", "red" };
    // In C++ the remainder of a negative number is negative or zero, hence the added 5: for -1 it
    // is -1 + 5 = 4, "red", and for -5 it is 0, "darkblue".
    for (int i = -5; i < 10; ++i)
        EXPECT_EQ(YearCardTheme::getTheme(i).name, names[((i % 5) + 5) % 5]) << i;
    const YearCardTheme blue = YearCardTheme::getTheme(0);
    // QColor::rgba() puts the opacity in the top byte. Background, captions and footer share the
    // colour 1F78CC here and differ only in that byte: 30, 96 and FF.
    EXPECT_EQ(blue.bgColor.rgba(), 0x301F78CCu);
    EXPECT_EQ(blue.subTextColor.rgba(), 0x961F78CCu);
    EXPECT_EQ(blue.footerColor().rgba(), 0xFF1F78CCu);
    EXPECT_EQ(blue.itemBoxColor().rgba(), 0x80FFFFFFu);
    const YearCardTheme green = YearCardTheme::getTheme(1);
    EXPECT_EQ(green.valueColor().rgba(), 0xFF555555u);
    EXPECT_EQ(green.subTextColor.rgba(), 0x96555555u) << "captions follow the value colour";
    const YearCardTheme red = YearCardTheme::getTheme(4);
    EXPECT_EQ(red.bgColor.rgba(), 0xFFC20C0Cu);
    EXPECT_EQ(red.footerColor().rgba(), 0xFF333333u);
    EXPECT_EQ(red.itemBoxColor().rgba(), 0x40222222u);
}

// A plan in a selected book whose amount and fee pass the largest expense
// becomes it; one in another book, or one only equal, changes nothing.
TEST(YearCardRules, InstalmentPlansRaiseTheLargestExpense)
{
    // Without a book the plan gets no data at all, so the code under test also meets a plan whose
    // book cannot be told.
    const auto plan = [](double money, double fee, std::optional<qint64> book) {
        Installment p = Installment::newInstance();
        p.totalMoney = money;
        p.totalFee = fee;
        if (book) {
            InstallmentData d;
            Category c(0);
            c.bookId = *book;
            d.category = c;
            p.data = d;
        }
        return p;
    };
    // The starting value is 1000 and only book 1 is selected. 900 + 200 in book 1 gives 1100, the
    // same plan in book 2 is passed over, and 900 + 100 is only equal. In the fourth row the plan
    // of 5000 has no book and is skipped, so 1000 + 1 wins.
    const struct {
        std::vector<Installment> plans;
        double expected;
    } cases[] = {
        { { plan(900, 200, 1) }, 1100 },
        { { plan(900, 200, 2) }, 1000 },
        { { plan(900, 100, 1) }, 1000 },
        { { plan(5000, 0, std::nullopt), plan(1000, 1, 1) }, 1001 },
        { {}, 1000 },
    };
    for (const auto &c : cases) {
        // A new card per row, since the call changes maxSpend in place.
        YearCardConfig card;
        card.maxSpend = 1000;
        card.raiseByInstallments(c.plans, { 1 });
        EXPECT_DOUBLE_EQ(card.maxSpend, c.expected);
    }
}

TEST(ShareCardFiles, NameCarriesTheCurrentYearAndFormatFollowsTheExtension)
{
    // The clock is held in early January 2031, so the year in the name must come from the current
    // date and not from the year a card shows.
    ScopedManualClock january(QDateTime(QDate(2031, 1, 3), QTime(9, 0)).toMSecsSinceEpoch());
    EXPECT_EQ(ShareCardLoader::savedFileName(), "Dovane-ShareCard-2031.jpg");
    EXPECT_EQ(ShareCardLoader::formatForPath("/tmp/a/Dovane-ShareCard-2031.jpg"), "JPEG");
    // The extension is matched without regard to case, and a path without one falls back to PNG.
    EXPECT_EQ(ShareCardLoader::formatForPath("C:/Users/me/card.JPEG"), "JPEG");
    EXPECT_EQ(ShareCardLoader::formatForPath("/tmp/card.png"), "PNG");
    EXPECT_EQ(ShareCardLoader::formatForPath("/tmp/card"), "PNG");
}

} // namespace
