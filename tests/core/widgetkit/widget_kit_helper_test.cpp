/*
 * Checks the widget document's layout and arithmetic with a fake source in place of the database.
 * Tests reach WidgetKitHelper in two ways: build() hands the fake straight to buildDocument, while
 * refreshWidgetKit goes through the installed source and host and sends the document as text. Both
 * installations outlive a test object, so TearDown removes them. The fake logs some of its loads,
 * which lets tests prove that a load was skipped, and its public fields can be changed before a
 * build.
 */
#include "widgetkit/widget_kit_helper.h"

#include "common/time/local_date.h"
#include "core/config/user_api_configs.h"
#include "core/kv/kv.h"
#include "support/await.h"
#include "support/scoped_clock.h"
#include "support/scoped_time_zone.h"
#include "widgetkit/home_widget_host.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// A fake of the figures' owners that records what was asked.
class FakeSource : public WidgetDataSource {
public:
    std::pair<int, int> checkMonth() override { return shownMonth; }
    QString bookRange() override { return QStringLiteral("1-31"); }
    QCoro::Task<WidgetPeriodFigures> loadPeriod(int year, int month) override
    {
        asked << QStringLiteral("period %1-%2").arg(year).arg(month);
        // A month other than 5 gets April's figures, so the step back made by previousPeriod lands
        // on them.
        co_return month == 5 ? may : april;
    }
    std::optional<std::pair<int, int>> previousPeriod(int year, int month) override
    {
        if (!hasPrevious)
            return std::nullopt;
        return std::make_pair(year, month - 1);
    }
    QCoro::Task<QList<WidgetDay>> loadDays(qint64 fromSec, qint64 toSec) override
    {
        // Logs the length of the span, not its ends, so a test can look for seven days as 7 *
        // 86400 = 604800.
        asked << QStringLiteral("days %1").arg(toSec - fromSec);
        co_return lastDays;
    }
    QCoro::Task<WidgetDay> loadToday() override { co_return WidgetDay { QDate(2024, 5, 20), 3.5, 0.0 }; }
    QCoro::Task<WidgetBudgetFigures> loadBudget() override { co_return budget; }
    QCoro::Task<QList<WidgetGraceCard>> loadGracePeriods() override
    {
        asked << QStringLiteral("grace");
        // The values are positional: 1, 5 and "25" come out as "statein", "stateDate" and
        // "payDate", and the icon, third here, is written last in the JSON.
        co_return { WidgetGraceCard {
            7, QStringLiteral("Card"), QStringLiteral("i.png"), 1, 5, QStringLiteral("25") } };
    }
    std::optional<Json> account() override { return user; }
    int dayCount() override { return 42; }

    std::pair<int, int> shownMonth { 2024, 5 };
    bool hasPrevious = true;
    // The totals agree with the listed days: 100 + 50 = 150 spent, 20 earned, balance -130. Only
    // two days are listed; filling in the rest of the month is dayList's work.
    WidgetPeriodFigures may { 150, 20, -130, 3,
        { { QDate(2024, 5, 2), 100, 0 }, { QDate(2024, 5, 20), 50, 20 } }, QDate(2024, 5, 1),
        QDate(2024, 5, 31) };
    WidgetPeriodFigures april { 100, 0, -100, 1, {}, QDate(2024, 4, 1), QDate(2024, 4, 30) };
    QList<WidgetDay> lastDays { { QDate(2024, 5, 20), 50, 20 } };
    WidgetBudgetFigures budget { 2024, 5, false, 0, 0, 0 };
    std::optional<Json> user;
    // Written by the period, day-range and grace loads only; the other calls leave no trace here.
    QStringList asked;
};

class RecordingHost : public HomeWidgetHost {
public:
    // The list belongs to the test and must outlive the last send(). The host itself is given away
    // to install(), so the test reads what was sent through its own list.
    explicit RecordingHost(QStringList *sent)
        : _sent(sent)
    {
    }
    QCoro::Task<> send(QString widgetData) override
    {
        _sent->append(widgetData);
        co_return;
    }

private:
    QStringList *_sent;
};

class WidgetKitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KV::resetForTest(dir.filePath(QStringLiteral("settings.json")));
        KV::clearHooksForTest();
        KV::init();
        UserApiConfigs::resetForTest();
    }
    void TearDown() override
    {
        WidgetKitHelper::setDataSource(nullptr);
        HomeWidgetHost::install(nullptr);
        UserApiConfigs::resetForTest();
        KV::resetForTest();
    }
    Json build() { return awaitTask(WidgetKitHelper::buildDocument(source)); }

    QTemporaryDir dir;
    // Declared before the clock, since localSeconds depends on the zone and members are
    // initialized in this order.
    ScopedTimeZone zone { "CST-8" };
    ScopedManualClock clock { localSeconds(2024, 5, 20, 12) * 1000 };
    std::shared_ptr<FakeSource> source = std::make_shared<FakeSource>();
};
} // namespace

TEST_F(WidgetKitTest, WithoutAWidgetHostNothingIsReadOrSent)
{
    WidgetKitHelper::setDataSource(source);
    awaitTask(WidgetKitHelper::refreshWidgetKit());
    // An empty log means the refresh stopped before the period, day-range and grace loads.
    EXPECT_TRUE(source->asked.isEmpty());
}

