/*
 * Checks batch deletion from the selection to the rows, balances and log entry it leaves. A
 * selection is reduced to real bills, load() adds the sub-bills that exist locally, and perform()
 * asks the server before it deletes rows, reverts their effect on balances and cleans the links in
 * bills that stay. Rows written with stored() change no balance, so tests that need a refund or
 * record counted adjust the account themselves or through refundOf().
 */
#include "core/batch/bill_batch_delete_operation.h"

#include "core/batch/batch_bills_fixture.h"
#include "database/book_dao.h"
#include "database/user_log_dao.h"

#include <gtest/gtest.h>

namespace {

class BillBatchDeleteTest : public BatchBillsFixture {
protected:
    static QList<qint64> idsOf(const QList<Bill> &bills)
    {
        QList<qint64> ids;
        for (const Bill &b : bills)
            ids << b.id;
        return ids;
    }
    static QList<qint64> sentIds(const PeerRequest &r)
    {
        QList<qint64> ids;
        for (const Json &v : parseJsonOrDiscarded(r.formField(QStringLiteral("billIds"))))
            ids << v.get<qint64>();
        return ids;
    }
    BillBatchDeleteOperation::Result perform(const QList<Bill> &bills)
    {
        return awaitTask(BillBatchDeleteOperation::perform(bills));
    }
};

// Pack -1 is replaced by records 11 and 12, which then come up again in the selection and are
// skipped. Pack -2 has nothing inside and drops out, and bill 13 is kept once.
TEST_F(BillBatchDeleteTest, PacksGiveTheirInnerBillsEachOnce)
{
    Bill r1 = bill(11, Bill::BaoxiaoRecord, 5, 100);
    Bill r2 = bill(12, Bill::BaoxiaoRecord, 6, 101);
    Bill pack = bill(-1, Bill::BaoxiaoPack, 11, 101);
    pack.addPackBill(r1);
    pack.addPackBill(r2);
    Bill empty = bill(-2, Bill::BaoxiaoPack, 0, 101);
    Bill c = bill(13, Bill::Spend, 7, 102);
    // The selection holds the pack followed by its records, as selecting a pack does.
    EXPECT_EQ(idsOf(BillBatchDeleteOperation::normalizeDeleteBills({ pack, r1, r2, empty, c, c })),
        (QList<qint64> { 11, 12, 13 }));
    EXPECT_TRUE(BillBatchDeleteOperation::normalizeDeleteBills({ empty }).isEmpty());
}

// The refunds of bill 20 come before it, 21 (time 3000) ahead of 22 (time 2000), and bill 23
// follows. Types and books are listed in the order they first appear.
TEST_F(BillBatchDeleteTest, ThePlanAddsLocalSubBillsNewestFirstAndNamesTheBooks)
{
    Bill e = putRefundedHomeExpense();
    Bill other = stored(bill(23, Bill::Income, 5, 500, -1, 7));
    // One refund id without a local row is neither listed nor counted.
    e.extra->rfds->set(99, 1);
    stored(e);

    const auto plan = awaitTask(BillBatchDeleteOperation::load({ e, other }, uid));
    ASSERT_TRUE(plan);
    EXPECT_EQ(idsOf(plan->bills), (QList<qint64> { 21, 22, 20, 23 }));
    EXPECT_EQ(plan->subBillCount, 2);
    EXPECT_EQ(plan->types, (QList<int> { Bill::Refund, Bill::Spend, Bill::Income }));
    EXPECT_EQ(plan->bookIds, (QList<qint64> { 1, 7 }));
    EXPECT_EQ(plan->bookNames.value(1), QStringLiteral("Home"));
    // Book 7 has no local row, so it is listed by id but gets no name.
    EXPECT_FALSE(plan->bookNames.contains(7));
}

// The expense leaves 900 and the refund makes it 930. Deleting both takes off the 30 and gives
// back the 100, which ends at 1000.
TEST_F(BillBatchDeleteTest, DeletingASourceWithItsRefundsGivesTheBalanceBack)
{
    addAccount(1, 1000);
    Bill e = entered(bill(20, Bill::Spend, 100, 1000, 1));
    ASSERT_DOUBLE_EQ(balance(1), 900);
    const Bill f1 = refundOf(e, 21, 30, 2000, 1);
    ASSERT_DOUBLE_EQ(balance(1), 930);

    const auto plan = awaitTask(BillBatchDeleteOperation::load({ e }, uid));
    ASSERT_TRUE(plan);
    const auto r = perform(plan->bills);
    ASSERT_EQ(r.outcome, BillBatchDeleteOperation::Outcome::Deleted);

    EXPECT_EQ(sentIds(last("billbatch/deletev2")), (QList<qint64> { 21, 20 }));
    EXPECT_FALSE(row(20));
    EXPECT_FALSE(row(21));
    EXPECT_DOUBLE_EQ(balance(1), 1000);
    const auto logs = rowsOf(UserLogDao().getTableName());
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0]["tag"], "BatchDeleteBill");
    EXPECT_EQ(logs[0]["message"], "count=2;billIds=21,20");
}

