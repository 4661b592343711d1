/*
 * Runs AssetDao against seven seeded accounts of two users: list filters, credit cards with their
 * instalments, debts and loans, preview saves, ordering, grace periods, shared limits and
 * submitted edits. SetUp stores the accounts before each test, and a test adds the rows it needs
 * on top. Results are mostly compared as id lists, so both the selection and the order count.
 * Several tests also look at rows that must stay untouched, such as those of u2 or those left
 * after a failed save.
 */
#include "dao_test_support.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/grace_period_disable_dao.h"

#include <QSet>

namespace {

// The create time equals the id, so accounts with the same type, sort and stype come out in id
// order. Credit data is stored as JSON text in one column and is left out entirely when null.
Json assetRow(qint64 id, const char *user, int type, int status, int incount = 1, int stype = 12,
    Json credit = nullptr, int sort = 0)
{
    Json row { { "id", id }, { "userid", user }, { "name", "a" + std::to_string(id) }, { "icon", "ic" },
        { "money", 10.0 }, { "incount", incount }, { "type", type }, { "stype", stype }, { "status", status },
        { "sort", sort }, { "createtime", id } };
    if (!credit.is_null())
        row["credit"] = dumpJson(credit);
    return row;
}

// Uses the DAO's own row reader, so the object has what a load from the table would give. The
// result is dereferenced unchecked, so the row must be readable.
Asset asset(const Json &row)
{
    return *AssetDao::read(row);
}

std::vector<qint64> idsOf(const std::vector<Asset> &assets)
{
    std::vector<qint64> ids;
    for (const Asset &a : assets)
        ids.push_back(a.assetId);
    return ids;
}

class AssetDaoTest : public DbTestEnv {
protected:
    void SetUp() override
    {
        DbTestEnv::SetUp();
        // The accounts differ in one or two fields each: 2 has status 2 and is not counted, 3 has
        // status 1, 4 and 5 are type 5 with stype 51 and 52, 6 belongs to u2, and 7 is the only
        // one with credit data.
        putRows(AssetDao::kTable,
            { assetRow(1, "u1", 1, 0), assetRow(2, "u1", 1, 2, 0), assetRow(3, "u1", 1, 1),
                assetRow(4, "u1", 5, 0, 1, 51), assetRow(5, "u1", 5, 0, 0, 52), assetRow(6, "u2", 1, 0),
                assetRow(7, "u1", 2, 0, 1, 12, Json { { "statedate", 5 }, { "paydate2", "20" } }) });
        // One instalment plan on card 7, so that loading the card has something to attach.
        putRows(QStringLiteral("user_installment"),
            { Json { { "id", 70 }, { "userid", "u1" }, { "assetid", 7 }, { "status", 1 },
                { "totalmoney", 100.0 }, { "totalfee", 0.0 }, { "money", 30.0 }, { "fee", 0.0 },
                { "data", "{}" } } });
    }
    AssetDao dao;
};

TEST_F(AssetDaoTest, ListAllAssetsFilters)
{
    struct Case {
        const char *what;
        int status;
        std::optional<int> type;
        bool withDebtLoan;
        // Takes effect only together with withDebtLoan. Without it account 2 is listed although
        // its incount is 0; with it both 2 and 5 drop out. For status and incount, -1 means no
        // filter.
        int incount;
        std::vector<qint64> expected;
    };
    // Order: type, sort, stype, createtime.
    const Case cases[] = {
        { "any status, no debts", -1, std::nullopt, false, -1, { 1, 2, 3, 7 } },
        { "shown only", 0, std::nullopt, false, -1, { 1, 7 } },
        { "incount ignored without debts", -1, std::nullopt, false, 1, { 1, 2, 3, 7 } },
        { "counted, debts included", -1, std::nullopt, true, 1, { 1, 3, 7, 4 } },
        { "credit cards", 0, 2, false, -1, { 7 } },
    };
    for (const Case &c : cases) {
        const auto got
            = awaitTask(dao.listAllAssets(QStringLiteral("u1"), c.status, c.type, c.withDebtLoan, c.incount));
        EXPECT_EQ(idsOf(got), c.expected) << c.what;
    }
}

TEST_F(AssetDaoTest, CreditCardsComeWithTheirInstalments)
{
    const auto cards = awaitTask(dao.listAllAssets(QStringLiteral("u1"), 0, 2));
    ASSERT_EQ(cards.size(), 1u);
    ASSERT_EQ(cards[0].installmentList.size(), 1);
    EXPECT_EQ(cards[0].installmentList[0]->dataId, 70);

    const auto found = awaitTask(dao.findById(7));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->installmentList.size(), 1);
    // An empty id, 0 and -1 are no valid keys and give an empty result.
    for (const QVariant &none : { QVariant(), QVariant(0), QVariant(-1) })
        EXPECT_FALSE(awaitTask(dao.findById(none)));
}

