#include "bean/asset_type.h"
#include "common/records/bill.h"
#include "server/server_fixture.h"

#include <gtest/gtest.h>

namespace {

class MoneyAccountsTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        if (GetParam() == Backend::Postgres && !postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL cluster given (DOVANE_TEST_PG)";
        fixture = std::make_unique<ServerFixture>(GetParam());
        ASSERT_TRUE(fixture->start());
        ann = signedIn(QStringLiteral("ann@example.org"), &annId);
        bob = signedIn(QStringLiteral("bob@example.org"), &bobId);
    }
    TestClient signedIn(const QString &address, QString *id)
    {
        TestClient c = fixture->client();
        c.setToken(fixture->registerUser(address, QStringLiteral("pw"), id));
        return c;
    }
    static TestClient::Answer post(const TestClient &c, const QString &path, TestClient::Fields fields = {})
    {
        return c.post(path, fields);
    }
    // Submits a new account; gives its id, -1 when refused.
    qint64 create(const TestClient &c, Json record) const
    {
        record["id"] = -1;
        const auto a = c.post(QStringLiteral("asset/submit"), { { "v", dumpJsonText(record) } });
        return a.ec() == 200 ? a.data()["asset"].value("id", qint64(-1)) : -1;
    }
    static Json cash(const char *name, double money)
    {
        return Json { { "name", name }, { "icon", "asset_cash" }, { "money", money }, { "incount", 1 },
            { "type", 1 }, { "stype", 11 } };
    }
    static Json listOf(const TestClient &c, int status = -1)
    {
        return c.post(QStringLiteral("asset/list"), { { "status", QString::number(status) } }).data();
    }
    static Json find(const Json &list, qint64 id)
    {
        for (const Json &a : list)
            if (a.value("id", qint64(0)) == id)
                return a;
        return Json();
    }

    std::unique_ptr<ServerFixture> fixture;
    QString annId;
    QString bobId;
    TestClient ann { QString(), {}, QString() };
    TestClient bob { QString(), {}, QString() };
};

TEST_P(MoneyAccountsTest, CreditCardKeepsItsSettingsAndSharedLimit)
{
    Json card { { "name", "Visa" }, { "icon", "asset_credit" }, { "money", -120.5 }, { "incount", 1 },
        { "type", 2 }, { "stype", 21 }, { "currency", "CNY" },
        // The client may send nested records as their JSON text.
        { "credit", R"({"statedate": 5, "paydate2": "25", "limit": 10000, "statein": 1})" } };
    const qint64 visa = create(ann, card);
    ASSERT_GT(visa, 0);
    card["name"] = "Visa 2";
    card["credit"] = Json { { "statedate", 10 }, { "paydate2", "+20" }, { "limit", 0 }, { "shareid", visa } };
    const qint64 second = create(ann, card);
    ASSERT_GT(second, 0);

    const auto one = ann.post(QStringLiteral("asset/info"), { { "did", QString::number(visa) } });
    ASSERT_EQ(one.ec(), 200);
    EXPECT_EQ(one.data().value("userid", std::string()), toStd(annId));
    EXPECT_EQ(one.data()["credit"].value("statedate", 0), 5);
    EXPECT_EQ(one.data()["credit"].value("paydate2", std::string()), "25");
    EXPECT_DOUBLE_EQ(one.data().value("money", 0.0), -120.5);
    EXPECT_TRUE(one.data()["groupid"].is_null());
    EXPECT_EQ(find(listOf(ann)["list"], second)["credit"].value("shareid", qint64(0)), visa);

    // Editing the balance (an adjustment) keeps what was not sent.
    Json edit = one.data();
    edit["money"] = 99.99;
    edit.erase("groupid");
    ASSERT_EQ(ann.post(QStringLiteral("asset/submit"), { { "v", dumpJsonText(edit) } }).ec(), 200);
    EXPECT_DOUBLE_EQ(find(listOf(ann)["list"], visa).value("money", 0.0), 99.99);

    // The card it shared with is gone: the other keeps a limit of its own.
    ASSERT_EQ(ann.post(QStringLiteral("asset/delete"), { { "did", QString::number(visa) } }).ec(), 200);
    const Json left = listOf(ann)["list"];
    ASSERT_EQ(left.size(), 1u);
    EXPECT_FALSE(left[0]["credit"].contains("shareid"));
}

