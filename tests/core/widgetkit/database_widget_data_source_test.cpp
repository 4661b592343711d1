/*
 * Runs the database-backed widget source against a seeded test database and checks the JSON
 * document that WidgetKitHelper builds from it. SetUp stores six bills and selects book 1; build()
 * then wires a source with a fixed month and a stub budget, so the figures under test come from
 * the bills. Time zone, clock, settings and current book are shared process state, which is why
 * the fixture pins them before a test and resets them after it.
 */
#include "widgetkit/database_widget_data_source.h"

#include "../database/dao_test_support.h"
#include "bean/book.h"
#include "book/book_manager.h"
#include "common/records/record_services.h"
#include "common/time/local_date.h"
#include "core/config/user_api_configs.h"
#include "core/kv/kv.h"
#include "database/bill_dao.h"
#include "support/bill_rows.h"
#include "support/scoped_clock.h"
#include "support/scoped_time_zone.h"

namespace {
// The owner is "me", the same id the fixture signs in, so the bills differ only in book, type,
// money and time.
Bill bill(qint64 id, qint64 book, int type, double money, qint64 time)
{
    return billAt(id, QStringLiteral("me"), book, type, money, time, Bill::StatusChanged);
}

// Echoes the asked month and leaves the other figures at their defaults, which is where the budget
// total of 0.0 under "budget202405" comes from.
QCoro::Task<WidgetBudgetFigures> noBudget(int year, int month)
{
    WidgetBudgetFigures f;
    f.year = year;
    f.month = month;
    co_return f;
}

// Bills of book 1 over April and May 2024, one bill of another book, and
// "now" at noon on 20 May.
class DatabaseWidgetDataSourceTest : public DbTestEnv {
protected:
    void SetUp() override
    {
        DbTestEnv::SetUp();
        // Settings go to a file in the test's own directory, and this has to come before init() so
        // that nothing is carried over from another test.
        KV::resetForTest(dir.filePath(QStringLiteral("settings.json")));
        KV::clearHooksForTest();
        KV::init();
        UserApiConfigs::resetForTest();
        auto &records = RecordServices::instance();
        // Texts resolve to their own keys, so no language needs to be loaded.
        records.text = [](const QString &key) { return key; };
        Book book;
        book.bookId = 1;
        book.name = QStringLiteral("Daily");
        BookManager::instance().switchBook(book, false);
        // In May, book 1 spends 100 + 30 + 20 = 150 and earns 20. The 999 of book 2 is large on
        // purpose: if the book filter were lost, the month's spending would jump to 1149.
        awaitTask(BillDao().saveAll(std::vector<Bill> {
            bill(1, 1, Bill::Spend, 100, localSeconds(2024, 4, 10, 9)),
            bill(2, 1, Bill::Spend, 100, localSeconds(2024, 5, 2, 9)),
            bill(3, 1, Bill::Spend, 30, localSeconds(2024, 5, 14, 13)),
            bill(4, 1, Bill::Spend, 20, localSeconds(2024, 5, 20, 8)),
            bill(5, 1, Bill::Income, 20, localSeconds(2024, 5, 20, 10)),
            bill(6, 2, Bill::Spend, 999, localSeconds(2024, 5, 20, 9)),
        }));
    }
    void TearDown() override
    {
        BookManager::resetForTest();
        RecordServices::reset();
        UserApiConfigs::resetForTest();
        KV::resetForTest();
        DbTestEnv::TearDown();
    }

    // Calls buildDocument directly, so no widget host is involved. The hook fixes the shown month
    // to May 2024, which puts 202405 into the document's keys.
    Json build()
    {
        DatabaseWidgetDataSource::Hooks hooks;
        hooks.shownMonth = [] { return std::make_pair(2024, 5); };
        hooks.loadBudget = [](int y, int m) { return noBudget(y, m); };
        return awaitTask(WidgetKitHelper::buildDocument(std::make_shared<DatabaseWidgetDataSource>(hooks)));
    }

    // In POSIX notation the sign is reversed: CST-8 is eight hours ahead of UTC. The zone must be
    // declared before the clock, because members are initialized in order and localSeconds needs
    // the zone in place.
    ScopedTimeZone zone { "CST-8" };
    ScopedManualClock clock { localSeconds(2024, 5, 20, 12) * 1000 };
    SignedIn user { "me" };
};
} // namespace

TEST_F(DatabaseWidgetDataSourceTest, PeriodFiguresComeFromTheCurrentBooksBills)
{
    const Json doc = build();
    const Json &summary = doc.at("summary202405");
    EXPECT_DOUBLE_EQ(summary.at("outcome").get<double>(), 150);
    EXPECT_DOUBLE_EQ(summary.at("income").get<double>(), 20);
    EXPECT_DOUBLE_EQ(summary.at("balance").get<double>(), -130);
    EXPECT_EQ(summary.at("billCount"), 4);
    // April spent 100 and earned nothing.
    EXPECT_DOUBLE_EQ(summary.at("outcomeIncrease").get<double>(), 50);
    // A previous figure of 0 gives 100 rather than a division by zero.
    EXPECT_DOUBLE_EQ(summary.at("incomeIncrease").get<double>(), 100);

    const Json &today = doc.at("todaysummary20240520");
    EXPECT_DOUBLE_EQ(today.at("outcome").get<double>(), 20);
    EXPECT_DOUBLE_EQ(today.at("income").get<double>(), 20);
}

TEST_F(DatabaseWidgetDataSourceTest, DaysOfTheMonthAndOfTheLastSevenDays)
{
    const Json doc = build();
    const Json &month = doc.at("month_stat202405");
    ASSERT_EQ(month.size(), 31u);
    std::map<std::string, std::pair<double, double>> withBills;
    for (const Json &day : month) {
        // The month list holds days without bills as zeros, so those are filtered out before
        // comparing.
        if (day.at("outcome").get<double>() != 0 || day.at("income").get<double>() != 0)
            withBills[day.at("date").get<std::string>()] = { day.at("outcome"), day.at("income") };
    }
    const std::map<std::string, std::pair<double, double>> expected { { "20240502", { 100, 0 } },
        { "20240514", { 30, 0 } }, { "20240520", { 20, 20 } } };
    EXPECT_EQ(withBills, expected);
    EXPECT_EQ(month.front().at("date"), "20240501");
    EXPECT_EQ(month.back().at("date"), "20240531");

    // 2 May lies more than 604,800 seconds back; the other book never counts.
    const Json &xdays = doc.at("xdays");
    // Unlike the month list, "xdays" is an object keyed by date and has only days with bills. From
    // noon on 20 May the window reaches back to noon on 13 May, so the bill of 14 May is inside.
    std::vector<std::string> keys;
    for (const auto &[key, value] : xdays.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string> { "20240514", "20240520" }));
    EXPECT_DOUBLE_EQ(xdays.at("20240520").at("outcome").get<double>(), 20);
}

TEST_F(DatabaseWidgetDataSourceTest, SignedInUserAndAnEmptyGraceList)
{
    const Json doc = build();
    // at() throws on a missing key, so these lines also prove that the members exist.
    ASSERT_TRUE(doc.at("account").is_object());
    EXPECT_EQ(doc.at("account").at("id"), "me");
    EXPECT_EQ(doc.at("summary202405").at("dayCount"), 1);
    EXPECT_TRUE(doc.at("gracePeriod").is_array());
    EXPECT_TRUE(doc.at("gracePeriod").empty());
    EXPECT_EQ(doc.at("bookrange"), "");
    EXPECT_EQ(doc.at("budget202405").at("summary").at("total"), 0.0);
}
