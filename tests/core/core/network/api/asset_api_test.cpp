/*
 * Checks how accounts, account groups and value snapshots are turned into form fields and read
 * back from replies. The group rule is tested directly on submitJson(), then again through real
 * submits to the peer, which stores accounts and assigns their ids. A table of calls covers the
 * remaining requests. The last test replaces the peer's reply with hand-made rows to show which
 * snapshots the client keeps and which it skips.
 */
#include "core/network/api/asset_api.h"
#include "core/network/api/asset_group_api.h"
#include "core/network/api/asset_line_api.h"
#include "support/wire_cases.h"

namespace {

class AssetApiTest : public ApiFixture { };

TEST_F(AssetApiTest, SubmitJsonHandlesTheGroupAsTheServerExpects)
{
    struct Case {
        const char *name;
        Json asset;
        Json sent;
    };
    // Id -1 is a new account, 8 an existing one. A new account drops a null or empty group key; an
    // existing one sends "" for no group, even if the key was missing, so id 8 alone becomes id 8
    // with groupid "". A real group passes through unchanged.
    const Case cases[] = {
        { "new without group", Json { { "id", -1 }, { "name", "A" }, { "groupid", nullptr } },
            Json { { "id", -1 }, { "name", "A" } } },
        { "new with empty group", Json { { "id", -1 }, { "groupid", "" } }, Json { { "id", -1 } } },
        { "existing without group", Json { { "id", 8 }, { "groupid", nullptr } },
            Json { { "id", 8 }, { "groupid", "" } } },
        { "existing, no key", Json { { "id", 8 } }, Json { { "id", 8 }, { "groupid", "" } } },
        { "with group", Json { { "id", 8 }, { "groupid", "g1" } },
            Json { { "id", 8 }, { "groupid", "g1" } } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(AssetAPI::submitJson(c.asset), c.sent) << c.name;
}

TEST_F(AssetApiTest, AccountsRoundTripAndOptionalFields)
{
    const QString uid = signIn();
    Asset cash(uid);
    cash.name = QStringLiteral("现金");
    cash.icon = QStringLiteral("cash");
    // The empty extra object and the std::nullopt difference are both left out of the form, as the
    // field check below shows.
    const auto saved = awaitTask(AssetAPI().submit(uid, cash, Json::object(), std::nullopt));
    ASSERT_EQ(saved.ec, 200);
    EXPECT_EQ(fieldNames(last("asset/submit")), (QStringList { "uid", "v", "fr" }));
    const Json sent = Json::parse(last("asset/submit").formField("v").toStdString());
    EXPECT_FALSE(sent.contains("groupid")); // a new account without a group
    const qint64 id = saved.data->asset.assetId;
    EXPECT_GT(id, 0);
    EXPECT_FALSE(saved.data->bill.has_value());

    // The returned asset has a positive id, so this submit is an edit: groupid goes out as "", and
    // the list below still holds one account, not two.
    run(AssetAPI().submit(uid, saved.data->asset, Json { { "k", 1 } }, Json { { "diff", 2.5 } }));
    EXPECT_EQ(
        Json::parse(last("asset/submit").formField("v").toStdString())["groupid"], ""); // existing: ungrouped
    EXPECT_EQ(fieldNames(last("asset/submit")), (QStringList { "uid", "v", "extra", "diffparams", "fr" }));
    EXPECT_EQ(last("asset/submit").formField("diffparams"), R"({"diff":2.5})");

    const auto all = awaitTask(AssetAPI().list(uid, -1));
    ASSERT_TRUE(all.data.has_value());
    EXPECT_EQ(all.data->assets.size(), 1);
    EXPECT_TRUE(all.data->groups.isEmpty());
    EXPECT_EQ(all.data->assets[0].name, QStringLiteral("现金"));
    EXPECT_EQ(awaitTask(AssetAPI().info(uid, id)).data->name, QStringLiteral("现金"));
    EXPECT_EQ(awaitTask(AssetAPI().deleteAsset(uid, id)).ec, 200);
    EXPECT_FALSE(awaitTask(AssetAPI().info(uid, id)).data.has_value());
}

TEST_F(AssetApiTest, OperationsOnTheWire)
{
    const QString uid = signIn();
    AssetSnapshot snapshot;
    // dataid is the asset id followed by the day: "4" and "20240331". With no account attached,
    // the expected JSON has no "asset" key.
    snapshot.dataid = QStringLiteral("420240331");
    snapshot.userid = QStringLiteral("u1");
    snapshot.assetid = 4;
    snapshot.time = 1711839600;
    snapshot.value = 10.5;
    // Optional arguments are tried with and without a value: finish() drops "v" for std::nullopt,
    // and a group submit sends "groupid" only when renaming. Visibility is not sent as a plain
    // flag: shown is status "0", hidden is "2".
    const WireCase cases[] = {
        { "list loans", [&] { run(AssetAPI().listLoan(uid, 51, 0)); }, "asset/listloan",
            { { "uid", uid }, { "t", "51" }, { "status", "0" } } },
        { "finish without date", [&] { run(AssetAPI().finish(uid, 4, std::nullopt)); }, "asset/finish",
            { { "uid", uid }, { "did", "4" } } },
        { "finish with date", [&] { run(AssetAPI().finish(uid, 4, QDate(2024, 3, 5))); }, "asset/finish",
            { { "uid", uid }, { "did", "4" }, { "v", "2024-03-05" } } },
        { "delete check", [&] { run(AssetAPI().deleteCheck(uid, 4)); }, "asset/deletecheck",
            { { "uid", uid }, { "did", "4" } } },
        { "hide", [&] { run(AssetAPI().visible(uid, 4, false)); }, "asset/visible",
            { { "uid", uid }, { "did", "4" }, { "status", "2" } } },
        { "show", [&] { run(AssetAPI().visible(uid, 4, true)); }, "asset/visible",
            { { "uid", uid }, { "did", "4" }, { "status", "0" } } },
        { "reorder",
            [&] {
                // The order is the payload, so [4,3] must not be sorted. Lists travel as JSON text
                // in one field, and string ids keep their quotes.
                run(AssetAPI().reorder(uid, { 4, 3 }));
            },
            "asset/reorder", { { "uid", uid }, { "v", "[4,3]" } } },
        { "types, no uid", [&] { run(AssetAPI().typeList()); }, "asset/typelist", {} },
        { "banks, no uid", [&] { run(AssetAPI().bankList()); }, "asset/banklist", {} },
        { "new group", [&] { run(AssetGroupAPI().submit(uid, QStringLiteral("日常"), std::nullopt)); },
            "asset_group/submit", { { "uid", uid }, { "name", "日常" } } },
        { "rename group",
            [&] { run(AssetGroupAPI().submit(uid, QStringLiteral("日常"), QStringLiteral("g1"))); },
            "asset_group/submit", { { "uid", uid }, { "name", "日常" }, { "groupid", "g1" } } },
        { "add to group",
            [&] {
                run(AssetGroupAPI().add2Group(uid, QStringLiteral("g1"), { 4, 5 }));
            },
            "asset_group/addasset", { { "uid", uid }, { "groupid", "g1" }, { "assetids", "[4,5]" } } },
        { "remove from group", [&] { run(AssetGroupAPI().removeFromGroup(uid, 4)); },
            "asset_group/removeasset", { { "uid", uid }, { "assetid", "4" } } },
        { "group order", [&] { run(AssetGroupAPI().reorder(uid, { QStringLiteral("g2") })); },
            "asset_group/reorder", { { "uid", uid }, { "v", R"(["g2"])" } } },
        { "delete group", [&] { run(AssetGroupAPI().deleteGroup(uid, QStringLiteral("g2"))); },
            "asset_group/delete", { { "uid", uid }, { "groupid", "g2" } } },
        { "snapshots", [&] { run(AssetLineAPI().submit(uid, { snapshot })); }, "assetline/submit",
            { { "uid", uid },
                { "v",
                    R"([{"dataid":"420240331","userid":"u1","assetid":4,"time":1711839600,"value":10.5}])" } } },
        { "reset", [&] { run(AssetLineAPI().reset(uid, { QStringLiteral("s1") })); }, "assetline/reset",
            { { "uid", uid }, { "v", R"(["s1"])" } } },
        { "init", [&] { run(AssetLineAPI().init(uid)); }, "assetline/init", { { "uid", uid } } },
    };
    for (const WireCase &c : cases) {
        // asset/finish and asset/visible each occur twice, so a request must be checked before a
        // later call to the same path follows it.
        c.call();
        expectWire(server, c);
    }
    // Signed in, the lists without "uid" still carry "fr".
    EXPECT_EQ(fieldNames(last("asset/banklist")), QStringList { "fr" });
}

TEST_F(AssetApiTest, ValueLinesComeBackAsSnapshots)
{
    const QString uid = signIn();
    Asset card(QStringLiteral("u1"));
    // An odd id above 2^53 has no exact double, so the comparison below fails if parsing goes
    // through floating point.
    card.assetId = 1734567890123456789LL;
    card.name = QStringLiteral("信用卡");
    const Json account = card.toJson();
    // Answers this path with fixed rows. The account JSON is captured by value, so the handler
    // does not depend on the local variable.
    server.route("/assetline/list", [account](const PeerRequest &) {
        const Json withAccount { { "dataid",
                                     "1734567890123456789"
                                     "20240331" },
            { "userid", "u1" }, { "assetid", 1734567890123456789 }, { "time", 1711839600 },
            { "value", -250.5 }, { "asset", account } };
        // The missing "time" is what drops this row; a missing "asset" is allowed, as the second
        // reply below shows.
        const Json noTime { { "dataid", "x" }, { "userid", "u1" }, { "assetid", 1 }, { "value", 1 } };
        return apiOk(Json { { "list", Json::array({ withAccount, noTime }) } });
    });
    const auto lines = awaitTask(AssetLineAPI().list(uid));
    ASSERT_TRUE(lines.isSuccess());
    // The test must stop here on a wrong count, since front() needs a non-empty list.
    ASSERT_EQ(lines.data->size(), 1); // a snapshot without a time is skipped
    const AssetSnapshot &s = lines.data->front();
    EXPECT_EQ(s.assetid, 1734567890123456789LL);
    EXPECT_EQ(s.value, -250.5);
    ASSERT_TRUE(s.asset.has_value());
    EXPECT_EQ(s.asset->name, QStringLiteral("信用卡"));

    // A snapshot of the wrong kind is skipped; the others still arrive.
    server.route("/assetline/list", [](const PeerRequest &) {
        // Routing the same path again takes over from the first handler. The first row has a
        // number where dataid must be text; the second lacks only the optional account.
        return apiOk(Json { { "list",
            Json::array({ Json { { "dataid", 5 }, { "userid", "u1" }, { "assetid", 1 }, { "time", 1 },
                              { "value", 1 } },
                Json { { "dataid", "ok" }, { "userid", "u1" }, { "assetid", 2 }, { "time", 1 },
                    { "value", 2 } } }) } });
    });
    const auto mixed = awaitTask(AssetLineAPI().list(uid));
    ASSERT_TRUE(mixed.isSuccess());
    ASSERT_EQ(mixed.data->size(), 1);
    // Id 2 shows that the good row is the one kept, and that one bad row does not fail the whole
    // reply.
    EXPECT_EQ(mixed.data->front().assetid, 2);
}

} // namespace