TEST_P(MoneyAccountsTest, GroupsOrderAndHiding)
{
    const qint64 a = create(ann, cash("Wallet", 10));
    const qint64 b = create(ann, cash("Bank", 20));
    const auto g = ann.post(QStringLiteral("asset_group/submit"), { { "name", "Daily" } });
    ASSERT_EQ(g.ec(), 200);
    const QString group = fromStd(g.data().value("groupid", std::string()));
    ASSERT_FALSE(group.isEmpty());
    const auto g2 = ann.post(QStringLiteral("asset_group/submit"), { { "name", "Savings" } });
    const QString second = fromStd(g2.data().value("groupid", std::string()));

    ASSERT_EQ(ann.post(QStringLiteral("asset_group/addasset"),
                     { { "groupid", group }, { "assetids", QStringLiteral("[%1,%2]").arg(a).arg(b) } })
                  .ec(),
        200);
    ASSERT_EQ(
        ann.post(QStringLiteral("asset_group/removeasset"), { { "assetid", QString::number(b) } }).ec(), 200);
    ASSERT_EQ(
        ann.post(QStringLiteral("asset/reorder"), { { "v", QStringLiteral("[%1,%2]").arg(b).arg(a) } }).ec(),
        200);
    ASSERT_EQ(ann.post(QStringLiteral("asset_group/reorder"),
                     { { "v", dumpJsonText(Json::array({ toStd(second), toStd(group) })) } })
                  .ec(),
        200);
    ASSERT_EQ(
        ann.post(QStringLiteral("asset_group/submit"), { { "name", "Everyday" }, { "groupid", group } }).ec(),
        200);

    Json all = listOf(ann);
    ASSERT_EQ(all["list"].size(), 2u);
    EXPECT_EQ(all["list"][0].value("id", qint64(0)), b);
    EXPECT_EQ(find(all["list"], a).value("groupid", std::string()), toStd(group));
    EXPECT_TRUE(find(all["list"], b)["groupid"].is_null());
    ASSERT_EQ(all["groups"].size(), 2u);
    EXPECT_EQ(all["groups"][0].value("groupid", std::string()), toStd(second));
    EXPECT_EQ(all["groups"][1].value("name", std::string()), "Everyday");

    // Hidden accounts list apart; an empty group id on an edit ungroups.
    ASSERT_EQ(
        ann.post(QStringLiteral("asset/visible"), { { "did", QString::number(a) }, { "status", "2" } }).ec(),
        200);
    EXPECT_EQ(listOf(ann, 0)["list"].size(), 1u);
    EXPECT_EQ(listOf(ann, 2)["list"].size(), 1u);
    Json edit = find(listOf(ann)["list"], a);
    edit["groupid"] = "";
    ASSERT_EQ(ann.post(QStringLiteral("asset/submit"), { { "v", dumpJsonText(edit) } }).ec(), 200);
    EXPECT_TRUE(find(listOf(ann)["list"], a)["groupid"].is_null());
    EXPECT_EQ(find(listOf(ann)["list"], a).value("status", 0), 2);

    // Deleting a group ungroups its accounts and keeps them.
    ASSERT_EQ(ann.post(QStringLiteral("asset_group/addasset"),
                     { { "groupid", group }, { "assetids", QStringLiteral("[%1]").arg(b) } })
                  .ec(),
        200);
    ASSERT_EQ(ann.post(QStringLiteral("asset_group/delete"), { { "groupid", group } }).ec(), 200);
    all = listOf(ann);
    EXPECT_EQ(all["list"].size(), 2u);
    EXPECT_TRUE(find(all["list"], b)["groupid"].is_null());
    EXPECT_EQ(all["groups"].size(), 1u);
}

