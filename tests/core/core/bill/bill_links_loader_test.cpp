/*
 * Checks how a bill's detail finds the things it is linked to: its refunds and reimbursement
 * records, the bill it came from, and its accounts. Links are ids kept in the bill or its extra
 * data, and the loaders look them up in the local database. A link may point to something that is
 * no longer stored, so missing targets are a normal result and not an error. Which links are
 * followed depends on the bill's type.
 */
#include "core/bill/bill_links_loader.h"

#include "../snyc/sync_fixture.h"
#include "database/asset_dao.h"

#include <algorithm>

namespace {

class BillLinksLoaderTest : public SyncFixture {
protected:
    // The order given here is meaningful, because the linked bills are expected back in it.
    static IdAmounts ids(std::initializer_list<qint64> list)
    {
        IdAmounts a;
        for (qint64 id : list)
            a.set(id, 1);
        return a;
    }
    static QList<qint64> idsOf(const QList<Bill> &bills)
    {
        QList<qint64> out;
        for (const Bill &b : bills)
            out << b.id;
        return out;
    }
    Bill typed(qint64 id, int type) const
    {
        Bill b = bill(id);
        b.type = type;
        return b;
    }
};

TEST_F(BillLinksLoaderTest, RecordsComeBeforeRefundsAndMissingOnesAreSkipped)
{
    // Bill 21 is left out here and named as a refund below.
    for (qint64 id : { 30, 31, 20 })
        saveLocal(typed(id, id == 20 ? Bill::Refund : Bill::BaoxiaoRecord));

    Bill source = typed(10, Bill::Baoxiao);
    source.extra = BillExtra();
    source.extra->rfds = ids({ 20, 21 }); // 21 is not stored
    // Record 31 is named before 30, although 30 was saved first. The result 31, 30, 20 shows that
    // the order of the ids counts, not the order in the database.
    source.extra->bxs = ids({ 31, 30 });
    auto linked = awaitTask(BillLinksLoader::loadLinkedBills(source));
    ASSERT_TRUE(linked.ok());
    EXPECT_EQ(idsOf(linked.value()), (QList<qint64> { 31, 30, 20 }));

    // Refunds are read only for expenses and reimbursable expenses.
    Bill income = typed(11, Bill::Income);
    income.extra = BillExtra();
    // Points at refund 20, which is stored, so an empty result can only come from the bill's type.
    income.extra->rfds = ids({ 20 });
    EXPECT_TRUE(awaitTask(BillLinksLoader::loadLinkedBills(income)).value().isEmpty());

    // The old single-record form has no records to read.
    Bill old = typed(12, Bill::Baoxiao);
    old.extra = BillExtra();
    old.extra->baoxiaoed = 1;
    EXPECT_FALSE(BillLinksLoader::looksUpBaoxiaoRecords(old));
    EXPECT_TRUE(awaitTask(BillLinksLoader::loadLinkedBills(old)).value().isEmpty());

    // Every linked bill gone: an empty list, not a failure.
    Bill gone = typed(13, Bill::Spend);
    gone.extra = BillExtra();
    gone.extra->rfds = ids({ 98, 99 });
    auto none = awaitTask(BillLinksLoader::loadLinkedBills(gone));
    // ok() is checked apart from the empty list, because a failed read must not look like a bill
    // without links.
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none.value().isEmpty());
}

TEST_F(BillLinksLoaderTest, SourceBillOfRefundsAndRecords)
{
    saveLocal(typed(10, Bill::Spend));
    Bill refund = typed(20, Bill::Refund);
    refund.extra = BillExtra();
    refund.extra->refundsid = 10;
    auto found = awaitTask(BillLinksLoader::loadSourceBill(refund));
    ASSERT_TRUE(found.ok());
    ASSERT_TRUE(found.value().has_value());
    EXPECT_EQ(found.value()->id, 10);

    // The id is set but no such bill is stored. The caller gets an empty optional and has to
    // handle it.
    refund.extra->refundsid = 77; // deleted locally
    EXPECT_FALSE(awaitTask(BillLinksLoader::loadSourceBill(refund)).value().has_value());

    Bill record = typed(30, Bill::BaoxiaoRecord);
    record.extra = BillExtra();
    record.extra->bxsid = 10;
    EXPECT_EQ(BillLinksLoader::sourceIdOf(record), 10);
    // The value -1 means that there is no source, both in the field and as the result of
    // sourceIdOf().
    record.extra->bxsid = -1;
    EXPECT_EQ(BillLinksLoader::sourceIdOf(record), -1);
    EXPECT_FALSE(awaitTask(BillLinksLoader::loadSourceBill(record)).value().has_value());
    // Another type never has a source, even with a link in its extra.
    Bill expense = typed(40, Bill::Spend);
    expense.extra = BillExtra();
    expense.extra->refundsid = 10;
    EXPECT_EQ(BillLinksLoader::sourceIdOf(expense), -1);
}

TEST_F(BillLinksLoaderTest, AccountsAreTheUsersOwnAmongTheBillsIds)
{
    // Account 3 is stored under another user, while 1 and 2 belong to the signed-in one.
    for (qint64 id : { 1, 2, 3 }) {
        Asset a(id == 3 ? QStringLiteral("someone") : heldUser());
        a.assetId = id;
        a.name = QStringLiteral("a%1").arg(id);
        a.icon = QStringLiteral("ic");
        ASSERT_TRUE(awaitTask(AssetDao().insertOrReplace(a)));
    }
    // The transfer names all three accounts through three different fields. Account 3 is found by
    // id but dropped for its owner, which leaves 1 and 2.
    Bill t = typed(10, Bill::Transfer);
    t.fromid = 1;
    t.targetid = 3;
    t.assetid = 2;
    auto found = awaitTask(BillLinksLoader::loadAccounts(t, heldUser()));
    ASSERT_TRUE(found.ok());
    QList<qint64> got;
    for (const Asset &a : found.value())
        got << a.assetId;
    // Sorted first, because the order of the accounts is not part of what is checked.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (QList<qint64> { 1, 2 }));

    Bill interest = typed(11, Bill::InterestExpense);
    interest.assetid = 1;
    interest.fromid = 2;
    // Accounts 1 and 2 both exist and belong to the user, yet one comes back. For an interest
    // bill, not every account field is looked up.
    EXPECT_EQ(awaitTask(BillLinksLoader::loadAccounts(interest, heldUser())).value().size(), 1u);
}

} // namespace
