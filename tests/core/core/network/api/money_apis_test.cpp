#include "core/network/api/baoxiao_api.h"
#include "core/network/api/budget_api.h"
#include "core/network/api/card_api.h"
#include "core/network/api/currency_api.h"
#include "support/wire_cases.h"

#include "support/scoped_time_zone.h"

#include <QDateTime>

namespace {

class MoneyApisTest : public ApiFixture {};

TEST_F(MoneyApisTest, BudgetFilterParamsAndTimeZone)
{
    struct Case {
        BudgetPeriod period;
        const char *flts;
    };
    const Case cases[] = {
        {BudgetPeriod{2024, 3, {}, {}}, R"({"month":"2024,3"})"},
        {BudgetPeriod{2024, -1, {}, {}}, R"({"year":"2024"})"},
        {BudgetPeriod{-1, -1, 1700000000, 1700086399}, R"({"date":"1700000000,1700086399"})"},
        {BudgetPeriod{-1, -1, {}, {}}, R"({"date":"-1"})"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.period.filterParams().dump(), c.flts);

    // Summer time starts on 31 March 2024: each period uses the offset at its start.
    const ScopedTimeZone berlin(kBerlinTz);
    EXPECT_EQ((BudgetPeriod{2024, 3, {}, {}}.timeZoneOffsetSec()), 3600);
    EXPECT_EQ((BudgetPeriod{2024, 4, {}, {}}.timeZoneOffsetSec()), 7200);
    EXPECT_EQ((BudgetPeriod{2024, -1, {}, {}}.timeZoneOffsetSec()), 3600);
}

TEST_F(MoneyApisTest, BudgetRequestsSendRangeAndHeaderAsSpecified)
{
    const QString uid = signIn();
    run(BudgetAPI().list(uid, 5, BudgetPeriod{2024, 3, {}, {}}, QString()));
    const PeerRequest list = last("budget/list");
    EXPECT_EQ(list.formFields(),
              (QList<F>{{"uid", uid}, {"bookid", "5"}, {"flts", R"({"month":"2024,3"})"}, {"range", ""}, {"fr", uid}}));
    EXPECT_EQ(list.header("timezoneoffset"),
              QByteArray::number(QDateTime(QDate(2024, 3, 1), QTime(0, 0)).offsetFromUtc()));

    run(BudgetAPI().list(uid, 5, BudgetPeriod{}, std::nullopt));
    EXPECT_FALSE(fieldNames(last("budget/list")).contains("range"));

    run(BudgetAPI().submit(uid, 5, BudgetPeriod{2024, -1, {}, {}}, QString(), Json::array({Json{{"budgetid", 1}}})));
    const PeerRequest submit = last("budget/submitv2");
    EXPECT_EQ(submit.formFields(), (QList<F>{{"uid", uid}, {"bookid", "5"}, {"flts", R"({"year":"2024"})"},
                                             {"changelist", R"([{"budgetid":1}])"}, {"fr", uid}}));
    EXPECT_EQ(submit.header("timezoneoffset"), "28800"); // the common header only
    run(BudgetAPI().submit(uid, 5, BudgetPeriod{}, QStringLiteral("5"), Json::array()));
    EXPECT_EQ(last("budget/submitv2").formField("range"), "5");
}

TEST_F(MoneyApisTest, CardsCurrenciesAndReimbursements)
{
    const QString uid = signIn();
    const auto saved = awaitTask(CardAPI().submit(
        uid, Json{{"id", -1}, {"userid", toStd(uid)}, {"type", 1}, {"cardno", "6222"}, {"bank", "工商"}}));
    ASSERT_EQ(saved.ec, 200);
    ASSERT_TRUE(saved.data->id.has_value());
    const qint64 id = *saved.data->id;
    EXPECT_EQ(awaitTask(CardAPI().list(uid)).data->size(), 1);
    const auto removed = awaitTask(CardAPI().deleteCard(uid, id));
    EXPECT_EQ(removed.data->cardno, QStringLiteral("6222"));
    EXPECT_FALSE(awaitTask(CardAPI().deleteCard(uid, id)).data.has_value()); // no data, no card

    const Json amounts{{"123", {{"money", 12.5}}}};
    const WireCase cases[] = {
        {"reimburse without account, tags or remark",
         [&] { run(BaoxiaoAPI().baoxiao(uid, -1, 1700000000, {}, amounts, QString(), std::nullopt)); }, "baoxiao/baoxiao",
         {{"uid", uid}, {"v", R"({"123":{"money":12.5}})"}, {"tags", "null"}, {"images", "[]"}, {"bxtime", "1700000000"}}},
        {"reimburse into an account",
         [&] { run(BaoxiaoAPI().baoxiao(uid, 7, 1, {QStringLiteral("i.jpg")}, amounts, QStringLiteral("差旅"), QStringList{"t1"})); },
         "baoxiao/baoxiao",
         {{"uid", uid}, {"v", R"({"123":{"money":12.5}})"}, {"remark", "差旅"}, {"tags", R"(["t1"])"},
          {"images", R"(["i.jpg"])"}, {"did", "7"}, {"bxtime", "1"}}},
        {"cancel", [&] { run(BaoxiaoAPI().cancelBaoXiao(uid, QStringLiteral("[1,2]"))); }, "baoxiao/cancelbaoxiao",
         {{"uid", uid}, {"v", "[1,2]"}}},
        {"currencies", [&] { run(CurrencyAPI().list(uid)); }, "currency/listv2", {{"uid", uid}}},
        {"card order", [&] { run(CardAPI().reorder(uid, {2, 1})); }, "usercard/reorder", {{"uid", uid}, {"v", "[2,1]"}}},
    };
    for (const WireCase &c : cases) {
        c.call();
        expectWire(server, c);
    }
    EXPECT_EQ(awaitTask(BaoxiaoAPI().upgradeV2(uid)).data, 0);
}

} // namespace