TEST_P(MoneyAccountsTest, DebtsListApartAndFinishOnTheirDay)
{
    Json debt { { "name", "From Carl" }, { "icon", "asset_debt" }, { "money", -500 }, { "incount", 0 },
        { "type", 5 }, { "stype", 51 },
        { "loan", Json { { "startdate", "2026-01-01" }, { "money", -500 } } } };
    const qint64 id = create(ann, debt);
    ASSERT_GT(id, 0);
    debt["stype"] = 52;
    ASSERT_GT(create(ann, debt), 0);
    const auto debts = ann.post(QStringLiteral("asset/listloan"), { { "t", "51" }, { "status", "-1" } });
    ASSERT_EQ(debts.data()["list"].size(), 1u);
    EXPECT_EQ(debts.data()["list"][0]["loan"].value("startdate", std::string()), "2026-01-01");

    ASSERT_EQ(
        ann.post(QStringLiteral("asset/finish"), { { "did", QString::number(id) }, { "v", "2026-03-04" } })
            .ec(),
        200);
    const Json done = ann.post(QStringLiteral("asset/info"), { { "did", QString::number(id) } }).data();
    EXPECT_EQ(done.value("status", 0), 1);
    EXPECT_EQ(
        QDateTime::fromSecsSinceEpoch(done["extra"].value("ftime", qint64(0))).date(), QDate(2026, 3, 4));
    EXPECT_EQ(ann.post(QStringLiteral("asset/listloan"), { { "t", "51" }, { "status", "0" } })
                  .data()["list"]
                  .size(),
        0u);
    // Only debts and loans finish.
    const qint64 wallet = create(ann, cash("Wallet", 1));
    EXPECT_EQ(ann.post(QStringLiteral("asset/finish"), { { "did", QString::number(wallet) } }).ec(), 400);
    EXPECT_EQ(ann.post(QStringLiteral("asset/deletecheck"), { { "did", QString::number(wallet) } })
                  .data()
                  .value("installcount", -1),
        0);
}

