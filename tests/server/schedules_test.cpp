#include "app/daily_jobs.h"
#include "common/deploy/security.h"
#include "common/rules/instalment_rule.h"
#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "modules/schedules.h"
#include "server/server_fixture.h"
#include "server/shelf_test_support.h"
#include "support/await.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

Json rule(const char *type, std::vector<const char *> values = {})
{
    Json v = Json::array();
    for (const char *x : values)
        v.push_back(x);
    return Json { { "type", type }, { "value", v } };
}

class SchedulesTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        if (GetParam() == Backend::Postgres && !postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL cluster given (DOVANE_TEST_PG)";
        clock = std::make_shared<ManualClock>(localSeconds(2026, 3, 10, 9) * 1000);
        Clock::setInstance(clock);
        fixture = std::make_unique<ServerFixture>(GetParam());
        holidays = QDir(fixture->dataDir()).filePath(QStringLiteral("holidays.json"));
        fixture->config().holidaysFile = holidays;
        ASSERT_TRUE(fixture->start());
        ann = std::make_unique<ShelfUser>(makeShelfUser(*fixture, QStringLiteral("ann")));
        bob = std::make_unique<ShelfUser>(makeShelfUser(*fixture, QStringLiteral("bob")));
    }
    void TearDown() override
    {
        fixture.reset();
        Clock::setInstance(nullptr);
    }

    void setToday(int y, int m, int d) { clock->setMs(localSeconds(y, m, d, 9) * 1000); }
    // The day's run, as the server's own daily thread makes it.
    void runDay(int y, int m, int d)
    {
        setToday(y, m, d);
        DailyJobs::runAll(fixture->server().context(), QDate(y, m, d));
    }

    static Json task(Json repeat, const char *start, Json end = nullptr)
    {
        return Json { { "id", nullptr }, { "userid", "ann" }, { "createtime", 1773100000 },
            { "updatetime", nullptr }, { "type", 0 }, { "count", nullptr }, { "status", nullptr },
            { "packid", nullptr },
            { "data",
                Json { { "start", start }, { "end", end }, { "repeat", repeat }, { "cateid", 5 },
                    { "fromid", -1 }, { "targetid", nullptr }, { "remark", "Rent" }, { "images", nullptr },
                    { "bookid", -1 }, { "money", 95.0 }, { "fee", -5.0 }, { "time", "9:5" },
                    { "category",
                        Json { { "id", 5 }, { "name", "Housing" }, { "type", 0 }, { "bookid", -1 } } },
                    { "billflag", 0 }, { "tags", Json::array({ "t1" }) }, { "currency", nullptr } } } };
    }
    static TestClient::Answer submitTask(const ShelfUser &u, const Json &t)
    {
        return u.post(QStringLiteral("repeat_task/submit"), { { "v", dumpJsonText(t) } });
    }
    static Json tasks(const ShelfUser &u)
    {
        return u.data(
            QStringLiteral("repeat_task/list"), { { "page", "0" }, { "flts", R"({"sort":"0,0"})" } })["list"];
    }
    static TestClient::Answer taskOp(const ShelfUser &u, const char *op, qint64 id)
    {
        return u.post(
            QStringLiteral("repeat_task/%1").arg(QLatin1String(op)), { { "did", QString::number(id) } });
    }
    // The bills of a pack, as the device has them after a full pull.
    static std::vector<Json> pulledPack(const ShelfUser &u, qint64 pack)
    {
        std::vector<Json> out;
        for (const auto &[id, bill] : u.pullAll().changes)
            if (bill.value("packid", qint64(-1)) == pack)
                out.push_back(bill);
        std::sort(out.begin(), out.end(), [](const Json &a, const Json &b) { return a["time"] < b["time"]; });
        return out;
    }
    static Json plan(int count, double money, double fee, qint64 start, const char *left = "first",
        const char *feeType = "ave")
    {
        return Json { { "name", "Phone" }, { "assetid", -1 }, { "type", 1 }, { "starttime", start },
            { "totalcount", count }, { "count", 0 }, { "totalmoney", money }, { "totalfee", fee },
            { "money", 0.0 }, { "fee", 0.0 }, { "status", 1 }, { "incount", 1 },
            { "data",
                Json { { "cateid", 8 }, { "remark", "Phone" }, { "feetype", feeType }, { "lefttype", left },
                    { "category",
                        Json { { "id", 8 }, { "name", "Digital" }, { "type", 0 }, { "bookid", -1 } } },
                    { "billflag", 0 }, { "feeincount", nullptr }, { "tags", nullptr } } } };
    }
    static TestClient::Answer submitPlan(const ShelfUser &u, const Json &p)
    {
        return u.post(QStringLiteral("installment/submit"), { { "v", dumpJsonText(p) } });
    }
    static Json plans(const ShelfUser &u)
    {
        return u.data(QStringLiteral("installment/list"), { { "flts", R"({"sort":"0,0"})" } })["list"];
    }
    qint64 account(const ShelfUser &u, const char *name, int type = 1)
    {
        const Json record { { "name", name }, { "icon", "asset_cash" }, { "money", 0.0 }, { "incount", 1 },
            { "type", type }, { "stype", 11 } };
        return u.data(QStringLiteral("asset/submit"), { { "v", dumpJsonText(record) } })["asset"].value(
            "id", qint64(-1));
    }
    // The server reads the file again when its time changes: each write
    // gets a time of its own, however fast the writes come.
    void writeHolidays(const Json &years)
    {
        QFile f(holidays);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(dumpJson(years));
        ASSERT_TRUE(f.flush());
        ASSERT_TRUE(f.setFileTime(QDateTime::fromSecsSinceEpoch(1700000000 + 60 * ++holidayWrites),
            QFileDevice::FileModificationTime));
    }

    std::shared_ptr<ManualClock> clock;
    std::unique_ptr<ServerFixture> fixture;
    QString holidays;
    int holidayWrites = 0;
    std::unique_ptr<ShelfUser> ann;
    std::unique_ptr<ShelfUser> bob;
};