TEST_F(WidgetKitTest, TheDocumentHasItsMembersInOrder)
{
    QStringList sent;
    HomeWidgetHost::install(std::make_unique<RecordingHost>(&sent));
    WidgetKitHelper::setDataSource(source);
    awaitTask(WidgetKitHelper::refreshWidgetKit());
    ASSERT_EQ(sent.size(), 1);
    const Json doc = parseJsonOrDiscarded(sent[0].toUtf8());
    // The order can be checked because Json keeps insertion order; with sorted keys "account"
    // would come first.
    std::vector<std::string> keys;
    for (auto it = doc.begin(); it != doc.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys,
        (std::vector<std::string> { "bookrange", "summary202405", "todaysummary20240520", "xdays",
            "month_stat202405", "budget202405", "gracePeriod", "account" }));
    // Spending went from 100 to 150, hence 50; income went up from 0, hence 100. "dayCount" is 1
    // and not the fake's 42 because nobody is signed in.
    EXPECT_EQ(doc["summary202405"], Json::parse(R"({"outcome":150.0,"income":20.0,"balance":-130.0,
        "outcomeIncrease":50.0,"incomeIncrease":100,"billCount":3,"dayCount":1})"));
    EXPECT_EQ(doc["todaysummary20240520"], (Json { { "outcome", 3.5 }, { "income", 0.0 } }));
    EXPECT_TRUE(doc["account"].is_null()) << "nobody signed in";
    EXPECT_EQ(doc["gracePeriod"],
        Json::parse(R"([{"id":7,"name":"Card","statein":1,"stateDate":5,"payDate":"25","icon":"i.png"}])"));
    EXPECT_TRUE(source->asked.contains(QStringLiteral("days 604800")));
}

TEST_F(WidgetKitTest, DayListCoversEveryDayOfTheRange)
{
    const Json month = WidgetKitHelper::dayList(source->may);
    ASSERT_EQ(month.size(), 31u);
    int zeros = 0;
    // Adds 1 for a day with neither spending nor income: 31 days less the two listed ones leaves
    // 29. Index i holds day i + 1.
    for (const Json &day : month)
        zeros += day["outcome"] == 0.0 && day["income"] == 0.0;
    EXPECT_EQ(zeros, 29);
    EXPECT_EQ(month[1], (Json { { "date", "20240502" }, { "outcome", 100.0 }, { "income", 0.0 } }));
    EXPECT_EQ(month[30]["date"], "20240531");
}

TEST_F(WidgetKitTest, IncreasesAgainstThePreviousPeriod)
{
    EXPECT_EQ(WidgetKitHelper::increase(150, 100), 50);
    EXPECT_EQ(WidgetKitHelper::increase(150, 0), 100);
    // The exact change is -66.67 percent; the expected result is the whole number -67.
    EXPECT_EQ(WidgetKitHelper::increase(1, 3), -67) << "the ratio is cut to 2 decimals first";
    // With no earlier period to compare with, the increases are null, which keeps them apart from
    // a real 0.
    source->hasPrevious = false;
    const Json summary = build()["summary202405"];
    EXPECT_TRUE(summary["outcomeIncrease"].is_null());
    EXPECT_TRUE(summary["incomeIncrease"].is_null());
}

TEST_F(WidgetKitTest, BudgetAndSignedInUser)
{
    EXPECT_EQ(build()["budget202405"],
        Json::parse(
            R"({"summary":{"year":2024,"month":5,"total":0.0,"used":0.0,"leftAveDay":0.0},"cateList":[]})"));

    // 1000 less the 400 used leaves 600, and over 12 days that is 50 a day. In the build above,
    // the false flag gave a summary of zeros instead.
    source->budget = { 2024, 5, true, 1000, 400, localSeconds(2024, 5, 31, 23, 59, 59) };
    source->user = Json { { "id", "9" } };
    const Json doc = build();
    // 11.5 days from noon on the 20th to the end of the 31st: 11 whole days + 1.
    EXPECT_EQ(doc["budget202405"]["summary"]["leftAveDay"], 50.0);
    EXPECT_EQ(doc["account"], (Json { { "id", "9" } }));
    EXPECT_EQ(doc["summary202405"]["dayCount"], 42);
}

TEST_F(WidgetKitTest, GracePeriodsFollowTheUserSwitchAndAnUnsetMonthIsThisMonth)
{
    // With the switch at 0 the section stays in the document as an empty array, and the source is
    // not even asked for it.
    KV::saveSysInt(QStringLiteral("confu_graceperiod"), 0);
    // A month of 0, 0 means none was chosen, so the clock's May 2024 is used.
    source->shownMonth = { 0, 0 };
    const Json doc = build();
    EXPECT_EQ(doc["gracePeriod"], Json::array());
    EXPECT_FALSE(source->asked.contains(QStringLiteral("grace")));
    EXPECT_TRUE(source->asked.contains(QStringLiteral("period 2024-5")));
}

TEST(WidgetBeautyValue, ShortAmounts)
{
    // Two decimals are the rule for 12.5 and for thousands, while whole 12 and 2M drop them; zero
    // still prints as "0.00". A negative amount is shortened by its size and keeps its sign.
    const std::pair<double, const char *> cases[] = {
        { 0, "0.00" },
        { 1500, "1.50K" },
        { 2000000, "2M" },
        { 12, "12" },
        { -1500, "-1.50K" },
        { 12.5, "12.50" },
    };
    for (const auto &[v, text] : cases)
        EXPECT_EQ(beautyValue(v), QString::fromLatin1(text)) << v;
}