// The device moves its balances for every bill it saves and then reads them
// back from the account list, so the server's follow each pushed change in
// the same way, to the cent.
TEST_P(MoneyAccountsTest, PushedBillsMoveTheBalancesAsTheDeviceDoes)
{
    const qint64 wallet = create(ann, cash("Wallet", 100));
    const qint64 bank = create(ann, cash("Bank", 0));
    const qint64 debt = create(ann,
        Json { { "name", "From Carl" }, { "icon", "asset_debt" }, { "money", -500 }, { "incount", 0 },
            { "type", 5 }, { "stype", 51 } });
    const qint64 loan = create(ann,
        Json { { "name", "To Dan" }, { "icon", "asset_loan" }, { "money", 300 }, { "incount", 0 },
            { "type", 5 }, { "stype", 52 } });
    ASSERT_GT(wallet, 0);
    ASSERT_GT(bank, 0);
    ASSERT_GT(debt, 0);
    ASSERT_GT(loan, 0);
    auto bill = [&](qint64 id, int type, double money, qint64 edit, Json fields = Json::object()) {
        Json b { { "id", id }, { "bookid", -1 }, { "userid", "" }, { "type", type }, { "money", money },
            { "time", 1765000000 }, { "assetid", wallet }, { "createtime", 1 }, { "updatetime", edit },
            { "status", 2 } };
        b.update(fields);
        return b;
    };
    auto push = [](const TestClient &c, const std::vector<Json> &bills, const std::vector<qint64> &gone) {
        Json list = Json::array();
        for (const Json &b : bills)
            list.push_back(b);
        const Json v { { "bills",
            Json { { "changelist", dumpJsonText(list).toStdString() }, { "dellist", gone } } } };
        return c.post(QStringLiteral("bill/syncall"), { { "v", dumpJsonText(v) } }).ec();
    };
    struct Step {
        const char *what;
        const TestClient *by;
        std::vector<Json> bills;
        std::vector<qint64> gone;
        double wallet, bank, debt, loan;
    };
    const Json transfer { { "fromid", wallet }, { "targetid", bank }, { "assetid", -1 },
        { "extra", Json { { "transfee", 1 } } } };
    const std::vector<Step> steps {
        { "an expense", &ann, { bill(1, 0, 12.5, 10) }, {}, 87.5, 0, -500, 300 },
        { "the same push again", &ann, { bill(1, 0, 12.5, 10) }, {}, 87.5, 0, -500, 300 },
        { "its edit", &ann, { bill(1, 0, 20.25, 20) }, {}, 79.75, 0, -500, 300 },
        { "an older copy", &ann, { bill(1, 0, 99, 15) }, {}, 79.75, 0, -500, 300 },
        { "incomes of cents", &ann, { bill(2, 1, 0.1, 10), bill(3, 1, 0.2, 10) }, {}, 80.05, 0, -500, 300 },
        { "a transfer with a fee", &ann, { bill(4, 2, 30, 10, transfer) }, {}, 49.05, 30, -500, 300 },
        { "the expense deleted", &ann, {}, { 1 }, 69.3, 30, -500, 300 },
        { "a deletion again", &ann, {}, { 1 }, 69.3, 30, -500, 300 },
        { "a debt repaid", &ann, { bill(5, 9, 50, 10, { { "assetid", debt }, { "fromid", wallet } }) }, {},
            19.3, 30, -450, 300 },
        { "a loan collected", &ann, { bill(6, 4, 100, 10, { { "assetid", loan }, { "targetid", bank } }) },
            {}, 19.3, 130, -450, 200 },
        { "another user's bill naming these accounts", &bob, { bill(7, 0, 5, 10) }, {}, 19.3, 130, -450,
            200 },
        { "the transfer deleted", &ann, {}, { 4 }, 50.3, 100, -450, 200 },
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        ASSERT_EQ(push(*s.by, s.bills, s.gone), 200);
        const Json list = listOf(ann)["list"];
        EXPECT_DOUBLE_EQ(find(list, wallet).value("money", -1.0), s.wallet);
        EXPECT_DOUBLE_EQ(find(list, bank).value("money", -1.0), s.bank);
        EXPECT_DOUBLE_EQ(find(list, debt).value("money", -1.0), s.debt);
        EXPECT_DOUBLE_EQ(find(list, loan).value("money", -1.0), s.loan);
    }
}

TEST_P(MoneyAccountsTest, AnotherUsersAccountsCannotBeReadOrChanged)
{
    const qint64 mine = create(ann, cash("Wallet", 10));
    Json card { { "name", "Card" }, { "icon", "" }, { "money", 0 }, { "incount", 1 }, { "type", 2 },
        { "stype", 21 } };
    const qint64 annCard = create(ann, card);
    const QString group = fromStd(ann.post(QStringLiteral("asset_group/submit"), { { "name", "Mine" } })
                                      .data()
                                      .value("groupid", std::string()));
    const QString did = QString::number(mine);
    Json takeover = cash("Taken", 0);
    takeover["id"] = mine;
    Json sharing = card;
    sharing["id"] = -1;
    sharing["credit"] = Json { { "shareid", annCard } };
    Json intoGroup = cash("Mine too", 1);
    intoGroup["id"] = -1;
    intoGroup["groupid"] = toStd(group);

    const struct {
        const char *path;
        TestClient::Fields fields;
        int ec;
    } cases[] = {
        { "asset/submit", { { "v", dumpJsonText(takeover) } }, 404 },
        { "asset/delete", { { "did", did } }, 404 },
        { "asset/visible", { { "did", did }, { "status", "2" } }, 404 },
        { "asset/reorder", { { "v", QStringLiteral("[%1]").arg(mine) } }, 404 },
        { "asset/finish", { { "did", did } }, 404 },
        { "asset/deletecheck", { { "did", did } }, 404 },
        { "asset/submit", { { "v", dumpJsonText(sharing) } }, 400 },
        { "asset/submit", { { "v", dumpJsonText(intoGroup) } }, 404 },
        { "asset_group/submit", { { "name", "X" }, { "groupid", group } }, 404 },
        { "asset_group/delete", { { "groupid", group } }, 404 },
        { "asset_group/addasset", { { "groupid", group }, { "assetids", QStringLiteral("[%1]").arg(mine) } },
            404 },
        { "asset_group/removeasset", { { "assetid", did } }, 404 },
        { "asset_group/reorder", { { "v", dumpJsonText(Json::array({ toStd(group) })) } }, 404 },
    };
    const Json before = listOf(ann);
    for (const auto &k : cases)
        EXPECT_EQ(bob.post(QString::fromLatin1(k.path), k.fields).ec(), k.ec) << k.path;
    EXPECT_EQ(listOf(ann), before);
    EXPECT_TRUE(bob.post(QStringLiteral("asset/info"), { { "did", did } }).data().is_null());
    EXPECT_EQ(listOf(bob)["list"].size(), 0u);
    EXPECT_EQ(listOf(bob)["groups"].size(), 0u);
    // Without a token nothing is answered.
    EXPECT_EQ(
        fixture->client().post(QStringLiteral("asset/list"), { { "status", "-1" } }).innerCode(), 40005);
}