TEST_P(SchedulesTest, MonthlyTaskMadeTodayBillsTodayAndThePullBringsIt)
{
    const auto a = submitTask(*ann, task(rule("month", { "10" }), "2026-03-10"));
    ASSERT_EQ(a.ec(), 200) << dumpJsonText(a.envelope).toStdString();
    const Json saved = a.data()["task"];
    const qint64 pack = saved.value("packid", qint64(-1));
    EXPECT_GT(pack, 0);
    EXPECT_EQ(saved["status"], 1);
    EXPECT_EQ(saved["count"], 1);
    EXPECT_EQ(saved["userid"], "ann");
    ASSERT_EQ(a.data()["bills"].size(), 1u);
    const Json bill = a.data()["bills"][0];
    EXPECT_EQ(bill["time"], localSeconds(2026, 3, 10, 9, 5));
    EXPECT_EQ(bill["money"], 95.0);
    EXPECT_EQ(bill["extra"]["transfee"], -5.0);
    EXPECT_EQ(bill["extra"]["tags"], Json::array({ "t1" }));
    EXPECT_EQ(bill["packid"], pack);
    EXPECT_EQ(bill["remark"], "Rent");
    EXPECT_EQ(bill["cateid"], 5);
    EXPECT_EQ(bill["category"]["name"], "Housing");
    EXPECT_GT(bill.value("id", qint64(0)), qint64(1000000000000000000));

    // The device's next pull brings the same bill.
    std::vector<Json> pulled = pulledPack(*ann, pack);
    ASSERT_EQ(pulled.size(), 1u);
    EXPECT_EQ(pulled[0]["id"], bill["id"]);
    EXPECT_EQ(pulled[0]["money"], 95.0);

    // Running the same day again makes nothing more; the next month's day
    // does, and a missed month is made up.
    runDay(2026, 3, 10);
    runDay(2026, 4, 9);
    EXPECT_EQ(pulledPack(*ann, pack).size(), 1u);
    runDay(2026, 6, 15);
    pulled = pulledPack(*ann, pack);
    ASSERT_EQ(pulled.size(), 4u);
    EXPECT_EQ(pulled[1]["time"], localSeconds(2026, 4, 10, 9, 5));
    EXPECT_EQ(pulled[2]["time"], localSeconds(2026, 5, 10, 9, 5));
    EXPECT_EQ(pulled[3]["time"], localSeconds(2026, 6, 10, 9, 5));
    runDay(2026, 7, 10);
    EXPECT_EQ(pulledPack(*ann, pack).size(), 5u);
    EXPECT_EQ(tasks(*ann)[0]["count"], 5);
}

