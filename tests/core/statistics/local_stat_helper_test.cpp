/*
 * Checks the statistics computed from stored bills, against sums worked by hand and against a
 * second route over the same rows. One fixture fills the test database with a March of bills, and
 * a derived one adds further rows and a second book. The tests load a period and look at its
 * totals, time groups, category trees, members and currencies. Where the two routes are compared,
 * figuresOf turns both results into text, the second coming from bills listed by BillDao and
 * passed to processStat. Rows have to be saved and the clock set with setNow before a load,
 * because day averages depend on today.
 */
#include "core/statistics/local_stat_helper.h"

#include "bean/filter/book_filter.h"
#include "bean/filter/book_member_filter.h"
#include "database/bill_figures_reader.h"
#include "stat_db_fixture.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextStream>

#include <functional>
#include <map>

namespace {

// saveMarch puts the bills in the database and run loads a period of book 1 from it. The amounts
// in saveMarch are built into expected values in several tests, such as 221.68 spent in the month,
// so a change to one bill means working those sums out again.
class LocalStatHelperTest : public StatDbFixture {
protected:
    // An argument left out adds no filter, while the date and the book are passed on each call.
    // The member filter stays the caller's and has to outlive the call. Categories are no part of
    // the filter list, as stat takes them separately.
    TimeRangeStatistics run(DateFilter date, std::optional<CurrencyFilter> currency = std::nullopt,
        const BookMemberFilter *members = nullptr, std::optional<TagsFilter> tags = std::nullopt,
        std::optional<CategoriesFilter> categories = std::nullopt)
    {
        // The filter list holds the address of this local, so the load must be over before the
        // function returns. That is why the task is awaited here and not handed back.
        BookFilter books(book());
        QList<StatFilterArg> filters { StatFilterArg(std::move(date)), StatFilterArg(&books) };
        if (members)
            filters << StatFilterArg(members);
        if (currency)
            filters << StatFilterArg(*currency);
        if (tags)
            filters << StatFilterArg(*tags);
        return awaitTask(LocalStatHelper().stat(filters, std::move(categories)));
    }

