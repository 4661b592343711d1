/*
 * Checks which rows the batch selection of bills holds and how it counts them. The key tests
 * compare getBillBatchKey values directly, while the fixture tests drive the notifier through
 * enter, toggle, select all and exit and read the outcome from its state. The notifier is shared
 * between tests, so the fixture resets it before and after each one. A pack enters the selection
 * as its own row followed by its inner bills, but only the inner bills are counted.
 */
#include "core/batch/bill_batch_notifier.h"

#include "bean/billlist/range_bill_list_day.h"
#include "common/money/decimal.h"
#include "core/bean/billlist/bill_list_env.h"

#include <QSet>

namespace {

// Two calls with the same arguments give equal keys, which the tests use to stand for one bill
// read twice.
Bill plain(qint64 id, int type = Bill::Spend, double money = 1, qint64 time = 0)
{
    Bill b = makeBill(id, type, money, time);
    return b;
}

// Takes the bill by value, so the caller's copy stays as it was. A source id of -1 or 0 means that
// there is no source.
Bill withSource(Bill b, qint64 refundsid, qint64 bxsid)
{
    BillExtra e;
    e.refundsid = refundsid;
    e.bxsid = bxsid;
    b.extra = e;
    return b;
}

// A reimbursement pack row holding `inner` records.
Bill pack(qint64 packId, int inner)
{
    // The id is left at its default, which the tests below see as -1. Packs are therefore told
    // apart by packId.
    Bill p;
    p.type = Bill::BaoxiaoPack;
    p.packId = packId;
    p.userid = "u1";
    for (int i = 0; i < inner; ++i) {
        // Ids are built from the pack id, so pack(5, 3) holds 50, 51 and 52. They stay distinct
        // between packs only up to ten records each.
        Bill r = withSource(plain(packId * 10 + i, Bill::BaoxiaoRecord, 5), -1, 900 + i);
        r.packId = packId;
        p.addPackBill(r);
    }
    return p;
}

QList<qint64> idsOf(const QList<Bill> &bills)
{
    QList<qint64> out;
    for (const Bill &b : bills)
        out << b.id;
    return out;
}

class BillBatchNotifierTest : public BillListEnv {
protected:
    void SetUp() override
    {
        BillListEnv::SetUp();
        billBatchProvider().resetForTest();
    }
    void TearDown() override
    {
        // Runs before the base class tears down, so the selection is dropped while that
        // environment still stands.
        billBatchProvider().resetForTest();
        BillListEnv::TearDown();
    }
    BillBatchNotifier &n = billBatchProvider();
    const BillBatchState &state() const { return n.state(); }
};

TEST(BillBatchKeyTest, KeysAreEqualOnlyWhenAllFourFieldsAre)
{
    const Bill base = plain(7);
    struct Case {
        const char *name;
        Bill other;
        bool equal;
    };
    Bill otherType = base;
    otherType.type = Bill::Income;
    Bill otherPack = base;
    otherPack.packId = 3;
    const Case cases[] = {
        { "the same bill read again", plain(7), true },
        { "an extra without source ids is no source", withSource(plain(7), -1, -1), true },
        { "a source id of 0 is no source", withSource(plain(7), 0, 0), true },
        { "another type", otherType, false },
        { "another pack", otherPack, false },
        { "a refund source", withSource(plain(7), 12, -1), false },
        { "a reimbursement source", withSource(plain(7), -1, 12), false },
    };
    for (const Case &c : cases) {
        const BillBatchKey a = getBillBatchKey(base);
        const BillBatchKey b = getBillBatchKey(c.other);
        EXPECT_EQ(a == b, c.equal) << c.name;
        if (c.equal) {
            // Equal keys have to hash alike, or a QSet could keep both. Unequal keys may share a
            // hash, so nothing is checked for them.
            EXPECT_EQ(qHash(a), qHash(b)) << c.name;
        }
    }
    // The refund source wins over the reimbursement one; sets tell them apart.
    EXPECT_EQ(getBillBatchKey(withSource(plain(7), 12, 13)).sourceId, 12);
    // A refund id of 0 does not win: the key falls through to the reimbursement id.
    EXPECT_EQ(getBillBatchKey(withSource(plain(7), 0, 13)).sourceId, 13);
    // The first two keys are equal, so three insertions leave two entries.
    const QSet<BillBatchKey> keys { getBillBatchKey(base), getBillBatchKey(withSource(plain(7), -1, -1)),
        getBillBatchKey(otherType) };
    EXPECT_EQ(keys.size(), 2);
}

TEST(BillBatchKeyTest, SelectableRowsCountAPackByItsInnerBills)
{
    EXPECT_EQ(countSelectableBills({}), 0);
    // 1 + 3 + 1: the pack row itself adds nothing.
    EXPECT_EQ(countSelectableBills({ plain(1), pack(5, 3), plain(2) }), 5);
    EXPECT_EQ(countSelectableBills({ pack(5, 0) }), 0) << "a pack without inner bills adds nothing";
}

TEST_F(BillBatchNotifierTest, APackIsSelectedAndDroppedWithItsInnerBills)
{
    int changes = 0;
    const auto watch = QObject::connect(&n, &BillBatchNotifier::stateChanged, [&changes] { ++changes; });
    const Bill p = pack(5, 3);
    n.enterSelectionMode(p);
    EXPECT_TRUE(state().isSelectionMode());
    // The leading -1 is the pack row, then come its records in the order they were added.
    EXPECT_EQ(idsOf(state().bills()), (QList<qint64> { -1, 50, 51, 52 }));
    EXPECT_EQ(state().billKeys().size(), 4);
    EXPECT_EQ(state().selectedCount(), 3) << "the pack itself is not a selected bill";
    // One signal for the whole pack, not one for each of its four keys.
    EXPECT_EQ(changes, 1);
    // The lambda refers to a local counter and the notifier outlives this test, so the connection
    // must not be left open.
    QObject::disconnect(watch);

    // A bill reloaded from the database (a new object, same values) is still ticked.
    const Bill reloaded = plain(9);
    n.toggleSelection(plain(9));
    EXPECT_TRUE(state().isChecked(reloaded));
    EXPECT_EQ(state().selectedCount(), 4);

    // Removes four keys at once, -1, 50, 51 and 52, which leaves only the bill added on its own.
    n.toggleSelection(p);
    EXPECT_EQ(idsOf(state().bills()), (QList<qint64> { 9 }));
    EXPECT_TRUE(state().isSelectionMode());
    n.toggleSelection(reloaded);
    EXPECT_FALSE(state().isSelectionMode()) << "nothing left ends the selection";
    EXPECT_TRUE(state().bills().isEmpty());
    EXPECT_TRUE(state().billKeys().isEmpty());
}

TEST_F(BillBatchNotifierTest, AnEmptyPackIsSelectedButCountsNothing)
{
    n.enterSelectionMode(pack(6, 0));
    EXPECT_TRUE(state().isSelectionMode());
    // The mode depends on the keys held and not on the count: here one key keeps it on while the
    // count is 0.
    EXPECT_EQ(state().billKeys().size(), 1);
    EXPECT_EQ(state().selectedCount(), 0);
    EXPECT_TRUE(state().isChecked(pack(6, 0)));
}

TEST_F(BillBatchNotifierTest, ARowIsItsKeyNotItsId)
{
    // The same id as another type is another row.
    Bill income = plain(3);
    income.type = Bill::Income;
    n.enterSelectionMode(plain(3));
    n.toggleSelection(income);
    EXPECT_EQ(state().selectedCount(), 2);
    // Drops only the spending row; the income row with the same id stays.
    n.toggleSelection(plain(3));
    EXPECT_EQ(state().bills().size(), 1);
    EXPECT_EQ(state().bills().first().type, Bill::Income);
}

TEST_F(BillBatchNotifierTest, EnteringAgainStartsANewSelectionAndExitForgetsEverything)
{
    n.selectAll({ plain(1), plain(2) });
    // Replaces bills 1 and 2 instead of adding to them.
    n.enterSelectionMode(plain(3));
    EXPECT_EQ(idsOf(state().bills()), (QList<qint64> { 3 }));
    n.exitSelectionMode();
    EXPECT_FALSE(state().isSelectionMode());
    EXPECT_TRUE(state().bills().isEmpty());
    n.selectAll({});
    EXPECT_FALSE(state().isSelectionMode()) << "select all of nothing stays off";
}

// The bill tab hands the bills of the displayed period's grouped list (group
// headers skipped) to select all; reimbursement records come folded into packs.
TEST_F(BillBatchNotifierTest, SelectAllOfADayOrThePeriodTakesEveryRowOnceInListOrder)
{
    RangeBillListDay list(false);
    Bill r1 = plain(21, Bill::BaoxiaoRecord, 30.1, at(2024, 3, 11, 9));
    r1.packId = 77;
    // The extra must hold a value before bxsid can be set through it.
    r1.extra = BillExtra();
    r1.extra->bxsid = 500;
    // Both records share pack 77 and the same time, so the list folds them into one row of 11
    // March.
    Bill r2 = r1;
    r2.id = 22;
    r2.money = 0.2;
    list.refresh(QList<Bill> { plain(1, Bill::Spend, 10.1, at(2024, 3, 12, 10)),
        plain(2, Bill::Income, 0.2, at(2024, 3, 12, 9)), r1, r2,
        plain(3, Bill::Spend, 4.7, at(2024, 3, 11, 8)) });

    // The rows of each day, in list order.
    QList<QList<Bill>> days;
    QList<Bill> period;
    for (const BillListRow &row : list.items()) {
        // A header opens a new day. The list has to start with one, since the first bill would
        // otherwise be appended to a day that does not exist.
        if (row.isGroup()) {
            days << QList<Bill>();
            continue;
        }
        days.last() << *row.bill;
        period << *row.bill;
    }
    // Stops the test here, because days[1] is read below.
    ASSERT_EQ(days.size(), 2);

    n.selectAll(days[1]);
    // Two records in the pack plus bill 3.
    EXPECT_EQ(countSelectableBills(days[1]), 3);
    EXPECT_EQ(state().selectedCount(), 3);
    EXPECT_EQ(idsOf(state().bills()), (QList<qint64> { -1, 22, 21, 3 }))
        << "pack, its records, then the day's bill";
    // 30.1 + 0.2 + 4.7 = 35.0. The pack row is skipped so that only the records' own money is
    // added.
    double selectedMoney = 0;
    for (const Bill &b : state().bills())
        if (b.type != Bill::BaoxiaoPack)
            selectedMoney = Decimal::add(selectedMoney, b.money);
    EXPECT_EQ(selectedMoney, 35.0) << "every record once, to the cent";

    // Replaces the selection of the single day. Six rows are held, five of them counted.
    n.selectAll(period);
    EXPECT_EQ(state().selectedCount(), countSelectableBills(period));
    EXPECT_EQ(state().selectedCount(), 5);
    EXPECT_EQ(idsOf(state().bills()), (QList<qint64> { 1, 2, -1, 22, 21, 3 }));
    for (const Bill &b : period)
        EXPECT_TRUE(state().isChecked(b)) << b.id;

    // Unticking the pack takes its records with it.
    n.toggleSelection(days[1].first());
    EXPECT_EQ(idsOf(state().bills()), (QList<qint64> { 1, 2, 3 }));
}

} // namespace