TEST_P(SchedulesTest, SuspendStopsBillsAndContinueSkipsTheSuspendedDays)
{
    const Json saved = submitTask(*ann, task(rule("day"), "2026-03-10")).data()["task"];
    const qint64 id = saved["id"].get<qint64>();
    const qint64 pack = saved["packid"].get<qint64>();
    EXPECT_EQ(pulledPack(*ann, pack).size(), 0u); // a daily rule's first run is the day after its start

    runDay(2026, 3, 12);
    EXPECT_EQ(pulledPack(*ann, pack).size(), 2u); // 11 and 12 March
    const auto paused = taskOp(*ann, "toggle", id);
    ASSERT_EQ(paused.ec(), 200);
    EXPECT_EQ(paused.data()["task"]["status"], 0);
    EXPECT_FALSE(paused.data().contains("bills"));
    runDay(2026, 3, 14);
    EXPECT_EQ(pulledPack(*ann, pack).size(), 2u);

    // Continue: the suspended days stay empty, today's bill comes at once.
    const auto resumed = taskOp(*ann, "toggle", id);
    ASSERT_EQ(resumed.ec(), 200);
    EXPECT_EQ(resumed.data()["task"]["status"], 1);
    ASSERT_EQ(resumed.data()["bills"].size(), 1u);
    EXPECT_EQ(resumed.data()["bills"][0]["time"], localSeconds(2026, 3, 14, 9, 5));
    runDay(2026, 3, 15);
    const std::vector<Json> pulled = pulledPack(*ann, pack);
    ASSERT_EQ(pulled.size(), 4u);
    EXPECT_EQ(pulled[2]["time"], localSeconds(2026, 3, 14, 9, 5));

    // Deleting the task keeps the bills it made.
    ASSERT_EQ(taskOp(*ann, "delete", id).ec(), 200);
    EXPECT_TRUE(tasks(*ann).empty());
    runDay(2026, 3, 16);
    EXPECT_EQ(pulledPack(*ann, pack).size(), 4u);
    EXPECT_EQ(taskOp(*ann, "delete", id).ec(), 404);
}