// Both cases run in one database, so the second uses ids 40 and 41 and resets account 1 to 1000.
// The links are written by hand because refundOf() writes only the map form.
TEST_F(BillBatchDeleteTest, ARefundDeletedAloneLeavesItsSource)
{
    struct Case {
        const char *name;
        bool oldForm;
    };
    for (const Case &c : { Case { "refund map", false }, Case { "older single refund", true } }) {
        SCOPED_TRACE(c.name);
        addAccount(1, 1000);
        Bill e = entered(bill(c.oldForm ? 40 : 30, Bill::Spend, 100, 1000, 1));
        const qint64 fid = e.id + 1;
        Bill f = bill(fid, Bill::Refund, 30, 2000, 1);
        BillExtra fx;
        fx.refundsid = e.id;
        f.extra = fx;
        BillExtra ex;
        if (c.oldForm) {
            ex.refundid = fid;
            ex.refundv = 30;
        } else {
            ex.rfds = IdAmounts();
            ex.rfds->set(fid, 30);
            ex.rfds->set(777, 10);
        }
        e.extra = ex;
        stored(e);
        stored(f);
        // The refund's 30 is added by hand, taking 900 to 930, so that the deletion has something
        // to take back.
        awaitTask(AssetDao().insertOrReplace(accountWith(1, 30)));

        ASSERT_EQ(perform({ f }).outcome, BillBatchDeleteOperation::Outcome::Deleted);
        const auto source = row(e.id);
        ASSERT_TRUE(source);
        ASSERT_TRUE(source->extra);
        if (c.oldForm) {
            EXPECT_EQ(source->extra->refundid, -1);
            // A missing amount would read as -1 and fail here: the older form has to be reset to
            // exactly 0.
            EXPECT_EQ(source->extra->refundv.value_or(-1), 0);
        } else {
            ASSERT_TRUE(source->extra->rfds);
            EXPECT_EQ(source->extra->rfds->keys(), (QList<qint64> { 777 }));
        }
        EXPECT_FALSE(row(fid));
        // The refund's money left the account again; the expense stands.
        EXPECT_DOUBLE_EQ(balance(1), 900);
    }
}

// Record 51 put 60 on account 2, and deleting it takes that away again. Its entry leaves the map
// of bill 50, the entry for 52 stays, and the bill's own 100 stays spent from account 1.
TEST_F(BillBatchDeleteTest, ARecordDeletedAloneLeavesTheReimbursedBillsMap)
{
    addAccount(1, 1000);
    addAccount(2, 0);
    Bill e = entered(bill(50, Bill::Baoxiao, 100, 1000, 1));
    Bill record = bill(51, Bill::BaoxiaoRecord, 60, 2000, 2);
    BillExtra rx;
    rx.bxsid = 50;
    record.extra = rx;
    BillExtra ex;
    ex.bxs = IdAmounts();
    ex.bxs->set(51, 60);
    ex.bxs->set(52, 40);
    e.extra = ex;
    stored(e);
    stored(record);
    awaitTask(AssetDao().insertOrReplace(accountWith(2, 60)));

    ASSERT_EQ(perform({ record }).outcome, BillBatchDeleteOperation::Outcome::Deleted);
    EXPECT_EQ(row(50)->extra->bxs->keys(), (QList<qint64> { 52 }));
    EXPECT_DOUBLE_EQ(balance(2), 0);
    EXPECT_DOUBLE_EQ(balance(1), 900);
}

TEST_F(BillBatchDeleteTest, NothingChangesWhenTheServerRefusesOrNobodyIsSignedIn)
{
    addAccount(1, 1000);
    const Bill e = entered(bill(60, Bill::Spend, 100, 1000, 1));
    peer->addOperation("billbatch/deletev2",
        [](const PeerRequest &, const QString &) { return apiError(4001, QStringLiteral("busy")); });
    const auto refused = perform({ e });
    EXPECT_EQ(refused.outcome, BillBatchDeleteOperation::Outcome::Refused);
    EXPECT_EQ(refused.message, QStringLiteral("busy"));
    EXPECT_TRUE(row(60));
    EXPECT_DOUBLE_EQ(balance(1), 900);

    // The refused attempt already sent a request, so the signed-out attempt is compared with this
    // count and not with zero.
    const auto before = server.requestsTo("/billbatch/deletev2").size();
    signOutLocally();
    EXPECT_EQ(perform({ e }).outcome, BillBatchDeleteOperation::Outcome::NotSignedIn);
    EXPECT_EQ(server.requestsTo("/billbatch/deletev2").size(), before);
    EXPECT_TRUE(row(60));
}

// One foreign bill refuses the whole batch. Without a user id there is no owner to compare with,
// so ownsAll() accepts the list and the sign-in has to be checked separately.
TEST_F(BillBatchDeleteTest, AnotherUsersBillIsRefusedOnlyWhileSignedIn)
{
    Bill mine = bill(70, Bill::Spend, 1, 1);
    Bill theirs = bill(71, Bill::Spend, 1, 1);
    theirs.userid = QStringLiteral("someone-else");
    EXPECT_TRUE(BillBatchDeleteOperation::ownsAll({ mine }, uid));
    EXPECT_FALSE(BillBatchDeleteOperation::ownsAll({ mine, theirs }, uid));
    EXPECT_TRUE(BillBatchDeleteOperation::ownsAll({ mine, theirs }, QString()));
    EXPECT_EQ(perform({ mine, theirs }).outcome, BillBatchDeleteOperation::Outcome::NotOwner);
}

} // namespace