TEST_F(AssetDaoTest, DebtLoanListsAndSubtypes)
{
    // The first flag picks the side: true gives stype 51 and false gives 52.
    EXPECT_EQ(
        idsOf(awaitTask(dao.listDebtLoan(QStringLiteral("u1"), true, false))), (std::vector<qint64> { 4 }));
    EXPECT_EQ(
        idsOf(awaitTask(dao.listDebtLoan(QStringLiteral("u1"), false, false))), (std::vector<qint64> { 5 }));
    // Accounts 4 and 5 both have status 0, and with the last flag set neither is returned.
    EXPECT_TRUE(awaitTask(dao.listDebtLoan(QStringLiteral("u1"), true, true)).empty());
    EXPECT_EQ(idsOf(awaitTask(dao.listBySType(QStringLiteral("u1"), 52))), (std::vector<qint64> { 5 }));
}

TEST_F(AssetDaoTest, PreviewListReplacesOneStatusAndKeepsLastPayment)
{
    // Written directly, because the seeded rows carry no last payment time.
    onDb<void>([](SqlConnection &c) {
        c.execute(QStringLiteral("UPDATE user_asset SET lastpaytime=99 WHERE id=7"));
    });
    Asset fresh = asset(assetRow(8, "u1", 1, 2));
    Asset card = asset(assetRow(7, "u1", 2, 2, 1, 12, Json { { "statedate", 5 }, { "paydate2", "20" } }));
    // The incoming card does not know its last payment; saving this value as it is would overwrite
    // the stored 99.
    card.lastPayTime = -1;
    EXPECT_TRUE(awaitTask(dao.savePreviewList(QStringLiteral("u1"), { fresh, card }, 2)));

    // Hidden account 2 is gone, shown ones stay, the card keeps its payment.
    EXPECT_EQ(
        idsOf(awaitTask(dao.listAllAssets(QStringLiteral("u1"), -1))), (std::vector<qint64> { 1, 3, 8, 7 }));
    // Card 7 had status 0 and arrives with 2, so it is not removed with the old status 2 rows but
    // updated in place, and the stored time survives. It comes last in the list above because type
    // sorts before create time.
    EXPECT_EQ(awaitTask(dao.findById(7))->lastPayTime, 99);
}

TEST_F(AssetDaoTest, FailedPreviewSaveIsReportedAndKeepsTheOldRows)
{
    Asset good = asset(assetRow(8, "u1", 1, 2));
    Asset bad = asset(assetRow(9, "u1", 1, 2));
    // The valid account comes first in the list, so the save fails after work has been done.
    // Account 2 still being there and 8 being absent shows that the removal and the insert were
    // both undone.
    bad.icon.reset(); // the column is NOT NULL
    EXPECT_FALSE(awaitTask(dao.savePreviewList(QStringLiteral("u1"), { good, bad }, 2)));
    EXPECT_EQ(idsOf(awaitTask(dao.listAllAssets(QStringLiteral("u1"), 2))), (std::vector<qint64> { 2 }));
}