TEST_P(SchedulesTest, WorkdayRuleFollowsTheCalendarAndWaitsForAMissingYear)
{
    // 2026-10-01..07 off, Sunday 27 September and Saturday 10 October worked.
    Json y2026 = Json::object();
    for (int d = 1; d <= 7; ++d)
        y2026[toStd(QStringLiteral("2026-10-0%1").arg(d))] = Json { { "holiday", true } };
    y2026["2026-09-27"] = Json { { "holiday", false } };
    y2026["2026-10-10"] = Json { { "holiday", false } };
    writeHolidays(Json { { "2026", y2026 } });
    setToday(2026, 9, 25);
    const Json saved = submitTask(*ann, task(rule("workday"), "2026-09-25")).data()["task"];
    const qint64 pack = saved["packid"].get<qint64>();
    runDay(2026, 10, 11);
    std::vector<qint64> days;
    for (const Json &b : pulledPack(*ann, pack))
        days.push_back(fromSeconds(b["time"].get<qint64>()).date().day());
    // Fri 25 is the start; Sun 27 and Mon 28 to Wed 30, then Thu 8, Fri 9, Sat 10.
    EXPECT_EQ(days, (std::vector<qint64> { 27, 28, 29, 30, 8, 9, 10 }));

    // The calendar holds no 2027 yet: the last days of 2026 are made, then
    // the task waits, and makes up January once the owner adds the year.
    runDay(2027, 1, 6);
    const size_t before = pulledPack(*ann, pack).size();
    EXPECT_EQ(pulledPack(*ann, pack).back()["time"], localSeconds(2026, 12, 31, 9, 5));
    Json y2027 = Json::object();
    y2027["2027-01-01"] = Json { { "holiday", true } };
    writeHolidays(Json { { "2026", y2026 }, { "2027", y2027 } });
    runDay(2027, 1, 6);
    const std::vector<Json> after = pulledPack(*ann, pack);
    ASSERT_EQ(after.size(), before + 3); // Mon 4, Tue 5, Wed 6
    EXPECT_EQ(after.back()["time"], localSeconds(2027, 1, 6, 9, 5));
}

TEST_P(SchedulesTest, EndsByCountAndByDateComplete)
{
    const Json byCount = submitTask(
        *ann, task(rule("bystep", { "2" }), "2026-03-01", Json { { "date", nullptr }, { "count", 3 } }))
                             .data()["task"];
    // 3, 5 and 7 March; then it is done.
    EXPECT_EQ(byCount["count"], 3);
    EXPECT_EQ(byCount["status"], -1);
    const Json byDate = submitTask(
        *ann, task(rule("week", { "2" }), "2026-03-01", Json { { "date", "2026-03-24" }, { "count", -1 } }))
                            .data()["task"];
    EXPECT_EQ(byDate["count"], 2); // Tuesdays 3 and 10 March
    runDay(2026, 4, 30);
    for (const Json &t : tasks(*ann))
        if (t["id"] == byDate["id"]) {
            EXPECT_EQ(t["count"], 4); // 3, 10, 17, 24 March
            EXPECT_EQ(t["status"], -1);
        }
    EXPECT_EQ(pulledPack(*ann, byCount["packid"].get<qint64>()).size(), 3u);
    EXPECT_EQ(pulledPack(*ann, byDate["packid"].get<qint64>()).size(), 4u);
}

TEST_P(SchedulesTest, InstalmentPlanBillsArriveWithTheSplitsCents)
{
    // Twelve periods from 10 April 2025: all due by 10 March 2026.
    const auto a = submitPlan(*ann, plan(12, 1000, 60.5, localSeconds(2025, 4, 10, 9)));
    ASSERT_EQ(a.ec(), 200) << dumpJsonText(a.envelope).toStdString();
    const Json saved = a.data()["install"];
    EXPECT_EQ(saved["status"], -1);
    EXPECT_EQ(saved["count"], 12);
    EXPECT_EQ(saved["money"], 0.0);
    EXPECT_EQ(saved["fee"], 0.0);
    ASSERT_EQ(a.data()["bills"].size(), 12u);
    const std::vector<Json> pulled = pulledPack(*ann, saved["packid"].get<qint64>());
    ASSERT_EQ(pulled.size(), 12u);
    // 1000 over 12: 83.37 first, then 83.33; 60.50: 5.06 then 5.04.
    EXPECT_EQ(pulled[0]["money"], 88.43);
    EXPECT_EQ(pulled[0]["remark"], "Phone；本金 83.37 + 利息 5.06");
    EXPECT_EQ(pulled[0]["time"], localSeconds(2025, 4, 10, 9));
    qint64 cents = 0;
    for (size_t i = 1; i < 12; ++i) {
        EXPECT_EQ(pulled[i]["money"], 88.37) << i;
        EXPECT_EQ(pulled[i]["remark"], "Phone；本金 83.33 + 利息 5.04") << i;
        EXPECT_EQ(pulled[i]["time"], localSeconds(i < 9 ? 2025 : 2026, int(3 + i) % 12 + 1, 10)) << i;
        EXPECT_EQ(pulled[i]["assetid"], -1);
    }
    for (const Json &b : pulled)
        cents += InstalmentRule::toCents(b["money"].get<double>());
    EXPECT_EQ(cents, 106050);

    // A plan that starts last month: two periods now, the third on its day.
    const Json running = submitPlan(*ann, plan(12, 1000, 0, localSeconds(2026, 2, 10))).data()["install"];
    EXPECT_EQ(running["count"], 2);
    EXPECT_EQ(running["status"], 1);
    EXPECT_EQ(running["money"], 833.3);
    runDay(2026, 4, 9);
    EXPECT_EQ(pulledPack(*ann, running["packid"].get<qint64>()).size(), 2u);
    runDay(2026, 4, 10);
    EXPECT_EQ(pulledPack(*ann, running["packid"].get<qint64>()).size(), 3u);
    EXPECT_EQ(plans(*ann)[0]["money"], 749.97);
}