TEST_P(MoneyAccountsTest, MalformedAccountsAreRefusedAndNothingIsStored)
{
    const Json good = cash("Wallet", 1);
    auto with = [&good](const char *key, Json value) {
        Json v = good;
        v["id"] = -1;
        v[key] = std::move(value);
        return dumpJsonText(v);
    };
    const QString cases[] = {
        QStringLiteral("not json"),
        QStringLiteral("[1,2]"),
        with("name", ""),
        with("name", 5),
        with("money", "lots"),
        with("type", 9),
        with("incount", 3),
        with("credit", "{broken"),
        with("credit", Json { { "statedate", 40 } }),
        with("id", "abc"),
        with("status", 7),
    };
    for (const QString &v : cases)
        EXPECT_EQ(ann.post(QStringLiteral("asset/submit"), { { "v", v } }).ec(), 400) << v.toStdString();
    EXPECT_EQ(ann.post(QStringLiteral("asset/list"), { { "status", "5" } }).ec(), 400);
    EXPECT_EQ(ann.post(QStringLiteral("asset/reorder"), { { "v", "[1,1]" } }).ec(), 400);
    EXPECT_EQ(ann.post(QStringLiteral("asset_group/submit"), { { "name", " " } }).ec(), 400);
    EXPECT_EQ(listOf(ann)["list"].size(), 0u);
    EXPECT_EQ(listOf(ann)["groups"].size(), 0u);
}

TEST_P(MoneyAccountsTest, TypeAndBankListsAnswerWithoutSignIn)
{
    const auto types = fixture->client().post(QStringLiteral("asset/typelist"));
    ASSERT_EQ(types.ec(), 200);
    // Read and grouped by the app's own rule, which drops templates before
    // the first heading: every template lands in a section, cash first.
    QList<AssetTypeWrapper> rows;
    int templates = 0;
    for (const Json &row : types.data()["list"]) {
        rows << AssetTypeWrapper::fromJson(row);
        templates += rows.last().type ? 1 : 0;
    }
    const QList<AssetTypeGroup> groups = AssetTypeGroup::group(rows);
    ASSERT_FALSE(groups.isEmpty());
    int grouped = 0;
    for (const AssetTypeGroup &g : groups) {
        EXPECT_FALSE(g.title.isEmpty());
        EXPECT_TRUE(g.types && !g.types->isEmpty()) << g.title.toStdString();
        grouped += g.types ? int(g.types->size()) : 0;
    }
    EXPECT_EQ(grouped, templates);
    EXPECT_GE(templates, 8);
    ASSERT_TRUE(groups[0].types);
    EXPECT_EQ(groups[0].types->at(0).stype, 11);
    EXPECT_FALSE(fixture->client().post(QStringLiteral("asset/banklist")).data()["list"].empty());
}

