#include "core/statistics/local_stat_helper.h"

#include "bean/filter/book_filter.h"
#include "bean/filter/book_member_filter.h"
#include "stat_db_fixture.h"

#include <gtest/gtest.h>

#include <QTextStream>

namespace {

class LocalStatHelperTest : public StatDbFixture {
protected:
    TimeRangeStatistics run(DateFilter date, std::optional<CurrencyFilter> currency = std::nullopt,
        const BookMemberFilter *members = nullptr, std::optional<TagsFilter> tags = std::nullopt,
        std::optional<CategoriesFilter> categories = std::nullopt)
    {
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
        Bill notCounted = bill(4, Bill::Spend, 50, at(2024, 3, 5, 13), 100);
        notCounted.setFlag(BillExtra::FlagNotCount);
        bills.push_back(notCounted);

        // `b` and one record of `recordType` against it, saved together.
        const auto withRecord = [&](Bill b, int recordType, qint64 recordId, double amount, qint64 when) {
            b.extra = BillExtra();
            IdAmounts records;
            records.set(recordId, amount);
            if (recordType == Bill::Refund)
                b.extra->rfds = records;
            else
                b.extra->bxs = records;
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
        transfer.setFeeOrCoupon(2);
        bills.push_back(transfer);
        bills.push_back(bill(11, Bill::InterestExpense, 7.77, at(2024, 3, 15, 9)));
        bills.push_back(bill(12, Bill::InterestIncome, 3.33, at(2024, 3, 15, 10)));

        Bill dollars = bill(13, Bill::Spend, 72.5, at(2024, 3, 20), 400);
        dollars.setCurrencyExtra(currencies("USD", 10, "CNY", 72.5, "CNY", 72.5));
        bills.push_back(dollars);

        // The short day: one bill before the switch, two after.
        bills.push_back(bill(14, Bill::Spend, 5, at(2024, 3, 31, 1, 30), 998));
        Bill other = bill(15, Bill::Spend, 3, at(2024, 3, 31, 3, 30), 400);
        other.userid = QStringLiteral("someone-else");
        other.userName.reset();
        bills.push_back(other);
        bills.push_back(bill(16, Bill::Spend, 1.11, at(2024, 3, 31, 23, 30), 100));
        // Outside the month on both sides.
        bills.push_back(bill(17, Bill::Spend, 999, at(2024, 2, 29, 23, 59), 100));
        bills.push_back(bill(18, Bill::Spend, 999, at(2024, 4, 1, 0, 0), 100));
        save(bills);
    }
};

const CategoryStat *find(const std::vector<CategoryStat> &list, qint64 id)
{
    for (const CategoryStat &c : list)
        if (c.category && c.category->id == id)
            return &c;
    return nullptr;
}

std::vector<qint64> idsOf(const std::vector<CategoryStat> &list)
{
    std::vector<qint64> ids;
    for (const CategoryStat &c : list)
        ids.push_back(c.category ? c.category->id.value_or(-1) : -1);
    return ids;
}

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
    EXPECT_EQ(idsOf(spend), (std::vector<qint64> { 100, 300, 400, 999, 10021, -10024 }));
    const CategoryStat *food = find(spend, 100);
    ASSERT_TRUE(food);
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
    EXPECT_EQ(idsOf(income), (std::vector<qint64> { 200, -20024, 20022, 20023 }));
    EXPECT_DOUBLE_EQ(find(income, 200)->statSet.totalIncome(), 1000);
    EXPECT_DOUBLE_EQ(find(income, -20024)->statSet.totalIncome(), 3.33);
    // The reimbursement and refund income rows hold their amounts as spend.
    EXPECT_DOUBLE_EQ(find(income, 20022)->statSet.totalSpend(), 20);
    EXPECT_DOUBLE_EQ(find(income, 20022)->statSet.totalIncome(), 0);
    EXPECT_DOUBLE_EQ(find(income, 20023)->statSet.totalSpend(), 20);