// A billed period is an expense on the card: the card's balance carries it
// and the plan owes it no longer, so the card's debt with its plan moves only
// by the billed interest.
TEST_P(SchedulesTest, BilledPeriodsMoveTheCardAndLeaveThePlan)
{
    Json record { { "name", "Visa" }, { "icon", "asset_cash" }, { "money", 1200.0 }, { "incount", 1 },
        { "type", 2 }, { "stype", 11 } };
    const qint64 card
        = ann->data(QStringLiteral("asset/submit"), { { "v", dumpJsonText(record) } })["asset"].value(
            "id", qint64(-1));
    ASSERT_GT(card, 0);
    const auto cardMoney = [&] {
        return ann->data(QStringLiteral("asset/info"), { { "did", QString::number(card) } })["money"]
            .get<double>();
    };
    Json p = plan(12, 6000, 120, localSeconds(2026, 3, 10, 9));
    p["assetid"] = card;
    const auto a = submitPlan(*ann, p);
    ASSERT_EQ(a.ec(), 200) << dumpJsonText(a.envelope).toStdString();
    EXPECT_EQ(a.data()["install"]["money"], 5500.0);
    EXPECT_EQ(a.data()["install"]["fee"], 110.0);
    EXPECT_EQ(cardMoney(), 690);

    runDay(2026, 4, 10);
    EXPECT_EQ(plans(*ann)[0]["money"], 5000.0);
    EXPECT_EQ(cardMoney(), 180);
}

