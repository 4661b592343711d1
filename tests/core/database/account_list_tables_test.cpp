/*
 * Runs the DAOs for banks, asset snapshots, asset groups and cards against a test database. Rows
 * go in through putRows or a DAO's own save method and are read back through the same DAO, which
 * shows the filters, the order and how much of a table a save replaces.
 */
#include "dao_test_support.h"
#include "database/asset_group_dao.h"
#include "database/asset_snapshot_dao.h"
#include "database/bank_dao.h"
#include "database/card_dao.h"

namespace {

class AccountListTablesTest : public DbTestEnv { };

TEST_F(AccountListTablesTest, BankSearchLooksAtAllThreeNames)
{
    putRows(QStringLiteral("bank"),
        { Json { { "name", "招商银行" }, { "name2", "CMB" }, { "name3", "zhaoshang" } },
            Json { { "name", "工商银行" }, { "name2", "ICBC" }, { "name3", "gongshang" } },
            Json { { "name", "100% Bank" } } });
    BankDao dao;
    struct Case {
        const char *keyword;
        int found;
    };
    // "c" finds CMB and ICBC, so case does not matter, and "shang" matches only through the third
    // name. "%" has to be taken literally: as a wildcard it would match the three banks instead of
    // one.
    for (const Case c : { Case { "招商", 1 }, Case { "c", 2 }, Case { "shang", 2 }, Case { "银行", 2 },
             Case { "%", 1 }, Case { "zz", 0 } })
        EXPECT_EQ(int(awaitTask(dao.search(QString::fromUtf8(c.keyword))).size()), c.found) << c.keyword;
}

TEST_F(AccountListTablesTest, SnapshotsReplacedPerUserInOneTransaction)
{
    AssetSnapshotDao dao;
    auto snap = [](const char *id, const char *user, qint64 asset, qint64 time) {
        return Json { { "dataid", id }, { "userid", user }, { "assetid", asset }, { "time", time },
            { "value", 1.0 } };
    };
    awaitTask(
        dao.replaceAllForUser(QStringLiteral("u1"), { snap("a", "u1", 7, 10), snap("b", "u1", 7, 20) }));
    awaitTask(dao.replaceAllForUser(QStringLiteral("u2"), { snap("c", "u2", 7, 10) }));
    // A duplicate key fails the plain insert: the old rows stay.
    EXPECT_ANY_THROW(awaitTask(
        dao.replaceAllForUser(QStringLiteral("u1"), { snap("x", "u1", 7, 10), snap("x", "u1", 7, 11) })));

    Asset account;
    account.assetId = 7;
    account.name = QStringLiteral("cash");
    // The time is an inclusive upper limit: 15 lets through only the snapshot at 10, while 20 also
    // admits the one at exactly 20. That both are there shows as well that replacing u2's rows
    // left u1's alone.
    const auto got = awaitTask(dao.loadByAsset(QStringLiteral("u1"), account, 15));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["dataid"], "a");
    // The account passed in is attached to each snapshot returned.
    EXPECT_EQ(got[0]["asset"]["name"], "cash");
    EXPECT_EQ(awaitTask(dao.loadByAsset(QStringLiteral("u1"), account, 20)).size(), 2u);
    EXPECT_TRUE(awaitTask(dao.findById(QStringLiteral("c")))); // keyed by "dataid"
}

TEST_F(AccountListTablesTest, GroupsAndCards)
{
    AssetGroupDao groups;
    auto group = [](const char *id, const char *user, int sort) {
        AssetGroup g;
        g.id = QString::fromLatin1(id);
        g.name = g.id;
        g.userid = QString::fromLatin1(user);
        g.sort = sort;
        return g;
    };
    awaitTask(groups.saveGroups({ group("a", "u1", 2), group("b", "u2", 1) }));
    // The second save replaces the whole table, whoever owns the rows: "a" and "b" are gone,
    // including u2's group, and two rows remain.
    awaitTask(groups.saveGroups({ group("c", "u1", 3), group("d", "u1", 1) }));
    QStringList ids;
    for (const AssetGroup &g : awaitTask(groups.listAllGroups(QStringLiteral("u1"))))
        ids << g.id;
    EXPECT_EQ(ids, (QStringList { "d", "c" }));
    EXPECT_EQ(awaitTask(groups.listAll()).size(), 2u);

    CardDao cards;
    putRows(QStringLiteral("user_card"),
        { Json { { "id", 1 }, { "userid", "u1" }, { "type", 0 }, { "sort", 5 } },
            Json { { "id", 2 }, { "userid", "u1" }, { "type", 0 }, { "sort", 6 } } });
    // The position in the list becomes the new sort value, so card 2 gets 0 and card 1 gets 1 in
    // place of 6 and 5.
    awaitTask(cards.reOrder({ *awaitTask(cards.findById(2)), *awaitTask(cards.findById(1)) }));
    EXPECT_EQ(awaitTask(cards.findById(2))->sort, 0);
    EXPECT_EQ(awaitTask(cards.findById(1))->sort, 1);
}

} // namespace
