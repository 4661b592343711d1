/*
 * Checks changing several bills at once: which values are sent, which bills they reach and what is
 * stored. A choice holds the values that were set; unset ones are left out of the request and
 * leave their fields alone. perform() checks sign-in and owner, asks the server, then applies the
 * choice to the stored rows and writes the log entry in one transaction. If that fails, the rows
 * keep their old values and a sync is started.
 */
#include "core/batch/bill_batch_modify_operation.h"

#include "core/batch/batch_bills_fixture.h"
#include "core/database/database.h"
#include "database/user_log_dao.h"

#include <gtest/gtest.h>

namespace {

using Kind = BillBatchModifyOperation::CategoryKind;

class BillBatchModifyTest : public BatchBillsFixture {
protected:
    Category category(qint64 id, qint64 book, int type = 0)
    {
        Category c(type);
        c.id = id;
        c.bookId = book;
        c.name = QStringLiteral("cat%1").arg(id);
        return c;
    }
};

// Types 0, 20 and 21 count as one kind and are not mixed, while 0 and 5 together with 1 are. Types
// 2, 3 and 9 take no category, so moving only such bills to another book does not ask for one.
TEST_F(BillBatchModifyTest, CategoryKindsDecideTheChecks)
{
    struct Case {
        const char *name;
        QList<int> types;
        bool mixed;
        Kind chooser;
        bool bookNeedsCategory;
    };
    const Case cases[] = {
        { "expenses and an income", { 0, 5, 1 }, true, Kind::Income, true },
        { "refunds and records take expense", { 20, 21, 0 }, false, Kind::Expense, true },
        { "transfers only", { 2, 3, 9 }, false, Kind::Expense, false },
        { "income last among others", { 0, 2 }, false, Kind::Expense, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<Bill> bills;
        qint64 id = 1;
        for (int t : c.types)
            bills << bill(id++, t, 1, 1);
        EXPECT_EQ(BillBatchModifyOperation::containsMultipleTypeCategory(bills), c.mixed);
        EXPECT_EQ(BillBatchModifyOperation::chooserKind(bills), c.chooser);
        // The choice has a book and no category, the state in which a category may have to be
        // asked for.
        BillBatchModifyChoice choice;
        choice.book = Book(9, uid);
        EXPECT_EQ(BillBatchModifyOperation::needsCategoryForBook(choice, bills), c.bookNeedsCategory);
    }
}

// The filled pack gives way to records 1 and 2, whose repeats are then skipped. The empty pack -2
// stays in the list, unlike in batch deletion, where it drops out.
TEST_F(BillBatchModifyTest, APackGivesWayToItsInnerBillsAndEveryBillCountsOnce)
{
    Bill a = bill(1, Bill::BaoxiaoRecord, 1, 1);
    Bill b = bill(2, Bill::BaoxiaoRecord, 1, 2);
    Bill c = bill(3, Bill::Spend, 1, 3);
    Bill pack = bill(-1, Bill::BaoxiaoPack, 2, 2);
    pack.addPackBill(a);
    pack.addPackBill(b);
    Bill empty = bill(-2, Bill::BaoxiaoPack, 0, 2);
    QList<qint64> ids;
    for (const Bill &x : BillBatchModifyOperation::allBills({ pack, a, b, c, empty }))
        ids << x.id;
    EXPECT_EQ(ids, (QList<qint64> { 1, 2, 3, -2 }));
}

TEST_F(BillBatchModifyTest, OnlyTheSetValuesAreSentACategoryWinningOverTheBook)
{
    BillBatchModifyChoice c;
    c.book = Book(9, uid);
    c.category = category(77, 9);
    // An empty list is a set value and is sent as [], unlike tags left unset, which are not sent.
    c.tags = QList<Tag>();
    c.time = 1714521900;
    EXPECT_EQ(
        BillBatchModifyOperation::values(c), Json::parse(R"({"category":77,"time":1714521900,"tags":[]})"));
    BillBatchModifyChoice onlyRemark;
    // The trailing space is kept: the remark is sent exactly as given.
    onlyRemark.remark = QStringLiteral("x ");
    onlyRemark.flag = 3;
    EXPECT_EQ(BillBatchModifyOperation::values(onlyRemark), Json::parse(R"({"remark":"x ","flag":3})"));
}

// Category 77 belongs to book 9, so choosing it also moves the bills there. The transfer gets the
// new book but no category, since its type takes none.
TEST_F(BillBatchModifyTest, ACategoryReachesOnlyBillsThatTakeOneWhileTheBookMovesForAll)
{
    BillBatchModifyChoice c;
    c.category = category(77, 9);
    Bill spend = bill(1, Bill::Spend, 1, 1);
    Bill transfer = bill(2, Bill::Transfer, 1, 1);
    transfer.fromid = 5;
    transfer.targetid = 6;
    BillBatchModifyOperation::applyTo(spend, c);
    BillBatchModifyOperation::applyTo(transfer, c);
    EXPECT_EQ(spend.cateid.value_or(-1), 77);
    EXPECT_EQ(spend.bookId, 9);
    EXPECT_FALSE(transfer.cateid.has_value());
    EXPECT_EQ(transfer.bookId, 9);
}

TEST_F(BillBatchModifyTest, ASuccessChangesEveryRowAndLogsTheFields)
{
    const Bill a = stored(bill(1, Bill::Spend, 10, 100));
    const Bill b = stored(bill(2, Bill::Transfer, 20, 200));
    BillBatchModifyChoice c;
    c.book = Book(9, uid);
    c.remark = QStringLiteral("trip");
    c.flag = 2;
    Tag t;
    t.id = QStringLiteral("t1");
    t.name = QStringLiteral("Work");
    c.tags = QList<Tag> { t };
    const auto r = awaitTask(BillBatchModifyOperation::perform({ a, b }, c));
    ASSERT_EQ(r.outcome, BillBatchModifyOperation::Outcome::Modified);

    const PeerRequest sent = last("billbatch/modify");
    EXPECT_EQ(parseJsonOrDiscarded(sent.formField(QStringLiteral("billIds"))), Json::parse("[1,2]"));
    EXPECT_EQ(parseJsonOrDiscarded(sent.formField(QStringLiteral("values"))),
        Json::parse(R"({"book":9,"remark":"trip","tags":["t1"],"flag":2})"));
    for (qint64 id : { 1, 2 }) {
        // this-> is needed because the new variable already hides the fixture's row() inside its
        // own initializer.
        const auto row = this->row(id);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->bookId, 9);
        EXPECT_EQ(row->remark.value_or(QString()), QStringLiteral("trip"));
        // The bills were stored without extra data, so the change has to create it to hold the
        // flag and the tag ids.
        EXPECT_EQ(row->extra->flag, 2);
        EXPECT_EQ(row->extra->tagIDs.value_or(QStringList()), QStringList { QStringLiteral("t1") });
        EXPECT_EQ(row->status, Bill::StatusSynced);
    }
    const auto logs = rowsOf(UserLogDao().getTableName());
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0]["message"],
        R"(count=2;fields={"book":9,"remark":"trip","tags":["t1"],"flag":2};billIds=1,2)");
}