TEST_P(SchedulesTest, PrepayEndsThePlanAndConfigAndDeleteKeepTheBills)
{
    const qint64 card = account(*ann, "Visa", 2);
    const qint64 bank = account(*ann, "Bank");
    Json p = plan(10, 1000, 50, localSeconds(2026, 3, 10, 9));
    p["assetid"] = card;
    const Json saved = submitPlan(*ann, p).data()["install"];
    const qint64 id = saved["id"].get<qint64>();
    EXPECT_EQ(saved["data"]["asset"], "Visa");
    EXPECT_EQ(saved["money"], 900.0);

    const auto cfg = ann->post(QStringLiteral("installment/config"),
        { { "did", QString::number(id) }, { "v", R"({"incount":0,"feeincount":1})" } });
    ASSERT_EQ(cfg.ec(), 200);
    EXPECT_EQ(cfg.data()["install"]["incount"], 0);
    EXPECT_EQ(cfg.data()["install"]["data"]["feeincount"], 1);

    const Json pay { { "dataid", id }, { "bookid", -1 }, { "time", localSeconds(2026, 3, 20, 12) },
        { "fee", 3.0 }, { "money", 905.0 }, { "fromid", bank }, { "remark", "Prepayment" } };
    const auto done = ann->post(QStringLiteral("installment/prepay"), { { "v", dumpJsonText(pay) } });
    ASSERT_EQ(done.ec(), 200) << dumpJsonText(done.envelope).toStdString();
    const Json ended = done.data()["install"];
    EXPECT_EQ(ended["status"], -1);
    EXPECT_EQ(ended["money"], 0.0);
    EXPECT_EQ(ended["data"]["prepay"], localSeconds(2026, 3, 20, 12));
    const Json bills = done.data()["bills"];
    ASSERT_EQ(bills.size(), 2u);
    EXPECT_EQ(bills[0]["type"], 0);
    EXPECT_EQ(bills[0]["money"], 900.0);
    EXPECT_EQ(bills[0]["assetid"], card);
    EXPECT_EQ(bills[1]["type"], 3);
    EXPECT_EQ(bills[1]["money"], 905.0);
    EXPECT_EQ(bills[1]["fromid"], bank);
    EXPECT_EQ(bills[1]["targetid"], card);
    EXPECT_EQ(bills[1]["extra"]["transfee"], 3.0);
    EXPECT_EQ(bills[1]["targetact"], "Visa");
    // Ended: no second prepayment, no more periods.
    EXPECT_EQ(ann->post(QStringLiteral("installment/prepay"), { { "v", dumpJsonText(pay) } }).ec(), 400);
    runDay(2026, 6, 10);
    const qint64 pack = saved["packid"].get<qint64>();
    EXPECT_EQ(pulledPack(*ann, pack).size(), 3u);

    ASSERT_EQ(ann->post(QStringLiteral("installment/delete"), { { "did", QString::number(id) } }).ec(), 200);
    EXPECT_TRUE(plans(*ann).empty());
    EXPECT_EQ(pulledPack(*ann, pack).size(), 3u);
}

TEST_P(SchedulesTest, AnotherUsersTokenChangesNothing)
{
    const qint64 card = account(*ann, "Visa", 2);
    Json t = task(rule("month", { "1" }), "2026-04-01");
    const Json saved = submitTask(*ann, t).data()["task"];
    const qint64 taskId = saved["id"].get<qint64>();
    Json p = plan(6, 600, 0, localSeconds(2026, 4, 1));
    p["assetid"] = card;
    const qint64 planId = submitPlan(*ann, p).data()["install"]["id"].get<qint64>();

    EXPECT_EQ(taskOp(*bob, "toggle", taskId).ec(), 404);
    EXPECT_EQ(taskOp(*bob, "delete", taskId).ec(), 404);
    Json edit = saved;
    edit["data"]["remark"] = "bob's";
    EXPECT_EQ(submitTask(*bob, edit).ec(), 404);
    EXPECT_TRUE(tasks(*bob).empty());
    EXPECT_EQ(tasks(*ann)[0]["status"], 1);
    EXPECT_EQ(tasks(*ann)[0]["data"]["remark"], "Rent");

    const QString did = QString::number(planId);
    EXPECT_EQ(bob->post(QStringLiteral("installment/delete"), { { "did", did } }).ec(), 404);
    EXPECT_EQ(
        bob->post(QStringLiteral("installment/config"), { { "did", did }, { "v", R"({"incount":0})" } }).ec(),
        404);
    const Json pay { { "dataid", planId }, { "bookid", -1 }, { "time", 1774000000 }, { "fee", 0.0 },
        { "money", 600.0 }, { "fromid", card } };
    EXPECT_EQ(bob->post(QStringLiteral("installment/prepay"), { { "v", dumpJsonText(pay) } }).ec(), 404);
    EXPECT_TRUE(plans(*bob).empty());
    EXPECT_EQ(plans(*ann)[0]["status"], 1);
    EXPECT_EQ(plans(*ann)[0]["incount"], 1);

    // Ann's card and Ann's book are not Bob's to bill.
    Json onCard = plan(6, 600, 0, localSeconds(2026, 4, 1));
    onCard["assetid"] = card;
    EXPECT_EQ(submitPlan(*bob, onCard).ec(), 404);
    Json transfer = task(rule("day"), "2026-04-01");
    transfer["type"] = 2;
    transfer["data"]["fromid"] = card;
    transfer["data"]["targetid"] = account(*bob, "Wallet");
    EXPECT_EQ(submitTask(*bob, transfer).ec(), 404);
    const qint64 book = ann->createBook(QStringLiteral("Home"));
    Json inBook = task(rule("day"), "2026-04-01");
    inBook["data"]["bookid"] = book;
    EXPECT_EQ(submitTask(*bob, inBook).ec(), 404);
    EXPECT_TRUE(tasks(*bob).empty());
    EXPECT_TRUE(plans(*bob).empty());
}

