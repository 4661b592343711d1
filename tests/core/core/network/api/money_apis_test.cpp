/*
 * Checks the clients for budgets, cards, currencies and reimbursements. Most of the weight is on
 * budgets, where a date filter is turned into a "flts" text and into a time zone offset that
 * depends on the period, so these tests work with local time, a switched zone and a clock set by
 * hand. The other clients are covered by saving and deleting a card and by a table of requests
 * compared one after another.
 */
#include "core/network/api/baoxiao_api.h"
#include "core/network/api/budget_api.h"
#include "core/network/api/card_api.h"
#include "core/network/api/currency_api.h"
#include "support/wire_cases.h"

#include "support/scoped_time_zone.h"

#include "common/time/local_date.h"

#include <QDateTime>

namespace {

class MoneyApisTest : public ApiFixture { };

// Both times lie well inside the day, so a filter that is widened to the whole day can be told
// from one that keeps 10:30 to 11:00.
DateFilter dayRange(int year, int month, int day)
{
    DateFilter f;
    f.setTimeRangeFilter(
        QDateTime(QDate(year, month, day), QTime(10, 30)), QDateTime(QDate(year, month, day), QTime(11, 0)));
    return f;
}

TEST_F(MoneyApisTest, BudgetFilterParamsAndTimeZone)
{
    const QString uid = signIn();
    const qint64 dayStart = localSeconds(2023, 11, 15);
    // The end is inclusive: one second before the next local midnight. On a day without a clock
    // change the two numbers are 86399 apart.
    const QString range
        = QStringLiteral(R"({"date":"%1,%2"})").arg(dayStart).arg(localSeconds(2023, 11, 16) - 1);
    struct Case {
        DateFilter filter;
        QString flts;
    };
    // Months are written without a leading zero, as in "2024,3", and a filter without a period
    // becomes the date "-1".
    const Case cases[] = {
        { DateFilter::create(2024, 3), QStringLiteral(R"({"month":"2024,3"})") },
        { DateFilter::newYearFilter(2024), QStringLiteral(R"({"year":"2024"})") },
        { dayRange(2023, 11, 15), range },
        { DateFilter(), QStringLiteral(R"({"date":"-1"})") },
    };
    for (const Case &c : cases) {
        run(BudgetAPI().list(uid, 5, c.filter, std::nullopt));
        EXPECT_EQ(last("budget/list").formField(QStringLiteral("flts")), c.flts);
    }

    // Summer time starts on 31 March 2024: each period uses the offset at its start.
    const ScopedTimeZone berlin(kBerlinTz);
    // March gives 3600 although it ends in summer time, April gives 7200, and the year takes the
    // offset of 1 January.
    EXPECT_EQ(BudgetAPI::timeZoneOffsetSec(DateFilter::create(2024, 3)), 3600);
    EXPECT_EQ(BudgetAPI::timeZoneOffsetSec(DateFilter::create(2024, 4)), 7200);
    EXPECT_EQ(BudgetAPI::timeZoneOffsetSec(DateFilter::newYearFilter(2024)), 3600);
    // A filter without a period has no start, so its offset comes from the clock, set here to 1
    // July. This is done after the switch to Berlin so that the local date is read in that zone;
    // the clock takes milliseconds, hence the factor of 1000.
    auto clock = std::make_shared<ManualClock>(localSeconds(2024, 7, 1) * 1000);
    Clock::setInstance(clock);
    EXPECT_EQ(BudgetAPI::timeZoneOffsetSec(DateFilter()), 7200); // now, for all time
}

TEST_F(MoneyApisTest, BudgetRequestsSendRangeAndHeaderAsSpecified)
{
    const QString uid = signIn();
    // An empty range is sent as an empty field, whereas the nullopt used further down leaves the
    // field out.
    run(BudgetAPI().list(uid, 5, DateFilter::create(2024, 3), QString()));
    const PeerRequest list = last("budget/list");
    EXPECT_EQ(list.formFields(),
        (QList<F> { { "uid", uid }, { "bookid", "5" }, { "flts", R"({"month":"2024,3"})" }, { "range", "" },
            { "fr", uid } }));
    // The expected value comes from Qt's own offset for 1 March, so the check holds in whatever
    // zone the tests run.
    EXPECT_EQ(list.header("timezoneoffset"),
        QByteArray::number(QDateTime(QDate(2024, 3, 1), QTime(0, 0)).offsetFromUtc()));

    run(BudgetAPI().list(uid, 5, DateFilter(), std::nullopt));
    EXPECT_FALSE(fieldNames(last("budget/list")).contains("range"));

    UserBudget changed(5, 1, 2, QStringLiteral("2024"), uid, 300);
    changed.budgetId = 1;
    run(BudgetAPI().submit(uid, 5, DateFilter::newYearFilter(2024), QString(), { changed }));
    const PeerRequest submit = last("budget/submitv2");
    // The expected changelist is built with the same toJson(), so this covers the wrapping into an
    // array and the order of the fields, not the keys of a budget record.
    EXPECT_EQ(submit.formFields(),
        (QList<F> { { "uid", uid }, { "bookid", "5" }, { "flts", R"({"year":"2024"})" },
            { "changelist", QString::fromStdString(Json::array({ changed.toJson() }).dump()) },
            { "fr", uid } }));
    // 28800 seconds are eight hours; the year filter passed to submit has no part in this value.
    EXPECT_EQ(submit.header("timezoneoffset"), "28800"); // the common header only
    run(BudgetAPI().submit(uid, 5, DateFilter(), QStringLiteral("5"), {}));
    EXPECT_EQ(last("budget/submitv2").formField("range"), "5");
}

TEST_F(MoneyApisTest, BudgetRepliesBecomeRecords)
{
    const QString uid = signIn();
    server.route("/budget/list", [](const PeerRequest &) {
        return apiOk(Json { { "list",
            Json::array({ Json { { "budgetid", 11 }, { "bookid", 5 }, { "flag", 1 }, { "money", "800" } },
                Json { { "bookid", 5 } }, // no id: skipped
                Json { { "budgetid", 12 }, { "flag", 2 }, { "cateid", 3 }, { "money", 120.5 } } }) } });
    });
    const auto result = awaitTask(BudgetAPI().list(uid, 5, DateFilter::create(2024, 3), std::nullopt));
    ASSERT_TRUE(result.isSuccess());
    // With the entry that has no id gone, index 1 below is the third entry of the reply. That one
    // has no bookid and is kept all the same.
    ASSERT_EQ(result.data->size(), 2);
    EXPECT_EQ(result.data->at(0).budgetId, 11);
    EXPECT_TRUE(result.data->at(0).isFull());
    // Money may arrive as text or as a number: "800" and 120.5 both end up as doubles.
    EXPECT_EQ(result.data->at(0).money, 800.0);
    EXPECT_EQ(result.data->at(1).cateid, 3);
    EXPECT_EQ(result.data->at(1).money, 120.5);
}

TEST_F(MoneyApisTest, CardsCurrenciesAndReimbursements)
{
    const QString uid = signIn();
    // The card is sent with id -1 as a new one, and the id to delete it by is taken from the
    // reply.
    const auto saved = awaitTask(CardAPI().submit(uid,
        Json { { "id", -1 }, { "userid", toStd(uid) }, { "type", 1 }, { "cardno", "6222" },
            { "bank", "工商" } }));
    ASSERT_EQ(saved.ec, 200);
    ASSERT_TRUE(saved.data->id.has_value());
    const qint64 id = *saved.data->id;
    EXPECT_EQ(awaitTask(CardAPI().list(uid)).data->size(), 1);
    const auto removed = awaitTask(CardAPI().deleteCard(uid, id));
    // The delete reply carries the removed card, which is why the second delete has no data to
    // give.
    EXPECT_EQ(removed.data->cardno, QStringLiteral("6222"));
    EXPECT_FALSE(awaitTask(CardAPI().deleteCard(uid, id)).data.has_value()); // no data, no card

    const Json amounts { { "123", { { "money", 12.5 } } } };
    // Missing values take two forms in a reimbursement: an empty remark and account -1 leave their
    // fields out, but missing tags and an empty image list are sent as the text null.
    const WireCase cases[] = {
        { "reimburse without account, tags, images or remark",
            [&] { run(BaoxiaoAPI().baoxiao(uid, -1, 1700000000, {}, amounts, QString(), std::nullopt)); },
            "baoxiao/baoxiao",
            { { "uid", uid }, { "v", R"({"123":{"money":12.5}})" }, { "tags", "null" }, { "images", "null" },
                { "bxtime", "1700000000" } } },
        { "reimburse into an account",
            [&] {
                // The account 7 arrives as "did", and the time is sent as given, here 1.
                run(BaoxiaoAPI().baoxiao(uid, 7, 1, { QStringLiteral("i.jpg") }, amounts,
                    QStringLiteral("差旅"), QStringList { "t1" }));
            },
            "baoxiao/baoxiao",
            { { "uid", uid }, { "v", R"({"123":{"money":12.5}})" }, { "remark", "差旅" },
                { "tags", R"(["t1"])" }, { "images", R"(["i.jpg"])" }, { "did", "7" }, { "bxtime", "1" } } },
        { "cancel", [&] { run(BaoxiaoAPI().cancelBaoXiao(uid, QStringLiteral("[1,2]"))); },
            "baoxiao/cancelbaoxiao", { { "uid", uid }, { "v", "[1,2]" } } },
        { "currencies", [&] { run(CurrencyAPI().list(uid)); }, "currency/listv2", { { "uid", uid } } },
        { "card order",
            [&] {
                run(CardAPI().reorder(uid, { 2, 1 }));
            },
            "usercard/reorder", { { "uid", uid }, { "v", "[2,1]" } } },
    };
    for (const WireCase &c : cases) {
        c.call();
        expectWire(server, c);
    }
    EXPECT_EQ(awaitTask(BaoxiaoAPI().upgradeV2(uid)).data, 0);
}

} // namespace