TEST_F(BillBatchModifyTest, ALocalFailureAfterTheServersSuccessSaysSoChangesNoRowAndForcesASync)
{
    const Bill a = stored(bill(1, Bill::Spend, 10, 100));
    const Bill b = stored(bill(2, Bill::Spend, 20, 200));
    // The audit log cannot be written: the last write of the transaction fails.
    awaitTask(DBProvider::db().run<void>(
        [](SqlConnection &c) { c.execute(QStringLiteral("DROP TABLE user_log")); }));
    BillBatchModifyChoice c;
    c.remark = QStringLiteral("new");
    const auto pullsBefore = server.requestsTo("/syncv2/pull").size();
    const auto r = awaitTask(BillBatchModifyOperation::perform({ a, b }, c));
    EXPECT_EQ(r.outcome, BillBatchModifyOperation::Outcome::LocalFailed);
    // Both rows are checked, because a failure at the last write has to undo the ones before it.
    EXPECT_FALSE(row(1)->remark.has_value());
    EXPECT_FALSE(row(2)->remark.has_value());
    EXPECT_TRUE(pumpUntil([&] { return server.requestsTo("/syncv2/pull").size() > pullsBefore; }));
}

// The held copy still has money 10 and no remark, so writing it back whole would undo the sync.
// The flag has to be set on the stored row, which keeps 55 and the newer remark.
TEST_F(BillBatchModifyTest, TheChangeLandsOnTheStoredRowNotOnTheSelectionsOldCopy)
{
    const Bill held = stored(bill(1, Bill::Spend, 10, 100));
    // A sync changes the bill after it was selected.
    Bill synced = held;
    synced.money = 55;
    synced.remark = QStringLiteral("from the other device");
    stored(synced);
    BillBatchModifyChoice c;
    c.flag = 1;
    ASSERT_EQ(awaitTask(BillBatchModifyOperation::perform({ held }, c)).outcome,
        BillBatchModifyOperation::Outcome::Modified);
    const auto now = row(1);
    ASSERT_TRUE(now);
    EXPECT_EQ(now->money, 55);
    EXPECT_EQ(now->remark.value_or(QString()), QStringLiteral("from the other device"));
    EXPECT_EQ(now->extra->flag, 1);
}

// Only the passed copy names another owner; the stored row keeps the signed-in user, so the check
// goes by the selection. After the sign-out the same bill gives NotSignedIn, which shows that the
// sign-in is checked before the owner.
TEST_F(BillBatchModifyTest, ServerOperationsCheckTheSignInAndTheOwnerFirst)
{
    Bill theirs = stored(bill(1, Bill::Spend, 10, 100));
    theirs.userid = QStringLiteral("other");
    BillBatchModifyChoice c;
    c.remark = QStringLiteral("x");
    EXPECT_EQ(awaitTask(BillBatchModifyOperation::perform({ theirs }, c)).outcome,
        BillBatchModifyOperation::Outcome::NotOwner);
    signOutLocally();
    EXPECT_EQ(awaitTask(BillBatchModifyOperation::perform({ theirs }, c)).outcome,
        BillBatchModifyOperation::Outcome::NotSignedIn);
    EXPECT_TRUE(server.requestsTo("/billbatch/modify").isEmpty());
}

} // namespace