TEST_P(SchedulesTest, BillsOfASharedBookReachItsMembers)
{
    const qint64 book = ann->createBook(QStringLiteral("Home"));
    bob->join(ann->inviteCode(book));
    Json t = task(rule("month", { "10" }), "2026-03-10");
    t["data"]["bookid"] = book;
    const Json a = submitTask(*ann, t).data();
    ASSERT_EQ(a["bills"].size(), 1u);
    EXPECT_EQ(a["bills"][0]["bookid"], book);
    EXPECT_EQ(pulledPack(*bob, a["task"]["packid"].get<qint64>()).size(), 1u);
}

TEST_P(SchedulesTest, DeleteCheckCountsWhatHangsFromAnAccount)
{
    const qint64 card = account(*ann, "Visa", 2);
    const qint64 bank = account(*ann, "Bank");
    Json t = task(rule("month", { "1" }), "2026-04-01");
    t["type"] = 3;
    t["data"]["fromid"] = bank;
    t["data"]["targetid"] = card;
    ASSERT_EQ(submitTask(*ann, t).ec(), 200);
    Json expense = task(rule("day"), "2026-04-01");
    expense["data"]["fromid"] = bank;
    ASSERT_EQ(submitTask(*ann, expense).ec(), 200);
    Json p = plan(6, 600, 0, localSeconds(2026, 4, 1));
    p["assetid"] = card;
    ASSERT_EQ(submitPlan(*ann, p).ec(), 200);
    auto check = [&](qint64 id) {
        return ann->data(QStringLiteral("asset/deletecheck"), { { "did", QString::number(id) } });
    };
    EXPECT_EQ(check(card)["installcount"], 1);
    EXPECT_EQ(check(card)["repeatcount"], 1);
    EXPECT_EQ(check(bank)["installcount"], 0);
    EXPECT_EQ(check(bank)["repeatcount"], 2);
}

TEST_P(SchedulesTest, MalformedSchedulesAreRefusedAndStoreNothing)
{
    auto withData = [](const char *key, Json value) {
        Json t = task(rule("day"), "2026-04-01");
        t["data"][key] = std::move(value);
        return t;
    };
    const Json badTasks[] = { withData("repeat", rule("hourly")), withData("start", "2026-13-01"),
        withData("start", nullptr), withData("money", -1.0), withData("money", "lots"),
        withData("end", Json { { "date", "soon" } }), withData("repeat", nullptr) };
    for (const Json &t : badTasks)
        EXPECT_EQ(submitTask(*ann, t).ec(), 400) << dumpJsonText(t["data"]).toStdString();
    EXPECT_EQ(ann->post(QStringLiteral("repeat_task/submit"), { { "v", "[1]" } }).ec(), 400);
    EXPECT_TRUE(tasks(*ann).empty());

    auto planWith = [](const char *key, Json value, bool inData = false) {
        Json p = plan(12, 1000, 0, localSeconds(2026, 3, 1));
        (inData ? p["data"] : p)[key] = std::move(value);
        return p;
    };
    const Json badPlans[] = { planWith("totalcount", 0), planWith("totalcount", 10000),
        planWith("totalmoney", 0), planWith("totalfee", -1), planWith("starttime", nullptr),
        planWith("lefttype", "even", true), planWith("feetype", "monthly", true), planWith("data", nullptr) };
    for (const Json &p : badPlans)
        EXPECT_EQ(submitPlan(*ann, p).ec(), 400) << dumpJsonText(p).toStdString();
    EXPECT_TRUE(plans(*ann).empty());
    EXPECT_TRUE(ann->pullAll().changes.empty());
}