    ASSERT_TRUE(r.memberStats);
    ASSERT_EQ(r.memberStats->size(), 2);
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

TEST_F(LocalStatHelperTest, DayEntriesFollowTheLocalCalendarAcrossTheShortDay)
{
    saveMarch();
    setNow(2024, 4, 12);
    const TimeRangeStatistics r = run(DateFilter::newMonthFilter(2024, 3));
    ASSERT_TRUE(r.timeGroupStats);
    const auto &groups = *r.timeGroupStats;
    std::vector<int> days;
    for (const auto &g : groups) {
        ASSERT_EQ(g->kind(), TimeGroupStat::Kind::day);
        if (!g->isAverage)
            days.push_back(fromSeconds(static_cast<const DayStat &>(*g).time).date().day());
    }
    EXPECT_EQ(days, (std::vector<int> { 31, 20, 15, 11, 10, 9, 8, 5, 3 }));
    EXPECT_DOUBLE_EQ(groups.front()->statSet.totalSpend(), 9.11) << "the three bills of the 23-hour day";
    const auto &avg = *groups.back();
    ASSERT_TRUE(avg.isAverage);
    EXPECT_EQ(avg.averageCount, 31) << "a past month divides by all its days";
    EXPECT_DOUBLE_EQ(avg.statSet.pureSpend, 221.68 / 31) << "the quotient is not rounded";
    EXPECT_EQ(static_cast<const DayStat &>(avg).time, -1);
    EXPECT_EQ(static_cast<const DayStat &>(avg).label, QStringLiteral("Average"));
}

TEST_F(LocalStatHelperTest, DayAverageDividesByTheDaysElapsed)
{
    struct Case {
        const char *what;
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
    qint64 id = 1000;
    for (const Case &c : cases) {
        awaitTask(DBProvider::db().run<void>(
            [](SqlConnection &conn) { conn.execute(QStringLiteral("DELETE FROM user_bill")); }));
        std::vector<Bill> bills;
        for (const QDate &d : c.billDays)
            bills.push_back(bill(++id, Bill::Spend, 10, at(d.year(), d.month(), d.day())));
        save(bills);
        setNow(c.now.year(), c.now.month(), c.now.day());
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

TEST_F(LocalStatHelperTest, PeriodsGroupByDayMonthOrYear)
{
    setNow(2025, 6, 1);
    std::vector<Bill> bills;
    qint64 id = 0;
    // 2024: four months; the last second of the year belongs to it.
    for (int m : { 1, 4, 7 })
        bills.push_back(bill(++id, Bill::Spend, 10, at(2024, m, 10)));
    bills.push_back(bill(++id, Bill::Spend, 10, localSeconds(2024, 12, 31, 23, 59, 59)));
    bills.push_back(bill(++id, Bill::Income, 40, localSeconds(2025, 1, 1, 0, 0, 0)));
    bills.push_back(bill(++id, Bill::Spend, 5, at(2022, 5, 5)));
    save(bills);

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
        ASSERT_EQ(static_cast<int>(groups.size()), c.entries + 1) << c.what;
        for (const auto &g : groups)
            EXPECT_EQ(g->kind(), c.kind) << c.what;
        EXPECT_EQ(groups.back()->averageCount, c.averageCount) << c.what;
        EXPECT_DOUBLE_EQ(groups.back()->statSet.pureSpend, c.spend / c.averageCount) << c.what;
    }

    const TimeRangeStatistics year = run(DateFilter::newYearFilter(2024));
    const auto &months = *year.timeGroupStats;
    EXPECT_EQ(static_cast<const MonthStat &>(*months.front()).month, 12) << "newest first";
    EXPECT_EQ(static_cast<const MonthStat &>(*months.back()).month, -1);
    const TimeRangeStatistics all = run(DateFilter());
    EXPECT_EQ(static_cast<const YearStat &>(*all.timeGroupStats->front()).year, 2025);
    EXPECT_DOUBLE_EQ(all.timeGroupStats->front()->statSet.totalIncome(), 40)
        << "the first second of a year opens that year";
}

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

    BookMemberFilter members(BookMember(1, QStringLiteral("Them"), QStringLiteral("someone-else")));
    const TimeRangeStatistics theirs = run(march, std::nullopt, &members);
    EXPECT_DOUBLE_EQ(theirs.statSet.totalSpend(), 3);
    ASSERT_EQ(theirs.memberStats->size(), 1);

    Category food = Category(0);
    food.id = 100;
    const TimeRangeStatistics onlyFood
        = run(march, std::nullopt, nullptr, std::nullopt, CategoriesFilter({ food }));
    EXPECT_DOUBLE_EQ(onlyFood.statSet.totalSpend(), 91.31) << "exact ids: the child Lunch stays out";

    BookFilter none;
    const QList<StatFilterArg> noBook { StatFilterArg(march), StatFilterArg(&none) };
    const TimeRangeStatistics empty = awaitTask(LocalStatHelper().stat(noBook, std::nullopt));
    EXPECT_DOUBLE_EQ(empty.statSet.totalSpend(), 0);
    EXPECT_FALSE(empty.timeGroupStats || empty.spendCategoryStats || empty.memberStats || empty.bills);
}

TEST_F(LocalStatHelperTest, PrepareRanksTheListsLargestFirst)
{
    saveMarch();
    setNow(2024, 4, 12);
    TimeRangeStatistics r = run(DateFilter::newMonthFilter(2024, 3));
    r.prepare();
    EXPECT_EQ(idsOf(*r.spendCategoryStats), (std::vector<qint64> { 100, 400, 300, -10024, 999, 10021 }));
    EXPECT_EQ(r.memberStats->front().userid, uid);
}

// Every figure of a statistics as text, to compare two of them whole.
QString figuresOf(const StatSet &s)
{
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
    t.setRealNumberPrecision(17);
    for (double a : amounts)
        t << a << ' ';
    for (qint64 n : counts)
        t << n << ' ';
    return out;
}

QString figuresOf(const std::vector<CategoryStat> &list, const QString &indent)
{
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
    out += QStringLiteral("bills %1\n").arg(r.bills ? r.bills->size() : -1);
    if (r.timeGroupStats)
        for (const auto &g : *r.timeGroupStats)
            out += QStringLiteral("group %1 %2 %3 ").arg(int(g->kind())).arg(labelOf(*g)).arg(g->averageCount)
                + figuresOf(g->statSet) + QLatin1Char('\n');
    if (r.spendCategoryStats)
        out += QStringLiteral("spend\n") + figuresOf(*r.spendCategoryStats, QStringLiteral("  "));
    if (r.incomeCategoryStats)
        out += QStringLiteral("income\n") + figuresOf(*r.incomeCategoryStats, QStringLiteral("  "));
    if (r.memberStats)
        for (const MemberStat &m : *r.memberStats)
            out += QStringLiteral("member %1 %2 ")
                       .arg(m.userid.value_or(QStringLiteral("-")), m.userName.value_or(QStringLiteral("-")))
                + figuresOf(m.statSet) + QLatin1Char('\n');
    if (r.currencies) {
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
    for (double money : { 0.005, 1.005, 0.125, 2.675, -3.335, 0.0049999, 1e9 + 0.015, 0.3, 0.1, 0.2 }) {
        awkward.push_back(bill(++id, Bill::Spend, money, at(2024, 3, 12, 8, int(id % 60)), 501));
        awkward.push_back(bill(++id, Bill::Income, money, at(2024, 3, 12, 9, int(id % 60)), 200));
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
    Bill otherBook = bill(++id, Bill::Spend, 8.885, at(2024, 3, 12, 8), 100);
    otherBook.bookId = 2;
    save({ otherBook });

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
        QSet<QString> symbols;
        for (const Bill &b : bills)
            symbols << (b.getCurrencyExtra() && b.getCurrencyExtra()->srcSymbol
                    ? *b.getCurrencyExtra()->srcSymbol
                    : QStringLiteral("CNY"));
        r.currencies = symbols;
        return r;
    };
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
    for (const auto &c : cases)
        EXPECT_EQ(
            figuresOf(walked(c.books, c.date)).toStdString(), figuresOf(whole(c.books, c.date)).toStdString())
            << c.what;

    // A row the figures' reader cannot take (an amount stored as text) is
    // read by the whole reader, as before.
    awaitTask(DBProvider::db().run<void>(
        [](SqlConnection &c) { c.execute(QStringLiteral("UPDATE user_bill SET money='12.5' WHERE id=1")); }));
    EXPECT_EQ(figuresOf(walked({ book() }, DateFilter::newMonthFilter(2024, 3))).toStdString(),
        figuresOf(whole({ book() }, DateFilter::newMonthFilter(2024, 3))).toStdString())
        << "a row only the whole reader takes";
}

// The period is read in slices of a few thousand bills; a refund read in
// one slice and the bill it refunds in the next still net out.
TEST_F(LocalStatHelperTest, ARefundAndItsBillInDifferentSlicesStillNetOut)
{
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

} // namespace