// The type list speaks the language the request names, the region telling
// traditional from simplified Chinese.
TEST_P(MoneyAccountsTest, TheTypeListAnswersInTheRequestsLanguage)
{
    struct Case {
        QByteArray language;
        QByteArray region;
        const char *heading;
        const char *cash;
    };
    const Case cases[] = {
        { "zh", "CN", "资金账户", "现金" },
        { "zh", "HK", "資金帳戶", "現金" },
        { "zh", "TW", "資金帳戶", "現金" },
        { "en", "US", "Funds", "Cash" },
        // None named: the catalogue's rule, as categories are seeded.
        { "", "", "Funds", "Cash" },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.language.toStdString() + "_" + k.region.toStdString());
        const auto types = fixture->client().postRaw(
            QStringLiteral("asset/typelist"), {}, [&k](QList<QPair<QByteArray, QByteArray>> &h) {
                if (!k.language.isEmpty())
                    h.append({ "Clang", k.language });
                if (!k.region.isEmpty())
                    h.append({ "CRegion", k.region });
            });
        ASSERT_EQ(types.ec(), 200);
        QList<AssetTypeWrapper> rows;
        for (const Json &row : types.data()["list"])
            rows << AssetTypeWrapper::fromJson(row);
        const QList<AssetTypeGroup> groups = AssetTypeGroup::group(rows);
        ASSERT_FALSE(groups.isEmpty());
        EXPECT_EQ(groups[0].title, QString::fromUtf8(k.heading));
        ASSERT_TRUE(groups[0].types && !groups[0].types->isEmpty());
        EXPECT_EQ(groups[0].types->at(0).name.value_or(QString()), QString::fromUtf8(k.cash));
    }
}

TEST_P(MoneyAccountsTest, TrendValuesStartFromTheBalancesAndFollowTheUser)
{
    const qint64 wallet = create(ann, cash("Wallet", 12.34));
    const auto setUp = ann.post(QStringLiteral("assetline/init"));
    ASSERT_EQ(setUp.ec(), 200);
    const qint64 at = setUp.data().value("v", qint64(0));
    EXPECT_GT(at, 10086);
    // Once only: a second set-up answers the first time and adds nothing.
    EXPECT_EQ(ann.post(QStringLiteral("assetline/init")).data().value("v", qint64(0)), at);
    Json lines = ann.post(QStringLiteral("assetline/list")).data()["list"];
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].value("assetid", qint64(0)), wallet);
    EXPECT_DOUBLE_EQ(lines[0].value("value", 0.0), 12.34);
    EXPECT_TRUE(fromStd(lines[0].value("dataid", std::string())).startsWith(QString::number(wallet)));

    const Json march { { "dataid", toStd(QString::number(wallet) + "20270331") }, { "userid", toStd(annId) },
        { "assetid", wallet }, { "time", 1806422400 }, { "value", 50.5 } };
    const auto saved
        = ann.post(QStringLiteral("assetline/submit"), { { "v", dumpJsonText(Json::array({ march })) } });
    ASSERT_EQ(saved.ec(), 200);
    ASSERT_EQ(saved.data()["list"].size(), 1u);
    EXPECT_DOUBLE_EQ(saved.data()["list"][0].value("value", 0.0), 50.5);

    // Bob cannot write values for Ann's account, nor reset hers.
    EXPECT_EQ(
        bob.post(QStringLiteral("assetline/submit"), { { "v", dumpJsonText(Json::array({ march })) } }).ec(),
        404);
    ASSERT_EQ(bob.post(QStringLiteral("assetline/reset"),
                     { { "v", dumpJsonText(Json::array({ march["dataid"] })) } })
                  .ec(),
        200);
    EXPECT_TRUE(bob.post(QStringLiteral("assetline/list")).data()["list"].empty());
    EXPECT_EQ(ann.post(QStringLiteral("assetline/list")).data()["list"].size(), 2u);
    // A key that is not the account's is refused.
    Json wrongKey = march;
    wrongKey["dataid"] = "99920270331";
    EXPECT_EQ(
        ann.post(QStringLiteral("assetline/submit"), { { "v", dumpJsonText(Json::array({ wrongKey })) } })
            .ec(),
        400);

    ASSERT_EQ(ann.post(QStringLiteral("assetline/reset"),
                     { { "v", dumpJsonText(Json::array({ march["dataid"] })) } })
                  .ec(),
        200);
    EXPECT_EQ(ann.post(QStringLiteral("assetline/list")).data()["list"].size(), 1u);
    // Deleting the account takes its values with it.
    ASSERT_EQ(ann.post(QStringLiteral("asset/delete"), { { "did", QString::number(wallet) } }).ec(), 200);
    EXPECT_TRUE(ann.post(QStringLiteral("assetline/list")).data()["list"].empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, MoneyAccountsTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
    [](const auto &info) { return std::string(backendName(info.param)); });

} // namespace