TEST_P(SchedulesTest, TwoRunsAtOnceMakeEachBillOnce)
{
    // Made up at once: 2 January to 10 March.
    const Json saved = submitTask(*ann, task(rule("day"), "2026-01-01")).data()["task"];
    EXPECT_EQ(saved["count"], 68);
    setToday(2026, 5, 10);
    ServerContext &ctx = fixture->server().context();
    std::thread other([&] { Schedules::runDay(ctx, QDate(2026, 5, 10)); });
    Schedules::runDay(ctx, QDate(2026, 5, 10));
    other.join();
    const std::vector<Json> pulled = pulledPack(*ann, saved["packid"].get<qint64>());
    EXPECT_EQ(pulled.size(), 129u);
    std::set<qint64> days;
    for (const Json &b : pulled)
        days.insert(b["time"].get<qint64>());
    EXPECT_EQ(days.size(), 129u);
    EXPECT_EQ(tasks(*ann)[0]["count"], 129);
}

TEST_P(SchedulesTest, ClosingTheAccountErasesItsSchedules)
{
    TestClient carol = fixture->client();
    carol.setToken(fixture->registerUser(QStringLiteral("carol@example.org"), QStringLiteral("pw")));
    const Json t = task(rule("day"), "2026-04-01");
    const Json p = plan(3, 300, 0, localSeconds(2026, 4, 1));
    for (const auto *c : { &carol, &ann->client }) {
        ASSERT_EQ(c->post(QStringLiteral("repeat_task/submit"), { { "v", dumpJsonText(t) } }).ec(), 200);
        ASSERT_EQ(c->post(QStringLiteral("installment/submit"), { { "v", dumpJsonText(p) } }).ec(), 200);
    }
    ASSERT_EQ(carol
                  .post(QStringLiteral("account/cancelaccount"),
                      { { "pwd", Security::md5Hex(QStringLiteral("pw")) } })
                  .ec(),
        200);
    Sql sql = fixture->server().context().store.plain();
    for (const char *table : { "repeat_tasks", "installments" }) {
        const auto count = sql.one(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QLatin1String(table)));
        EXPECT_EQ(count->value(QStringLiteral("n")).toInt(), 1) << table << ": only Ann's row is left";
    }
    EXPECT_EQ(tasks(*ann).size(), 1u);
}

TEST_P(SchedulesTest, TheServerRunsTheDayWhenItStarts)
{
    const Json saved = submitTask(*ann, task(rule("month", { "20" }), "2026-03-01")).data()["task"];
    const qint64 pack = saved["packid"].get<qint64>();
    fixture->stop();
    setToday(2026, 3, 21);
    ASSERT_TRUE(fixture->start());
    // The token is stored; only the port is new.
    TestClient c = fixture->client();
    c.setToken(ann->client.token());
    ann->client = c;
    // The start's run is on a thread of its own: wait for its bill.
    EXPECT_TRUE(pollUntil([&] { return pulledPack(*ann, pack).size() == 1; }, 30000));
}

INSTANTIATE_TEST_SUITE_P(Backends, SchedulesTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
    [](const auto &info) { return std::string(backendName(info.param)); });

} // namespace