TEST_F(AssetDaoTest, ReorderAndGroupClearing)
{
    // Account 6 belongs to u2 but has the same group id, so clearing by group alone would change
    // three rows instead of two.
    onDb<void>([](SqlConnection &c) {
        c.execute(QStringLiteral("UPDATE user_asset SET groupid='g' WHERE id IN (1,2,6)"));
    });
    EXPECT_EQ(awaitTask(dao.clearGroupIdForUserGroup(QStringLiteral("u1"), QStringLiteral("g"))), 2);
    EXPECT_EQ(awaitTask(dao.findById(6))->groupId, QStringLiteral("g"));

    // The position in the list becomes the sort value: 3 gets 0 and 1 gets 1.
    awaitTask(dao.reOrder({ *awaitTask(dao.findById(3)), *awaitTask(dao.findById(1)) }));
    EXPECT_EQ(awaitTask(dao.findById(3))->sort, 0);
    EXPECT_EQ(awaitTask(dao.findById(1))->sort, 1);
}

TEST_F(AssetDaoTest, GracePeriodsOfTheSignedInUsersCards)
{
    // The grace period list takes no user id and works on the signed-in user.
    SignedIn user("u1");
    putRows(AssetDao::kTable,
        { assetRow(11, "u1", 2, 0, 1, 12, Json { { "statedate", 9 }, { "paydate2", "3" } }),
            assetRow(12, "u1", 2, 0, 1, 12, Json { { "statedate", 9 } }) }); // no pay date: skipped
    // A row in this table with the card's id switches its reminder off; card 7 has no such row and
    // keeps it on.
    GracePeriodDisable off;
    off.id = 11;
    awaitTask(GracePeriodDisableDao().saveAll({ off }, true));
    GracePeriodRules rules;
    // Simple multiples of the statement day make the results independent of today's date. Card 11
    // gets 9 * 2 = 18 days with a maximum of 27, and card 7 gets 5 * 2 = 10, so the longer period
    // comes first.
    rules.currentGracePeriod = [](const CreditInfo &c) { return c.statedate * 2; };
    rules.maxGracePeriod = [](const CreditInfo &c) { return c.statedate * 3; };

    const auto list = awaitTask(dao.loadGracePeriodList(rules));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].asset.assetId, 11); // 18 days before 10
    EXPECT_FALSE(list[0].remindOn);
    EXPECT_EQ(list[0].maxGracePeriod, 27);
    EXPECT_EQ(list[1].asset.assetId, 7);
    EXPECT_TRUE(list[1].remindOn);
}