// "Generate" on a balance change: the server makes the adjustment bill the
// client described, of the difference, and answers it beside the account;
// the account keeps the balance it was given, moved by nothing else.
TEST_P(MoneyAccountsTest, ABalanceAdjustmentMakesTheBillTheClientDescribed)
{
    const qint64 wallet = create(ann, cash("Wallet", 100));
    ASSERT_GT(wallet, 0);
    auto submit = [&](const TestClient &c, double money, std::optional<Json> diff, qint64 id) {
        Json v = cash("Wallet", money);
        v["id"] = id;
        TestClient::Fields fields { { "v", dumpJsonText(v) } };
        if (diff)
            fields.push_back({ "diffparams", dumpJsonText(*diff) });
        return c.post(QStringLiteral("asset/submit"), fields);
    };
    struct Case {
        const char *what;
        double money;
        std::optional<Json> diff;
        int ec;
        int type; // -1: no bill
        double billMoney;
        double after;
    };
    const Json counted { { "cateid", -1 }, { "billflag", 2 }, { "remark", "counted" } };
    const std::vector<Case> cases {
        { "up, with a bill", 130.5, counted, 200, 1, 30.5, 130.5 },
        { "down by cents, with a bill", 130.2, Json { { "cateid", -1 }, { "billflag", 0 } }, 200, 0, 0.3,
            130.2 },
        { "changed without a bill", 100, std::nullopt, 200, -1, 0, 100 },
        { "unchanged: no bill", 100, counted, 200, -1, 0, 100 },
        { "a category that is not the user's", 90, Json { { "cateid", 987654321 }, { "billflag", 0 } }, 400,
            -1, 0, 100 },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const auto a = submit(ann, k.money, k.diff, wallet);
        EXPECT_EQ(a.ec() == 200 ? 200 : 400, k.ec);
        if (k.ec == 200) {
            const Json bill = a.data().value("bill", Json());
            if (k.type < 0) {
                EXPECT_TRUE(bill.is_null()) << bill.dump();
            } else {
                ASSERT_TRUE(bill.is_object());
                EXPECT_EQ(bill.value("type", -1), k.type);
                EXPECT_DOUBLE_EQ(bill.value("money", -1.0), k.billMoney);
                EXPECT_EQ(bill.value("assetid", qint64(0)), wallet);
                EXPECT_EQ(bill.value("remark", Json()), k.diff->value("remark", Json()));
                const std::optional<Bill> read = Bill::fromJson(bill);
                ASSERT_TRUE(read) << "the client reads it";
                EXPECT_EQ(read->extra ? read->extra->flag : -1, k.diff->value("billflag", 0));
            }
        }
        EXPECT_DOUBLE_EQ(find(listOf(ann)["list"], wallet).value("money", -1.0), k.after);
    }
    EXPECT_NE(submit(ann, 50, counted, -1).ec(), 200) << "a new account has nothing to adjust";
}