    // A March of every kind of bill, in book 1. Summer time starts on
    // 31 March at 02:00, so that day is 23 hours long.
    void saveMarch()
    {
        // The arguments are id, name, 0 for spending or 1 for income, then parent id and level for
        // a child. Lunch (101) therefore counts within Food (100), which the tree checks rely on.
        category(100, "Food", 0);
        category(101, "Lunch", 0, 100, 2);
        category(200, "Salary", 1);
        category(300, "Travel", 0);
        category(400, "Shopping", 0);
        // 998 is a child whose parent 999 is not in the table.
        category(998, "Orphan", 0, 999, 2);

        std::vector<Bill> bills;
        bills.push_back(bill(1, Bill::Spend, 10.10, at(2024, 3, 3, 10), 101));
        bills.push_back(bill(2, Bill::Spend, 20.20, at(2024, 3, 3, 18), 100));
        bills.push_back(bill(3, Bill::Income, 1000, at(2024, 3, 5), 200));
        // Its 50 must show up in totalFlagNotCount and stay out of the spending total, though the
        // bill still counts as one of the period's 20.
        Bill notCounted = bill(4, Bill::Spend, 50, at(2024, 3, 5, 13), 100);
        notCounted.setFlag(BillExtra::FlagNotCount);
        bills.push_back(notCounted);

        // `b` and one record of `recordType` against it, saved together.
        const auto withRecord = [&](Bill b, int recordType, qint64 recordId, double amount, qint64 when) {
            // The extra has to hold a value before its refund or reimbursement map can be set. It
            // replaces what the bill carried before, so flags or currencies would have to be set
            // after this point.
            b.extra = BillExtra();
            IdAmounts records;
            records.set(recordId, amount);
            if (recordType == Bill::Refund)
                b.extra->rfds = records;
            else
                b.extra->bxs = records;
            // Both sides are saved: the bill, whose map names the record's id and amount, and the
            // record as a bill of its own on its own day. With the month's 16 other bills the four
            // records make 20.
            bills.push_back(b);
            bills.push_back(bill(recordId, recordType, amount, when));
        };
        // Refunded in part (30 of 100) and beyond the amount (60 of 40).
        withRecord(bill(5, Bill::Spend, 100, at(2024, 3, 8), 100), Bill::Refund, 501, 30, at(2024, 3, 9));
        withRecord(
            bill(6, Bill::Spend, 40, at(2024, 3, 8, 9), 100), Bill::Refund, 601, 60, at(2024, 3, 9, 9));
        // Reimbursed 50 of 80 (30 left to spend) and 60 of 40 (20 earned).
        withRecord(
            bill(7, Bill::Baoxiao, 80, at(2024, 3, 10), 300), Bill::BaoxiaoRecord, 701, 50, at(2024, 3, 11));
        withRecord(bill(8, Bill::Baoxiao, 40, at(2024, 3, 10, 9), 300), Bill::BaoxiaoRecord, 801, 60,
            at(2024, 3, 11, 9));
        // Not reimbursed yet: no category.
        bills.push_back(bill(9, Bill::Baoxiao, 15, at(2024, 3, 10, 8), 300));

        Bill transfer = bill(10, Bill::Transfer, 500, at(2024, 3, 15, 8));
        // The 500 moved is not spending; only this fee of 2 reaches the total, under a category
        // entry of its own.
        transfer.setFeeOrCoupon(2);
        bills.push_back(transfer);
        bills.push_back(bill(11, Bill::InterestExpense, 7.77, at(2024, 3, 15, 9)));
        bills.push_back(bill(12, Bill::InterestIncome, 3.33, at(2024, 3, 15, 10)));

        Bill dollars = bill(13, Bill::Spend, 72.5, at(2024, 3, 20), 400);
        // The bill was paid as 10 dollars and is worth 72.5 in yuan. Without a currency filter it
        // adds 72.5, and under a dollar filter it adds 10.
        dollars.setCurrencyExtra(currencies("USD", 10, "CNY", 72.5, "CNY", 72.5));
        bills.push_back(dollars);

        // The short day: one bill before the switch, two after.
        bills.push_back(bill(14, Bill::Spend, 5, at(2024, 3, 31, 1, 30), 998));
        Bill other = bill(15, Bill::Spend, 3, at(2024, 3, 31, 3, 30), 400);
        other.userid = QStringLiteral("someone-else");
        // With no name stored, the member entry for this user is expected to read "None".
        other.userName.reset();
        bills.push_back(other);
        bills.push_back(bill(16, Bill::Spend, 1.11, at(2024, 3, 31, 23, 30), 100));
        // Outside the month on both sides.
        bills.push_back(bill(17, Bill::Spend, 999, at(2024, 2, 29, 23, 59), 100));
        bills.push_back(bill(18, Bill::Spend, 999, at(2024, 4, 1, 0, 0), 100));
        save(bills);
    }
};

// Looks through the top level only, so a child such as Lunch has to be reached through its
// parent's subStats. The pointer leads into the list and lasts as long as the list does; an id
// that is not there gives null.
const CategoryStat *find(const std::vector<CategoryStat> &list, qint64 id)
{
    for (const CategoryStat &c : list)
        if (c.category && c.category->id == id)
            return &c;
    return nullptr;
}

// Keeps the order of the list, so a comparison checks the order of the entries as well as which
// ones exist. An entry without a category or id shows as -1.
std::vector<qint64> idsOf(const std::vector<CategoryStat> &list)
{
    std::vector<qint64> ids;
    for (const CategoryStat &c : list)
        ids.push_back(c.category ? c.category->id.value_or(-1) : -1);
    return ids;
}

// Follows each bill of saveMarch into the totals, its category entry and its member. The
// comparison uses sums worked by hand, so an error shared by two ways of loading would still be
// seen here.
TEST_F(LocalStatHelperTest, AMonthOfEveryBillKindAddsUpToTheCent)
{
    saveMarch();
    setNow(2024, 4, 12);
    const TimeRangeStatistics r = run(DateFilter::newMonthFilter(2024, 3));

    // Spend: 10.10 + 20.20 + 70 + 7.77 + 72.5 + 5 + 3 + 1.11 plain, 30 left of a
    // reimbursement, a fee of 2. Income: 1000 + 3.33 plain, 20 reimbursed
    // beyond the amount, 20 refunded beyond the amount.
    EXPECT_DOUBLE_EQ(r.statSet.totalSpend(), 221.68);
    EXPECT_DOUBLE_EQ(r.statSet.totalIncome(), 1043.33);
    EXPECT_DOUBLE_EQ(r.statSet.totalFlagNotCount, 50);
    ASSERT_TRUE(r.bills);
    EXPECT_EQ(r.bills->size(), 20) << "refund and reimbursement records count as bills of the period";

    ASSERT_TRUE(r.spendCategoryStats && r.incomeCategoryStats);
    const auto &spend = *r.spendCategoryStats;
    // This is the order before prepare() ranks the list: Travel with 30 stands ahead of Shopping
    // with 75.5. 999 is the parent entry made for the orphan's missing parent, and the last two
    // are the fee and the interest paid.
    EXPECT_EQ(idsOf(spend), (std::vector<qint64> { 100, 300, 400, 999, 10021, -10024 }));
    const CategoryStat *food = find(spend, 100);
    ASSERT_TRUE(food);
    // 10.10 for Lunch, then 20.20, 70 left of the refunded 100, and 1.11. The bill of 40 with 60
    // refunded adds nothing here. Taking Lunch away leaves the 91.31 of selfValue.
    EXPECT_DOUBLE_EQ(food->statSet.totalSpend(), 101.41);
    EXPECT_DOUBLE_EQ(food->selfValue, 91.31) << "its own bills, without the child's";
    ASSERT_TRUE(food->subStats);
    ASSERT_EQ(food->subStats->size(), 1);
    EXPECT_EQ(food->subStats->front().category->name, QStringLiteral("Lunch"));
    EXPECT_DOUBLE_EQ(food->subStats->front().statSet.totalSpend(), 10.10);
    EXPECT_DOUBLE_EQ(find(spend, 300)->statSet.totalSpend(), 30) << "only the unreimbursed rest";
    EXPECT_DOUBLE_EQ(find(spend, 400)->statSet.totalSpend(), 75.5) << "the dollar bill in yuan";
    const CategoryStat *orphanParent = find(spend, 999);
    ASSERT_TRUE(orphanParent);
    // The parent's row does not exist, so its id serves as its name, and the orphan bill's 5 is
    // found beneath it.
    EXPECT_EQ(orphanParent->category->name, QStringLiteral("999"));
    EXPECT_DOUBLE_EQ(orphanParent->statSet.totalSpend(), 5);
    EXPECT_FALSE(orphanParent->subStats->empty());

    const CategoryStat *fee = find(spend, 10021);
    EXPECT_TRUE(fee->category->isSpecialType);
    EXPECT_EQ(fee->category->name, QStringLiteral("Fee"));
    EXPECT_EQ(fee->category->icon, QStringLiteral("assets/icons/cate_special_fee.png"));
    EXPECT_DOUBLE_EQ(fee->statSet.totalSpend(), 2);
    EXPECT_DOUBLE_EQ(find(spend, -10024)->statSet.totalSpend(), 7.77);

    const auto &income = *r.incomeCategoryStats;
    // Besides the salary there is the interest received, then 20 from reimbursing 60 on a bill of
    // 40, and 20 from refunding 60 on another bill of 40.
    EXPECT_EQ(idsOf(income), (std::vector<qint64> { 200, -20024, 20022, 20023 }));
    EXPECT_DOUBLE_EQ(find(income, 200)->statSet.totalIncome(), 1000);
    EXPECT_DOUBLE_EQ(find(income, -20024)->statSet.totalIncome(), 3.33);
    // The reimbursement and refund income rows hold their amounts as spend.
    EXPECT_DOUBLE_EQ(find(income, 20022)->statSet.totalSpend(), 20);
    EXPECT_DOUBLE_EQ(find(income, 20022)->statSet.totalIncome(), 0);
    EXPECT_DOUBLE_EQ(find(income, 20023)->statSet.totalSpend(), 20);

    ASSERT_TRUE(r.memberStats);
    ASSERT_EQ(r.memberStats->size(), 2);
    // The order of the members is not settled before prepare(), so each entry is recognised by its
    // user id. The two amounts, 218.68 and 3, make up the month's 221.68.
    for (const MemberStat &m : *r.memberStats) {
        if (m.userid == uid) {
            EXPECT_EQ(m.userName, QStringLiteral("Amy"));
            EXPECT_DOUBLE_EQ(m.statSet.totalSpend(), 218.68);
        } else {
            EXPECT_EQ(m.userName, QStringLiteral("None"));
            EXPECT_DOUBLE_EQ(m.statSet.totalSpend(), 3);
        }
    }
    ASSERT_TRUE(r.currencies);
    EXPECT_EQ(*r.currencies, (QSet<QString> { QStringLiteral("CNY"), QStringLiteral("USD") }));
}

// Checks which days get an entry, their order and the average entry at the end, in a month whose
// last day loses an hour to the clock change.
TEST_F(LocalStatHelperTest, DayEntriesFollowTheLocalCalendarAcrossTheShortDay)
{
    saveMarch();
    setNow(2024, 4, 12);
    const TimeRangeStatistics r = run(DateFilter::newMonthFilter(2024, 3));
    ASSERT_TRUE(r.timeGroupStats);
    const auto &groups = *r.timeGroupStats;
    std::vector<int> days;
    for (const auto &g : groups) {
        // The kind is checked before the cast below, because a static_cast to DayStat is valid
        // only for an entry that really is one.
        ASSERT_EQ(g->kind(), TimeGroupStat::Kind::day);
        if (!g->isAverage)
            days.push_back(fromSeconds(static_cast<const DayStat &>(*g).time).date().day());
    }
    // Newest first, and days without a bill have no entry. The 9th and the 11th are there through
    // their refund and reimbursement records alone, so a record opens a day just as a bill does.
    EXPECT_EQ(days, (std::vector<int> { 31, 20, 15, 11, 10, 9, 8, 5, 3 }));
    // 5 before the clock change, then 3 and 1.11 after it. Counting 24 hours back from the next
    // midnight would begin the day an hour too early.
    EXPECT_DOUBLE_EQ(groups.front()->statSet.totalSpend(), 9.11) << "the three bills of the 23-hour day";
    const auto &avg = *groups.back();
    ASSERT_TRUE(avg.isAverage);
    EXPECT_EQ(avg.averageCount, 31) << "a past month divides by all its days";
    EXPECT_DOUBLE_EQ(avg.statSet.pureSpend, 221.68 / 31) << "the quotient is not rounded";
    // The average belongs to no day, so its time is -1 and must not be turned into a date. The
    // loop above leaves it out by isAverage for that reason.
    EXPECT_EQ(static_cast<const DayStat &>(avg).time, -1);
    EXPECT_EQ(static_cast<const DayStat &>(avg).label, QStringLiteral("Average"));
}

// Checks the number of days the average divides by. A month still running counts up to today, or
// up to its last bill if that lies later, and a finished month counts in full. With two bills of
// 10 and today the 12th, the average is 20 / 12.
TEST_F(LocalStatHelperTest, DayAverageDividesByTheDaysElapsed)
{
    struct Case {
        const char *what;
        // With "m15", month 3 runs from 15 March to 14 April: 17 days and 14 days make the 31 of
        // the finished case. On 20 March the days from the 15th to the 20th give 6.
        std::optional<QString> range; // the book's month range
        QDate now;
        std::vector<QDate> billDays;
        int month;
        qint64 days;
    } cases[] = {
        { "today inside the month", std::nullopt, { 2024, 3, 12 }, { { 2024, 3, 2 }, { 2024, 3, 5 } }, 3,
            12 },
        { "a bill later than today", std::nullopt, { 2024, 3, 12 }, { { 2024, 3, 20 } }, 3, 20 },
        { "a past month", std::nullopt, { 2024, 5, 1 }, { { 2024, 3, 1 } }, 3, 31 },
        { "February of a leap year", std::nullopt, { 2024, 6, 1 }, { { 2024, 2, 29 } }, 2, 29 },
        { "month from the 15th, past", QStringLiteral("m15"), { 2024, 6, 1 }, { { 2024, 4, 14 } }, 3, 31 },
        { "month from the 15th, running", QStringLiteral("m15"), { 2024, 3, 20 }, { { 2024, 3, 16 } }, 3, 6 },
    };
    // Runs on through the cases, so that an id is not used twice.
    qint64 id = 1000;
    for (const Case &c : cases) {
        // The cases share one database, and a bill left from the case before could fall in the
        // same month and change the sum.
        awaitTask(DBProvider::db().run<void>(
            [](SqlConnection &conn) { conn.execute(QStringLiteral("DELETE FROM user_bill")); }));
        std::vector<Bill> bills;
        for (const QDate &d : c.billDays)
            bills.push_back(bill(++id, Bill::Spend, 10, at(d.year(), d.month(), d.day())));
        save(bills);
        setNow(c.now.year(), c.now.month(), c.now.day());
        // run() takes the book with its default month, so the filters are put together here to
        // carry the case's month range.
        BookFilter books(book(1, c.range));
        const QList<StatFilterArg> filters { StatFilterArg(DateFilter::newMonthFilter(2024, c.month)),
            StatFilterArg(&books) };
        const TimeRangeStatistics r = awaitTask(LocalStatHelper().stat(filters, std::nullopt));
        ASSERT_TRUE(r.timeGroupStats) << c.what;
        const auto &avg = *r.timeGroupStats->back();
        ASSERT_TRUE(avg.isAverage) << c.what;
        EXPECT_EQ(avg.averageCount, c.days) << c.what;
        EXPECT_DOUBLE_EQ(avg.statSet.pureSpend, 10.0 * c.billDays.size() / c.days) << c.what;
    }
}

// Checks how the length and kind of a period choose its grouping, and what its average divides by.
// Grouped by day, the divisor is the days of the period. Grouped by month or year, it is the
// number of entries, so 2024 gives 40 / 4 and all time 45 / 3.
TEST_F(LocalStatHelperTest, PeriodsGroupByDayMonthOrYear)
{
    setNow(2025, 6, 1);
    std::vector<Bill> bills;
    qint64 id = 0;
    // 2024: four months; the last second of the year belongs to it.
    for (int m : { 1, 4, 7 })
        bills.push_back(bill(++id, Bill::Spend, 10, at(2024, m, 10)));
    // With the next bill this tests the turn of the year to the second: this one belongs to
    // December 2024 and the other opens 2025.
    bills.push_back(bill(++id, Bill::Spend, 10, localSeconds(2024, 12, 31, 23, 59, 59)));
    bills.push_back(bill(++id, Bill::Income, 40, localSeconds(2025, 1, 1, 0, 0, 0)));
    bills.push_back(bill(++id, Bill::Spend, 5, at(2022, 5, 5)));
    save(bills);

    // 2024 is a leap year, so 1 January to 30 December is 365 days and one more day makes 366.
    // That single day moves the grouping from days to years. It also brings in the bill of 31
    // December at 23:59:59, so the spending goes from 30 to 40.
    DateFilter days365;
    days365.setTimeRangeFilter(localDateTime(2024, 1, 1), localDateTime(2024, 12, 30));
    DateFilter days366;
    days366.setTimeRangeFilter(localDateTime(2024, 1, 1), localDateTime(2024, 12, 31));

    struct Case {
        const char *what;
        DateFilter date;
        TimeGroupStat::Kind kind;
        int entries;
        qint64 averageCount;
        double spend;
    } cases[] = {
        { "a year groups by month", DateFilter::newYearFilter(2024), TimeGroupStat::Kind::month, 4, 4, 40 },
        { "365 days group by day", days365, TimeGroupStat::Kind::day, 3, 365, 30 },
        { "366 days group by year", days366, TimeGroupStat::Kind::year, 1, 1, 40 },
        { "all time groups by year", DateFilter(), TimeGroupStat::Kind::year, 3, 3, 45 },
        { "a year with one bill", DateFilter::newYearFilter(2022), TimeGroupStat::Kind::month, 1, 1, 5 },
    };
    for (const Case &c : cases) {
        const TimeRangeStatistics r = run(c.date);
        EXPECT_DOUBLE_EQ(r.statSet.totalSpend(), c.spend) << c.what;
        ASSERT_TRUE(r.timeGroupStats) << c.what;
        const auto &groups = *r.timeGroupStats;
        // One more than the case's entries, for the average that closes the list and has the same
        // kind as the others.
        ASSERT_EQ(static_cast<int>(groups.size()), c.entries + 1) << c.what;
        for (const auto &g : groups)
            EXPECT_EQ(g->kind(), c.kind) << c.what;
        EXPECT_EQ(groups.back()->averageCount, c.averageCount) << c.what;
        EXPECT_DOUBLE_EQ(groups.back()->statSet.pureSpend, c.spend / c.averageCount) << c.what;
    }

    const TimeRangeStatistics year = run(DateFilter::newYearFilter(2024));
    const auto &months = *year.timeGroupStats;
    EXPECT_EQ(static_cast<const MonthStat &>(*months.front()).month, 12) << "newest first";
    // The average entry again, marked by a month of -1 as a day average is by a time of -1.
    EXPECT_EQ(static_cast<const MonthStat &>(*months.back()).month, -1);
    const TimeRangeStatistics all = run(DateFilter());
    // 2025 holds income only, and still it is an entry and counts among the three years that the
    // all-time average divides by.
    EXPECT_EQ(static_cast<const YearStat &>(*all.timeGroupStats->front()).year, 2025);
    EXPECT_DOUBLE_EQ(all.timeGroupStats->front()->statSet.totalIncome(), 40)
        << "the first second of a year opens that year";
}

// Applies one filter at a time to the same March, so each expected value can be read off the bills
// in saveMarch. The last part loads with an empty book filter.
TEST_F(LocalStatHelperTest, FiltersNarrowTheBillsAndTheCurrencyFilterKeepsItsOwnCurrency)
{
    saveMarch();
    setNow(2024, 4, 12);
    const DateFilter march = DateFilter::newMonthFilter(2024, 3);

    const TimeRangeStatistics dollars = run(march, CurrencyFilter(QStringLiteral("USD")));
    EXPECT_DOUBLE_EQ(dollars.statSet.totalSpend(), 10) << "the dollar bill at its dollar amount";
    EXPECT_DOUBLE_EQ(dollars.statSet.totalIncome(), 0);
    EXPECT_EQ(*dollars.currencies, (QSet<QString> { QStringLiteral("CNY"), QStringLiteral("USD") }))
        << "left-out currencies are still listed";
    EXPECT_EQ(idsOf(*dollars.spendCategoryStats), (std::vector<qint64> { 400 }));

    // Only bill 15 is by this user, which leaves 3 spent and a single member entry.
    BookMemberFilter members(BookMember(1, QStringLiteral("Them"), QStringLiteral("someone-else")));
    const TimeRangeStatistics theirs = run(march, std::nullopt, &members);
    EXPECT_DOUBLE_EQ(theirs.statSet.totalSpend(), 3);
    ASSERT_EQ(theirs.memberStats->size(), 1);

    // Only the id is filled in. The 91.31 is Food's 101.41 without the 10.10 of Lunch.
    Category food = Category(0);
    food.id = 100;
    const TimeRangeStatistics onlyFood
        = run(march, std::nullopt, nullptr, std::nullopt, CategoriesFilter({ food }));
    EXPECT_DOUBLE_EQ(onlyFood.statSet.totalSpend(), 91.31) << "exact ids: the child Lunch stays out";

    BookFilter none;
    // run() always adds book 1, so the list with an empty book filter is built by hand.
    const QList<StatFilterArg> noBook { StatFilterArg(march), StatFilterArg(&none) };
    const TimeRangeStatistics empty = awaitTask(LocalStatHelper().stat(noBook, std::nullopt));
    EXPECT_DOUBLE_EQ(empty.statSet.totalSpend(), 0);
    // With no book the lists are absent and not merely empty, so a reader of the result has to
    // test each one before using it.
    EXPECT_FALSE(empty.timeGroupStats || empty.spendCategoryStats || empty.memberStats || empty.bills);
}

// Before prepare() the lists are in the order they were built; afterwards the largest amount comes
// first.
TEST_F(LocalStatHelperTest, PrepareRanksTheListsLargestFirst)
{
    saveMarch();
    setNow(2024, 4, 12);
    TimeRangeStatistics r = run(DateFilter::newMonthFilter(2024, 3));
    r.prepare();
    // The amounts behind this order are 101.41, 75.5, 30, 7.77, 5 and 2.
    EXPECT_EQ(idsOf(*r.spendCategoryStats), (std::vector<qint64> { 100, 400, 300, -10024, 999, 10021 }));
    EXPECT_EQ(r.memberStats->front().userid, uid);
}

// Every figure of a statistics as text, to compare two of them whole.
QString figuresOf(const StatSet &s)
{
    // The comparisons below see only the figures named here. A field added to StatSet stays
    // unchecked until it joins this list or the list of counts.
    const double amounts[] = { s.incomeIn, s.baoxiaoIn, s.refundIn, s.transferIn, s.creditHuanKuanIn,
        s.zhaiwuShouKuanIn, s.zhaiwuLixiInflow, s.pureIncome, s.baoxiaoIncome, s.refundIncome, s.refundSpend,
        s.zhaiwuDebtIn, s.zhaiwuLixiIncome, s.spendOut, s.baoxiaoOut, s.transferOut, s.transferFeeOut,
        s.creditHuanKuanOut, s.zhaiwuLoanOut, s.zhaiwuHuanKuanOut, s.zhaiwuLixiOutflow, s.pureSpend,
        s.baoxiaoSpend, s.transferFee, s.zhaiwuLixiSpend, s.totalBaoXiao, s.notBaoXiao, s.hasBaoXiao,
        s.baoxiaoWithRefund, s.transfer, s.creditHuanKuan, s.coupon, s.edBaoxiao, s.refund, s.totalFlagBoth,
        s.totalFlagNotBudget, s.totalFlagNotCount };
    const qint64 counts[] = { s.transferCount, s.creditHuanKuanCount, s.spendCount, s.incomeCount,
        s.totalBaoXiaoCount, s.notBaoXiaoCount, s.refundCount, s.imageCount };
    QString out;
    QTextStream t(&out);
    // 17 significant digits tell any two different doubles apart. 0.1 + 0.2 and 0.3 differ in the
    // last of them, while a shorter text would show both as 0.3.
    t.setRealNumberPrecision(17);
    for (double a : amounts)
        t << a << ' ';
    for (qint64 n : counts)
        t << n << ' ';
    return out;
}

QString figuresOf(const std::vector<CategoryStat> &list, const QString &indent)
{
    // Children are written by the same function, two spaces further in, so the text shows the
    // shape of the tree as well as the amounts. Entries keep their order, and two lists ranked
    // differently therefore do not match.
    QString out;
    for (const CategoryStat &c : list) {
        out += indent + QString::number(c.category ? c.category->id.value_or(-1) : -1) + QLatin1Char(' ')
            + (c.category ? c.category->name.value_or(QString()) : QString()) + QLatin1Char(' ')
            + QString::number(c.selfValue, 'g', 17) + QLatin1Char(' ') + figuresOf(c.statSet)
            + QLatin1Char('\n');
        if (c.subStats)
            out += figuresOf(*c.subStats, indent + QStringLiteral("  "));
    }
    return out;
}

QString labelOf(const TimeGroupStat &g)
{
    // kind() decides which cast is valid. A day adds its time to the label, so days with the same
    // label still differ in the text.
    switch (g.kind()) {
    case TimeGroupStat::Kind::day:
        return static_cast<const DayStat &>(g).label + QString::number(static_cast<const DayStat &>(g).time);
    case TimeGroupStat::Kind::month:
        return static_cast<const MonthStat &>(g).label;
    case TimeGroupStat::Kind::year:
        return static_cast<const YearStat &>(g).label;
    }
    return {};
}

QString figuresOf(const TimeRangeStatistics &r)
{
    QString out = QStringLiteral("total ") + figuresOf(r.statSet) + QLatin1Char('\n');
    // -1 stands for an absent list of bills, which keeps it apart from an empty one with 0.
    out += QStringLiteral("bills %1\n").arg(r.bills ? r.bills->size() : -1);
    if (r.timeGroupStats)
        for (const auto &g : *r.timeGroupStats)
            out += QStringLiteral("group %1 %2 %3 ").arg(int(g->kind())).arg(labelOf(*g)).arg(g->averageCount)
                + figuresOf(g->statSet) + QLatin1Char('\n');
    if (r.spendCategoryStats)
        out += QStringLiteral("spend\n") + figuresOf(*r.spendCategoryStats, QStringLiteral("  "));
    if (r.incomeCategoryStats)
        out += QStringLiteral("income\n") + figuresOf(*r.incomeCategoryStats, QStringLiteral("  "));
    // Both names go into a single arg() call, which fills the places in one pass, so a percent
    // sign inside a user's name is not taken for a place to fill.
    if (r.memberStats)
        for (const MemberStat &m : *r.memberStats)
            out += QStringLiteral("member %1 %2 ")
                       .arg(m.userid.value_or(QStringLiteral("-")), m.userName.value_or(QStringLiteral("-")))
                + figuresOf(m.statSet) + QLatin1Char('\n');
    if (r.currencies) {
        // A QSet has no fixed order, so the symbols are sorted; otherwise equal sets could give
        // different text.
        QStringList symbols(r.currencies->begin(), r.currencies->end());
        symbols.sort();
        out += QStringLiteral("currencies ") + symbols.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return out;
}

// The statistics walks the period where it is read, without a list of its
// bills; the figures must be those of the whole bills read into a list and
// aggregated there, to the last bit of every amount.
TEST_F(LocalStatHelperTest, TheWalkWhereTheBillsAreReadGivesTheFiguresOfTheWholeBills)
{
    saveMarch();
    setNow(2024, 4, 12);
    category(500, "Odd", 0);
    category(501, "Odd child", 0, 500, 2);
    // Amounts of more than two decimals, ties at the third, negative and
    // large ones: the running sums round after every bill, so only the same
    // order gives the same cents.
    std::vector<Bill> awkward;
    qint64 id = 9000;
    // Each amount is saved once as spending and once as income. The spending goes to a child
    // category, so the sums of both the child and its parent have to round alike.
    for (double money : { 0.005, 1.005, 0.125, 2.675, -3.335, 0.0049999, 1e9 + 0.015, 0.3, 0.1, 0.2 }) {
        const qint64 spend = ++id;
        awkward.push_back(bill(spend, Bill::Spend, money, at(2024, 3, 12, 8, int(spend % 60)), 501));
        const qint64 income = ++id;
        awkward.push_back(bill(income, Bill::Income, money, at(2024, 3, 12, 9, int(income % 60)), 200));
    }
    Bill flagged = bill(++id, Bill::Spend, 4.445, at(2024, 3, 13), 500);
    flagged.setFlag(BillExtra::FlagNotBudget);
    awkward.push_back(flagged);
    // Same second, told apart by pack id and id.
    for (int i = 0; i < 3; ++i) {
        Bill b = bill(++id, Bill::Spend, 0.015 * (i + 1), at(2024, 3, 14), 501);
        b.packId = i == 1 ? 77 : -1;
        awkward.push_back(b);
    }
    save(awkward);
    // Only the case with two books reads this bill. It falls in the same morning as the amounts
    // above, so it has to be merged in among them and not put at the end.
    Bill otherBook = bill(++id, Bill::Spend, 8.885, at(2024, 3, 12, 8), 100);
    otherBook.bookId = 2;
    save({ otherBook });

    // The reference route: take the bills of the period as a list, then aggregate that list. The
    // range is worked out first, because the date is moved into processStat afterwards.
    const auto whole = [&](std::vector<Book> list, DateFilter date) {
        BookFilter books;
        books.addAll(QList<Book>(list.begin(), list.end()));
        const auto range = BookConfig::getTimeRangeByDateFilter(date, books.getBookConfig());
        QList<qint64> ids;
        for (const Book &b : list)
            ids << b.bookId;
        QList<Bill> bills = awaitTask(BillDao().listByTime(uid, ids, { range[0], range[1] }));
        TimeRangeStatistics r
            = awaitTask(LocalStatHelper().processStat(bills, &books, QStringLiteral("CNY"), std::move(date)));
        // Collected by hand from the bills, a bill without a source currency counting as yuan, so
        // the currencies are compared with the test's own reading.
        QSet<QString> symbols;
        for (const Bill &b : bills)
            symbols << (b.getCurrencyExtra() && b.getCurrencyExtra()->srcSymbol
                    ? *b.getCurrencyExtra()->srcSymbol
                    : QStringLiteral("CNY"));
        r.currencies = symbols;
        return r;
    };
    // The route under test, with the same books and date given to stat as filters.
    const auto walked = [&](std::vector<Book> list, DateFilter date) {
        BookFilter books;
        books.addAll(QList<Book>(list.begin(), list.end()));
        const QList<StatFilterArg> filters { StatFilterArg(std::move(date)), StatFilterArg(&books) };
        return awaitTask(LocalStatHelper().stat(filters, std::nullopt));
    };
    const struct {
        const char *what;
        std::vector<Book> books;
        DateFilter date;
    } cases[] = {
        { "a month of one book, by day", { book() }, DateFilter::newMonthFilter(2024, 3) },
        { "a year, by month", { book() }, DateFilter::newYearFilter(2024) },
        { "everything, by year", { book() }, DateFilter() },
        { "two books, merged in time order", { book(), book(2) }, DateFilter::newMonthFilter(2024, 3) },
    };
    // Comparing whole texts covers order, labels and amounts in one step, and a failure prints
    // both texts.
    for (const auto &c : cases)
        EXPECT_EQ(
            figuresOf(walked(c.books, c.date)).toStdString(), figuresOf(whole(c.books, c.date)).toStdString())
            << c.what;

    // A row the figures' reader cannot take (an amount stored as text) is
    // read by the whole reader, as before.
    awaitTask(DBProvider::db().run<void>([](SqlConnection &c) {
        c.execute(QStringLiteral("UPDATE user_bill SET money='12.5 yuan' WHERE id=1"));
    }));
    EXPECT_EQ(figuresOf(walked({ book() }, DateFilter::newMonthFilter(2024, 3))).toStdString(),
        figuresOf(whole({ book() }, DateFilter::newMonthFilter(2024, 3))).toStdString())
        << "a row only the whole reader takes";
}

// The period is read in slices of a few thousand bills; a refund read in
// one slice and the bill it refunds in the next still net out.
TEST_F(LocalStatHelperTest, ARefundAndItsBillInDifferentSlicesStillNetOut)
{
    // The refund of the 30th is read first and its bill of the 1st last, with 5000 bills on the
    // 2nd to the 28th in between.
    setNow(2024, 4, 12);
    category(100, "Food", 0);
    std::vector<Bill> bills;
    Bill refunded = bill(1, Bill::Spend, 100, at(2024, 3, 1, 9), 100);
    refunded.extra = BillExtra();
    IdAmounts records;
    records.set(2, 30);
    refunded.extra->rfds = records;
    bills.push_back(refunded);
    bills.push_back(bill(2, Bill::Refund, 30, at(2024, 3, 30, 9)));
    // Between them, newest first, more bills than one slice holds.
    for (qint64 i = 0; i < 5000; ++i)
        bills.push_back(bill(10 + i, Bill::Spend, 0.01, at(2024, 3, 2 + int(i % 27), 10, int(i % 50)), 100));
    save(bills);
    const TimeRangeStatistics r = run(DateFilter::newMonthFilter(2024, 3));
    EXPECT_DOUBLE_EQ(r.statSet.totalSpend(), 120) << "70 of the refunded bill and 5000 cents";
    EXPECT_EQ(r.bills->size(), 5002);
}

// The rows of saveMarch and more, each kind of bill the figures tell apart,
// for the read that takes plain rows by type and amount.
class LocalStatFiguresTest : public LocalStatHelperTest {
protected:
    // The same user id as bill 15 in saveMarch, so a filter on this member finds that bill as well
    // as those added below.
    static constexpr const char *kOther = "someone-else";

    // Ids from 30 to 62 keep clear of the bills saveMarch has already stored. Tests that list
    // expected ids, such as the one for rich rows, depend on the numbers given here.
    void saveMore()
    {
        saveMarch();
        category(500, "Odd", 0);
        category(501, "Odd child", 0, 500, 2);
        std::vector<Bill> bills;
        // At both ends of a day, and of the month's last (23-hour) day.
        bills.push_back(bill(30, Bill::Spend, 0.1, localSeconds(2024, 3, 12, 0, 0, 0), 501));
        bills.push_back(bill(31, Bill::Spend, 0.2, localSeconds(2024, 3, 11, 23, 59, 59), 501));
        bills.push_back(bill(32, Bill::Income, 0.3, localSeconds(2024, 3, 31, 0, 0, 0), 200));
        bills.push_back(bill(33, Bill::Spend, 0.7, localSeconds(2024, 3, 31, 23, 59, 59), 500));
        // Deleted: in no figure.
        Bill gone = billAt(34, uid, 1, Bill::Spend, 5000, at(2024, 3, 12), Bill::StatusDeleted);
        gone.cateid = 100;
        bills.push_back(gone);
        // Transfers and repayments without fee, a reimbursable bill of a
        // negative amount, interest, and a type no figure reads.
        bills.push_back(bill(35, Bill::Transfer, 40, at(2024, 3, 13, 8)));
        bills.push_back(bill(36, Bill::CreditRepay, 25.25, at(2024, 3, 13, 9)));
        bills.push_back(bill(37, Bill::Baoxiao, -4, at(2024, 3, 13, 10), 300));
        bills.push_back(bill(38, Bill::InterestIncome, -1, at(2024, 3, 13, 11)));
        bills.push_back(bill(39, Bill::DebtLend, 300, at(2024, 3, 13, 12)));
        // Tagged, and a refund record naming the bill it refunds: plain.
        Bill tagged = bill(40, Bill::Spend, 2.675, at(2024, 3, 14, 8), 501);
        tagged.extra = BillExtra();
        tagged.extra->tagIDs = QStringList { QStringLiteral("t1") };
        bills.push_back(tagged);
        Bill record = bill(41, Bill::Refund, 1.5, at(2024, 3, 14, 9));
        record.extra = BillExtra();
        record.extra->refundsid = 5;
        bills.push_back(record);
        // Rich: images, the old reimbursed form, a coupon, a budget flag.
        Bill pictured = bill(42, Bill::Spend, 9.99, at(2024, 3, 14, 10), 100);
        pictured.images = QStringList { QStringLiteral("a.jpg"), QStringLiteral("b.jpg") };
        bills.push_back(pictured);
        Bill oldForm = bill(43, Bill::Baoxiao, 30, at(2024, 3, 14, 11), 300);
        oldForm.extra = BillExtra();
        oldForm.extra->baoxiaoed = 1;
        bills.push_back(oldForm);
        Bill coupon = bill(44, Bill::Spend, 20, at(2024, 3, 14, 12), 400);
        // Below zero the value is a coupon, where the 2 on the transfer in saveMarch is a fee.
        coupon.setFeeOrCoupon(-3);
        bills.push_back(coupon);
        Bill notBudget = bill(45, Bill::Income, 8, at(2024, 3, 14, 13), 200);
        notBudget.setFlag(BillExtra::FlagNotBudget);
        bills.push_back(notBudget);
        // The same second three times, by the other user under two names,
        // with a missing pack id, a pack id of -1 and one of 7: the
        // member's name is the last bill's in the list's order.
        for (int i = 0; i < 3; ++i) {
            // Ids 50 to 52 share one second and have 0.015, 0.03 and 0.045 to spend, so both the
            // pack id and the id decide their order.
            Bill b = bill(50 + i, Bill::Spend, 0.015 * (i + 1), at(2024, 3, 16), 501);
            b.userid = QString::fromLatin1(kOther);
            b.userName = i == 1 ? QStringLiteral("Ben") : QStringLiteral("Bo");
            b.packId = i == 2 ? 7 : -1;
            bills.push_back(b);
        }
        save(bills);
        // Book 2: the same second as bills of book 1, one with a name of
        // its own for the other user.
        std::vector<Bill> second;
        Bill b1 = bill(60, Bill::Spend, 8.885, at(2024, 3, 16), 100);
        b1.bookId = 2;
        b1.userid = QString::fromLatin1(kOther);
        b1.userName = QStringLiteral("Bea");
        second.push_back(b1);
        // Falls on the same second as bill 14 of book 1, and the dollar bill after it on the same
        // second as bill 13.
        Bill b2 = bill(61, Bill::Income, 12.5, at(2024, 3, 31, 1, 30), 200);
        b2.bookId = 2;
        second.push_back(b2);
        Bill b3 = bill(62, Bill::Spend, 3.3, at(2024, 3, 20), 400);
        b3.bookId = 2;
        b3.setCurrencyExtra(currencies("USD", 0.5, "CNY", 3.3, "CNY", 3.3));
        second.push_back(b3);
        save(second);
        // This has to follow both saves. Bill 50 was stored with a pack id of -1 and now has none,
        // so bills 50, 51 and 52 hold NULL, -1 and 7.
        awaitTask(DBProvider::db().run<void>([](SqlConnection &c) {
            c.execute(QStringLiteral("UPDATE user_bill SET packid=NULL WHERE id IN (50, 60)"));
        }));
    }

    // The figures as before: the bills read whole into a list, narrowed by
    // the test's own reading of the filters (a currency named keeps only its
    // bills), and aggregated there.
    TimeRangeStatistics whole(const std::vector<Book> &list, const DateFilter &date,
        const std::function<bool(const Bill &)> &keep, const std::optional<QString> &currency)
    {
        BookFilter books;
        books.addAll(QList<Book>(list.begin(), list.end()));
        const auto range = BookConfig::getTimeRangeByDateFilter(date, books.getBookConfig());
        QList<qint64> ids;
        for (const Book &b : list)
            ids << b.bookId;
        // Symbols are collected before the currency narrows the bills. Under a dollar filter the
        // result therefore still lists CNY next to USD, as stat does.
        QSet<QString> symbols;
        QList<Bill> kept;
        for (const Bill &b : awaitTask(BillDao().listByTime(uid, ids, { range[0], range[1] }))) {
            // A bill turned away here leaves no currency behind either, unlike one left out by the
            // currency test further down.
            if (!keep(b))
                continue;
            const auto c = b.getCurrencyExtra();
            const QString symbol = c && c->srcSymbol ? *c->srcSymbol : QStringLiteral("CNY");
            symbols << symbol;
            if (!currency || symbol == *currency)
                kept << b;
        }
        // The named currency is also the one the amounts are taken in, so dollar bills add their
        // dollar amounts. Without a name the sums are in yuan.
        TimeRangeStatistics r = awaitTask(
            LocalStatHelper().processStat(kept, &books, currency.value_or(QStringLiteral("CNY")), date));
        r.currencies = symbols;
        return r;
    }

    // The filters the figures are compared under: a tag, categories by id,
    // the other member's bills and March.
    static Tag tagT1()
    {
        Tag t;
        t.id = QStringLiteral("t1");
        return t;
    }
    static Category categoryOf(qint64 id)
    {
        Category c(0);
        c.id = id;
        return c;
    }
    // A member of the fixture, because the cases keep its address until their loads are over.
    BookMemberFilter them { BookMember(1, QStringLiteral("Them"), QString::fromLatin1(kOther)) };
    const DateFilter march = DateFilter::newMonthFilter(2024, 3);

    // One way to narrow the bills; null or an empty optional means that filter is not used. The
    // member filter is only pointed to and belongs to the test.
    struct Narrowing {
        const char *what;
        std::vector<Book> books;
        DateFilter date;
        const BookMemberFilter *members;
        std::optional<QString> currency;
        std::optional<TagsFilter> tags;
        std::optional<CategoriesFilter> categories;
    };
    // The statistics' filters of a case; `books` is filled with its books.
    static QList<StatFilterArg> filtersOf(const Narrowing &c, BookFilter &books)
    {
        // The returned list points at the caller's books, so that object has to live until the
        // load has ended. The categories of the case are not in the list and go to stat on their
        // own.
        books.addAll(QList<Book>(c.books.begin(), c.books.end()));
        QList<StatFilterArg> filters { StatFilterArg(c.date), StatFilterArg(&books) };
        if (c.members)
            filters << StatFilterArg(c.members);
        if (c.currency)
            filters << StatFilterArg(CurrencyFilter(*c.currency));
        if (c.tags)
            filters << StatFilterArg(*c.tags);
        return filters;
    }
};

TEST_F(LocalStatFiguresTest, TheReadOfPlainRowsGivesTheFiguresOfTheWholeBillsUnderEveryFilter)
{
    saveMore();
    setNow(2024, 4, 12);
    // The currency cases use this as well, since whole() narrows by currency itself.
    const auto all = [](const Bill &) { return true; };
    // Passes the end of March, so it also takes in the bill of 999 on 1 April that the month
    // leaves out.
    DateFilter days;
    days.setTimeRangeFilter(localDateTime(2024, 3, 10), localDateTime(2024, 4, 2));

    // Each case with the test's own reading of what it keeps.
    const struct : Narrowing {
        // What the reference keeps, written apart from the filters so that a filter read wrongly
        // cannot make both sides agree. For the two categories it compares exact ids: 100 and 501
        // stay, while their child 101 and parent 500 do not.
        std::function<bool(const Bill &)> keep;
    } cases[] = {
        { { "a month by day", { book() }, march, nullptr, std::nullopt, std::nullopt, std::nullopt }, all },
        { { "a year by month", { book() }, DateFilter::newYearFilter(2024), nullptr, std::nullopt,
              std::nullopt, std::nullopt },
            all },
        { { "days over a month's end", { book() }, days, nullptr, std::nullopt, std::nullopt, std::nullopt },
            all },
        { { "two books", { book(), book(2) }, march, nullptr, std::nullopt, std::nullopt, std::nullopt },
            all },
        { { "one member", { book(), book(2) }, march, &them, std::nullopt, std::nullopt, std::nullopt },
            [](const Bill &b) { return b.userid == QLatin1String(kOther); } },
        { { "dollars", { book(), book(2) }, march, nullptr, QStringLiteral("USD"), std::nullopt,
              std::nullopt },
            all },
        { { "the base currency named", { book() }, march, nullptr, QStringLiteral("CNY"), std::nullopt,
              std::nullopt },
            all },
        { { "a tag", { book() }, march, nullptr, std::nullopt, TagsFilter(false, { tagT1() }), std::nullopt },
            [](const Bill &b) {
                return b.extra && b.extra->tagIDs && b.extra->tagIDs->contains(QStringLiteral("t1"));
            } },
        { { "two categories", { book(), book(2) }, march, nullptr, std::nullopt, std::nullopt,
              CategoriesFilter({ categoryOf(100), categoryOf(501) }) },
            [](const Bill &b) { return b.cateid == 100 || b.cateid == 501; } },
    };
    for (const auto &c : cases) {
        // Fresh for each case, as filtersOf adds to it and books from the case before would
        // remain.
        BookFilter books;
        const TimeRangeStatistics read = awaitTask(LocalStatHelper().stat(filtersOf(c, books), c.categories));
        EXPECT_EQ(figuresOf(read).toStdString(),
            figuresOf(whole(c.books, c.date, c.keep, c.currency)).toStdString())
            << c.what;
    }
}

TEST_F(LocalStatFiguresTest, ThePeriodsRowsComeInTheListsOrderAndOnlyRichOnesAreReadWhole)
{
    saveMore();
    const auto range
        = BookConfig::getTimeRangeByDateFilter(DateFilter::newMonthFilter(2024, 3), std::nullopt);
    // An empty optional means the reader refused the period, which is a different answer from a
    // period without rows.
    const auto read = [&](QList<qint64> books) {
        return awaitTask(DBProvider::db().run<std::optional<BillFiguresRows>>([=, this](SqlConnection &c) {
            BillFiguresRows rows;
            if (!readBillFiguresRows(c, uid, books, { range[0], range[1] }, rows))
                return std::optional<BillFiguresRows>();
            return std::optional<BillFiguresRows>(std::move(rows));
        }));
    };
    // The expected order, taken from the list route. Repeated books are dropped first, so { 2, 1,
    // 2 } asks for 2 and 1. For more than one book the bills are sorted by time across the books.
    const auto idsOf = [&](QList<qint64> named) {
        QList<qint64> books;
        for (qint64 b : named)
            if (!books.contains(b))
                books << b;
        std::vector<qint64> ids;
        for (const Bill &b : awaitTask(BillDao().listByTime(uid, books, { range[0], range[1] })))
            ids.push_back(b.id);
        if (books.size() > 1) {
            QList<Bill> bills = awaitTask(BillDao().listByTime(uid, books, { range[0], range[1] }));
            Bill::sortByTime(bills, true);
            ids.clear();
            for (const Bill &b : bills)
                ids.push_back(b.id);
        }
        return ids;
    };
    // A book named twice is read once.
    for (const QList<qint64> &books :
        { QList<qint64> { 1 }, QList<qint64> { 1, 2 }, QList<qint64> { 2, 1, 2 } }) {
        const std::optional<BillFiguresRows> rows = read(books);
        ASSERT_TRUE(rows) << books.size();
        std::vector<qint64> order;
        std::vector<qint64> rich;
        for (const BillFiguresRow &r : rows->rows) {
            order.push_back(r.id);
            if (r.rich)
                rich.push_back(r.id);
        }
        EXPECT_EQ(order, idsOf(books)) << books.size() << " books";
        // The rows come in order of time and the expected list is in order of id, so they can only
        // be compared after sorting.
        std::sort(rich.begin(), rich.end());
        // 4 has a flag, 5 and 6 refunds, 7 and 8 reimbursements, 10 a fee and 13 dollars; 42 has
        // images, 43 the old reimbursed form, 44 a coupon and 45 a flag. The tagged bill 40 and
        // the refund record 41 are missing because they count as plain.
        std::vector<qint64> expected { 4, 5, 6, 7, 8, 10, 13, 42, 43, 44, 45 };
        if (books.contains(2))
            expected.push_back(62);
        EXPECT_EQ(rich, expected) << "a currency, refunds, reimbursements, a fee or coupon, a flag or images";
        EXPECT_EQ(rows->rich.size(), qsizetype(expected.size()));
        // value() gives a default bill for a missing key, so the key is checked before its content
        // is looked at.
        ASSERT_TRUE(rows->rich.contains(5));
        EXPECT_TRUE(rows->rich.value(5).refundBills) << "whole bills come with their sub-bills";
    }

    // A value the whole reader converts: the caller reads the period whole.
    awaitTask(DBProvider::db().run<void>([](SqlConnection &c) {
        c.execute(QStringLiteral("UPDATE user_bill SET money='12.5 yuan' WHERE id=30"));
    }));
    EXPECT_FALSE(read({ 1 }));
}

// A plain bill's figures taken from its type and amount are those of its
// whole form, to the last bit: the sums run over both kinds in one order.
TEST_F(LocalStatFiguresTest, APlainBillAddsWhatItsWholeFiguresAdd)
{
    // A small tree made by hand, as the accumulators are fed directly here and read no categories
    // from the database.
    Category top(0);
    top.id = 100;
    top.level = 1;
    top.parentId = -1;
    Category child(0);
    child.id = 101;
    child.level = 2;
    child.parentId = 100;
    // Zero of both signs, a negative amount and values that are not exact in binary are where
    // adding in another way would first show.
    const double amounts[] = { 12.34, 0, -0.0, -5.5, 0.1, 0.2, 1e9 + 0.015, 0.005 };
    const int types[] = { Bill::Spend, Bill::Income, Bill::Transfer, Bill::CreditRepay, Bill::Baoxiao,
        Bill::Refund, Bill::BaoxiaoRecord, Bill::InterestExpense, Bill::InterestIncome, Bill::DebtLend };
    const std::array<qint64, 2> range { at(2024, 3, 1, 0), localSeconds(2024, 3, 31, 23, 59, 59) };
    for (int type : types) {
        LocalStatHelper::Accumulator whole(LocalStatHelper::Grouping::day, QStringLiteral("CNY"));
        LocalStatHelper::Accumulator plain(LocalStatHelper::Grouping::day, QStringLiteral("CNY"));
        qint64 id = 0;
        for (double money : amounts) {
            // The parent comes first, so that it is in the tree by the time its child is added;
            // the assertions below depend on that order.
            for (const Category *c : { &top, &child }) {
                const qint64 next = ++id;
                // Days from the 16th to the 20th and hours from 6 to 12, mixed so that bills do
                // not arrive in order of time: ids 4, 5 and 6 fall on the 16th, the 20th and the
                // 19th.
                Bill b = bill(next, type, money, at(2024, 3, 20 - int(next % 5), 12 - int(next % 7)), c->id);
                b.category = *c;
                b.extra = BillExtra();
                b.extra->tagIDs = QStringList { QStringLiteral("t1") };
                ASSERT_FALSE(whole.add(b)) << "the parent is in the tree";
                ASSERT_FALSE(plain.addPlain(b));
            }
        }
        // Set before finish(), since the day average looks at today. Seen from April, March
        // divides by all its days.
        setNow(2024, 4, 12);
        EXPECT_EQ(figuresOf(plain.finish(range)).toStdString(), figuresOf(whole.finish(range)).toStdString())
            << "type " << type;
    }
}

// Days are told from the zone's offset, read a few times a fortnight: a
// change of offset at midnight, one of half an hour and both hemispheres'.
TEST_F(LocalStatFiguresTest, DayEntriesFollowTheLocalDateInEveryKindOfZone)
{
    // Each 40-day span is placed over a change of offset. "M11.1.0/0" puts one on the first Sunday
    // of November at midnight, 3 November in 2024, which lies in the span from 20 October.
    const struct {
        const char *what;
        const char *tz;
        QDate from; // a month around a change of offset
    } zones[] = {
        { "Berlin, spring", kBerlinTz, { 2024, 3, 15 } },
        { "Berlin, autumn", kBerlinTz, { 2024, 10, 10 } },
        { "Auckland, both", kAucklandTz, { 2024, 9, 1 } },
        { "summer time from midnight", "<-03>3<-02>,M11.1.0/0,M2.3.0/0", { 2024, 10, 20 } },
        { "summer time until midnight", "<-03>3<-02>,M11.1.0/0,M2.3.0/0", { 2024, 2, 1 } },
        { "half an hour", "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", { 2024, 9, 20 } },
    };
    qint64 id = 0;
    for (const auto &z : zones) {
        // Has to come before any local date is made, since the range, the bills and the expected
        // days are all worked out in this zone.
        ScopedTimeZone tz(z.tz);
        awaitTask(DBProvider::db().run<void>(
            [](SqlConnection &conn) { conn.execute(QStringLiteral("DELETE FROM user_bill")); }));
        DateFilter days;
        days.setTimeRangeFilter(localDateTime(z.from.year(), z.from.month(), z.from.day()),
            localDateTime(z.from.year(), z.from.month(), z.from.day()).addDays(40));
        const auto range = BookConfig::getTimeRangeByDateFilter(days, std::nullopt);
        // Every 3 h 7 min, and the seconds either side of each local midnight.
        std::vector<Bill> bills;
        std::map<QDate, int> expected;
        const auto put = [&](qint64 t) {
            // The midnights tried below reach one second before the range and one midnight past
            // it; those are dropped here from the bills and the expected counts alike.
            if (t < range[0] || t > range[1])
                return;
            bills.push_back(bill(++id, Bill::Spend, 1, t));
            // Counted under the local date of the saved second, not the date the loop had in mind.
            // The expectation so holds on days where a clock change falls on midnight itself.
            ++expected[fromSeconds(t).date()];
        };
        // A day is no whole multiple of this step, so the time of day shifts along and different
        // hours are tried around the change.
        for (qint64 t = range[0]; t <= range[1]; t += 3 * 3600 + 7 * 60)
            put(t);
        for (QDate d = z.from; d <= z.from.addDays(41); d = d.addDays(1)) {
            const qint64 midnight = toSeconds(QDateTime(d, QTime(0, 0)));
            put(midnight - 1);
            put(midnight);
        }
        save(bills);
        setNow(2025, 6, 1);
        const TimeRangeStatistics r = run(days);
        ASSERT_TRUE(r.timeGroupStats) << z.what;
        std::map<QDate, int> got;
        // Each bill spends 1, so the spend count of an entry is its number of bills, and a bill
        // put on the wrong day changes two entries.
        for (const auto &g : *r.timeGroupStats)
            if (!g->isAverage)
                got[fromSeconds(static_cast<const DayStat &>(*g).time).date()] += int(g->statSet.spendCount);
        EXPECT_EQ(got, expected) << z.what;
    }
}

// The rows of a period are kept between loads while the file is unchanged;
// every kind of write since shows in the next load.
TEST_F(LocalStatFiguresTest, ALoadAfterAWriteShowsItThoughTheRowsBeforeWereKept)
{
    saveMore();
    setNow(2024, 4, 12);
    const DateFilter march = DateFilter::newMonthFilter(2024, 3);
    const auto all = [](const Bill &) { return true; };
    // run() may answer from kept rows, while whole() lists the bills from the database again. A
    // load that missed a write therefore differs here.
    const auto same = [&](const char *what) {
        EXPECT_EQ(figuresOf(run(march)).toStdString(),
            figuresOf(whole({ book() }, march, all, std::nullopt)).toStdString())
            << what;
    };
    same("the first load");
    // Nothing was written since the first load, so the kept rows can be used, and they must give
    // the same figures.
    same("a load of the unchanged file");
    const auto sql = [&](const QString &statement) {
        awaitTask(DBProvider::db().run<void>([=](SqlConnection &c) { c.execute(statement); }));
    };
    // The steps build on one another and keep their order: bill 70 has to be saved before its
    // amount can change.
    const struct {
        const char *what;
        std::function<void()> write;
    } steps[] = {
        { "a new bill", [&] { save({ bill(70, Bill::Spend, 7.5, at(2024, 3, 21), 100) }); } },
        { "an amount changed", [&] { sql(QStringLiteral("UPDATE user_bill SET money=8.25 WHERE id=70")); } },
        { "a bill deleted", [&] { sql(QStringLiteral("UPDATE user_bill SET status=0 WHERE id=1")); } },
        { "a category renamed",
            [&] { sql(QStringLiteral("UPDATE category SET name='Meals' WHERE id=100")); } },
        { "a refund of a bill changed outside the period",
            [&] {
                // Record 501 belongs to bill 5 of March. It moves to May and goes from 30 to 35,
                // so the bill in the period depends on a row outside it.
                sql(QStringLiteral("UPDATE user_bill SET money=35, time=%1 WHERE id=501")
                        .arg(at(2024, 5, 1)));
            } },
        { "another connection's write",
            [&] {
                const QString name = QStringLiteral("stat_other_writer");
                {
                    // The inner block ends the life of the query and the database object before
                    // removeDatabase is called, which Qt requires: a connection still held by an
                    // object counts as in use.
                    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                    other.setDatabaseName(dir.filePath(QStringLiteral("client.db")));
                    ASSERT_TRUE(other.open());
                    QSqlQuery q(other);
                    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE user_bill SET money=11 WHERE id=2")));
                    other.close();
                }
                QSqlDatabase::removeDatabase(name);
            } },
    };
    for (const auto &step : steps) {
        step.write();
        same(step.what);
    }
}

// The period before is loaded only as far as the page compares it: its
// totals, category trees, currencies and count are those of the whole
// statistics, to the last bit, whatever narrows the bills.
TEST_F(LocalStatFiguresTest, TheComparisonLoadGivesTheWholeLoadsComparedFiguresUnderEveryFilter)
{
    saveMore();
    setNow(2024, 4, 12);
    // Filters on the signed-in user's own id, where `them` covers the other user.
    BookMemberFilter amy(BookMember(1, QStringLiteral("Amy"), uid));
    const Narrowing cases[] = {
        { "a month", { book() }, march, nullptr, std::nullopt, std::nullopt, std::nullopt },
        { "a year", { book() }, DateFilter::newYearFilter(2024), nullptr, std::nullopt, std::nullopt,
            std::nullopt },
        { "two books", { book(), book(2) }, march, nullptr, std::nullopt, std::nullopt, std::nullopt },
        { "a member", { book(), book(2) }, march, &them, std::nullopt, std::nullopt, std::nullopt },
        { "the signed-in member", { book() }, march, &amy, std::nullopt, std::nullopt, std::nullopt },
        { "dollars", { book(), book(2) }, march, nullptr, QStringLiteral("USD"), std::nullopt, std::nullopt },
        { "the base currency", { book() }, march, nullptr, QStringLiteral("CNY"), std::nullopt,
            std::nullopt },
        { "a tag", { book() }, march, nullptr, std::nullopt, TagsFilter(false, { tagT1() }), std::nullopt },
        { "two categories", { book(), book(2) }, march, nullptr, std::nullopt, std::nullopt,
            CategoriesFilter({ categoryOf(100), categoryOf(501) }) },
    };
    // Runs all the cases against the database as it stands, so the same checks can be repeated
    // once a row has been changed.
    const auto check = [&](const char *state) {
        for (const auto &c : cases) {
            BookFilter books;
            const QList<StatFilterArg> filters = filtersOf(c, books);
            TimeRangeStatistics whole = awaitTask(LocalStatHelper().stat(filters, c.categories));
            // Both are compared below. If they were absent on both sides the texts could agree
            // without having checked them, so they have to be there first.
            ASSERT_TRUE(whole.bills && whole.currencies) << c.what;
            // What the comparison leaves out.
            whole.timeGroupStats.reset();
            whole.memberStats.reset();
            dropKeptBillFiguresRows(); // each load reads the period itself
            const TimeRangeStatistics compared
                = awaitTask(LocalStatHelper().statForComparison(filters, c.categories));
            EXPECT_EQ(figuresOf(compared).toStdString(), figuresOf(whole).toStdString())
                << c.what << ", " << state;
        }
    };
    // This has to run before the update below, which changes a row in the March that the cases
    // read.
    check("rows read by the figures' reader");
    // Text that is no number stays text in the amount's column.
    awaitTask(DBProvider::db().run<void>([](SqlConnection &c) {
        c.execute(QStringLiteral("UPDATE user_bill SET money='12.5 yuan' WHERE id=30"));
    }));
    check("a row only the whole reader takes");
}

// The rows of a book come from its index in whichever direction the plan
// scans it; bills of the same second in both books, with missing pack ids,
// must still come as listByTime gives them.
TEST_F(LocalStatFiguresTest, ThePeriodsRowsKeepTheListsOrderWhicheverWayTheIndexIsScanned)
{
    saveMore();
    // More ties in time: across the books, and a pack id against a missing one.
    Bill tie = bill(80, Bill::Spend, 1.25, at(2024, 3, 16), 100);
    tie.bookId = 2;
    tie.packId = 9;
    Bill early = bill(81, Bill::Income, 2.5, at(2024, 3, 3, 10), 200);
    early.bookId = 2;
    save({ tie, early, bill(82, Bill::Spend, 0.5, at(2024, 3, 3, 10), 100) });
    const auto range
        = BookConfig::getTimeRangeByDateFilter(DateFilter::newMonthFilter(2024, 3), std::nullopt);
    const BillTimeRange span { range[0], range[1] };
    const auto listed = [&](QList<qint64> books) {
        QList<Bill> bills = awaitTask(BillDao().listByTime(uid, books, span));
        if (books.size() > 1)
            Bill::sortByTime(bills, true);
        std::vector<qint64> ids;
        for (const Bill &b : bills)
            ids.push_back(b.id);
        return ids;
    };
    const auto read = [&](QList<qint64> books) {
        return awaitTask(DBProvider::db().run<std::vector<qint64>>([=, this](SqlConnection &c) {
            BillFiguresRows rows;
            std::vector<qint64> ids;
            // A refused read leaves the list empty. It cannot pass unnoticed, because the expected
            // list is asserted to have entries.
            if (readBillFiguresRows(c, uid, books, span, rows))
                for (const BillFiguresRow &r : rows.rows)
                    ids.push_back(r.id);
            return ids;
        }));
    };
    for (const bool reversed : { false, true }) {
        awaitTask(DBProvider::db().run<void>([reversed](SqlConnection &c) {
            c.execute(QStringLiteral("PRAGMA reverse_unordered_selects=%1").arg(reversed ? 1 : 0));
        }));
        for (const QList<qint64> &books :
            { QList<qint64> { 1 }, QList<qint64> { 2 }, QList<qint64> { 1, 2 }, QList<qint64> { 2, 1 } }) {
            const std::vector<qint64> expected = listed(books);
            ASSERT_FALSE(expected.empty());
            EXPECT_EQ(read(books), expected) << books.size() << " books, reversed scan " << reversed;
        }
    }
}

// The rows reach the reader through a function of the connection; SQL text
// cannot hand it a place to write to.
TEST_F(LocalStatFiguresTest, TheRowFunctionTakesNoAddressFromTheStatementsText)
{
    saveMore();
    setNow(2024, 4, 12);
    run(DateFilter::newMonthFilter(2024, 3)); // the connection has the function from now on
    // Calls the function with the given first argument and tells whether the statement went
    // through; a DbError counts as no.
    const auto runs = [](QString first, QString where) {
        return awaitTask(DBProvider::db().run<bool>([=](SqlConnection &c) {
            try {
                c.rawQuery(QStringLiteral("SELECT dovane_figures_row(") + first
                    + QStringLiteral(", id, time, packid, type, status, money, cateid, extra, userid, "
                                     "username, images) FROM user_bill WHERE ")
                    + where);
            } catch (const DbError &) {
                return false;
            }
            return true;
        }));
    };
    // With "0" as the condition no row is chosen, so this only shows that the name is known.
    // Without it, the refusal below could just as well come from a missing function.
    ASSERT_TRUE(runs(QStringLiteral("NULL"), QStringLiteral("0"))) << "the function is there";
    int somewhere = 0;
    // The address of a real variable, written as a plain number, over all rows. The statement has
    // to end in an error.
    EXPECT_FALSE(runs(QString::number(reinterpret_cast<quintptr>(&somewhere)), QStringLiteral("1")));
}

} // namespace