TEST_F(AssetDaoTest, SharedLimitGroups)
{
    SignedIn user("u1");
    // Without a value the key is left out altogether, which is how a primary card or a card that
    // shares nothing looks.
    auto credit = [](std::optional<qint64> share) {
        Json c { { "statedate", 1 }, { "paydate2", "10" } };
        if (share)
            c["shareid"] = *share;
        return c;
    };
    // Card 21 is the primary and does not point to itself; 22 and 23 point to it. Cards 24 and 25
    // point to 99, which is not stored.
    putRows(AssetDao::kTable,
        { assetRow(21, "u1", 2, 0, 1, 12, credit(std::nullopt), 1),
            assetRow(22, "u1", 2, 0, 1, 12, credit(21), 2), assetRow(23, "u1", 2, 0, 1, 12, credit(21), 3),
            assetRow(24, "u1", 2, 0, 1, 12, credit(99), 4), assetRow(25, "u1", 2, 0, 1, 12, credit(99), 5) });

    // Primary, then members; the total is every balance net of open plans.
    for (qint64 asked : { 21, 22 }) {
        // The group is the same whether the primary or a member is asked about.
        const auto group = awaitTask(dao.loadSharedLimitAsset(*awaitTask(dao.findById(asked))));
        ASSERT_TRUE(group);
        EXPECT_EQ(idsOf(*group), (std::vector<qint64> { 21, 22, 23 })) << asked;
        // The primary has no link to another card, while each member carries the primary itself,
        // not just its id.
        EXPECT_FALSE((*group)[0].creditInfo->shareAsset);
        for (size_t i = 1; i < group->size(); ++i)
            EXPECT_EQ((*group)[i].creditInfo->shareAsset->assetId, 21);
        // Three balances of 10 without open plans make 30, and the primary holds the same total as
        // the members.
        for (const Asset &a : *group)
            EXPECT_DOUBLE_EQ(*a.creditInfo->shareMoney, 30.0);
    }

    // Card 7 shares nothing; 24's primary was deleted.
    EXPECT_TRUE(awaitTask(dao.loadSharedLimitAsset(*awaitTask(dao.findById(7))))->empty());
    // Cards whose primary is gone still form a group through their common share id, but there is
    // no primary to attach.
    const auto orphans = awaitTask(dao.loadSharedLimitAsset(*awaitTask(dao.findById(24))));
    EXPECT_EQ(idsOf(*orphans), (std::vector<qint64> { 24, 25 }));
    for (const Asset &a : *orphans)
        EXPECT_FALSE(a.creditInfo->shareAsset);
    // Account 1 is no credit card and gives no value at all, unlike card 7, which gives an empty
    // group.
    EXPECT_FALSE(awaitTask(dao.loadSharedLimitAsset(*awaitTask(dao.findById(1)))));
}

TEST_F(AssetDaoTest, SubmittedEditCarriesANewNameIntoTheBills)
{
    struct Case {
        const char *what;
        qint64 id;
        const char *name;
        bool isEdit;
        // True only for an edit whose name is not empty and differs from the stored one; an
        // account not stored yet counts as different.
        bool expected;
        const char *billAct; // the bill's "fromact" afterwards
    };
    // Account 1 is stored as "a1"; 9 is not stored.
    const Case cases[] = {
        { "renamed edit", 1, "Cash", true, true, "Cash" },
        { "same name", 1, "a1", true, false, "old" },
        { "empty name", 1, "", true, false, "old" },
        { "not an edit", 1, "Cash", false, false, "old" },
        { "edit of an account not stored yet", 9, "New", true, true, "New" },
    };
    for (const Case &c : cases) {
        // Each round puts account 1 and bill 100 back to "a1" and "old", otherwise the rename of
        // the first case would carry over into the next.
        putRows(AssetDao::kTable, { assetRow(1, "u1", 1, 0) });
        putRows(QStringLiteral("user_bill"),
            { Json { { "id", 100 }, { "userid", "u1" }, { "type", 0 }, { "money", 1.0 }, { "status", 1 },
                { "time", 1 }, { "assetid", c.id }, { "fromact", "old" } } });
        Asset a = asset(assetRow(c.id, "u1", 1, 0));
        a.name = QString::fromUtf8(c.name);
        EXPECT_EQ(awaitTask(dao.saveSubmitted(a, c.isEdit)), c.expected) << c.what;
        // The account is saved in each case, even with an empty name or when it is not an edit.
        // Only the text in the bill depends on the result.
        const auto stored = awaitTask(dao.findById(c.id));
        ASSERT_TRUE(stored) << c.what;
        EXPECT_EQ(stored->name, a.name) << c.what;
        const auto bill = awaitTask(BillDao().findById(100, false, false));
        ASSERT_TRUE(bill) << c.what;
        EXPECT_EQ(bill->fromact, QString::fromUtf8(c.billAct)) << c.what;
    }
    // No account to save is reported as false.
    EXPECT_FALSE(awaitTask(dao.saveSubmitted(std::nullopt, true)));
}

} // namespace
