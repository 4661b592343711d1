/*
 * Covers how bill lists are narrowed, ordered and kept up to date. Some tests work on lists in
 * memory, while others save bills to the local database and read them back through the loaders.
 * The fixture bills are laid out so that a wrong sort key or a forgotten filter changes the
 * expected ids. The import pack loader is run last in its test, through its start, load and flip
 * steps.
 */
#include "core/bill/bill_filter_lists.h"

#include "core/bill/import_pack_loader.h"

#include "../snyc/sync_fixture.h"

#include <QDateTime>

#include <functional>

namespace {

class BillFilterListsTest : public SyncFixture {
protected:
    static QList<qint64> idsOf(const QList<Bill> &bills)
    {
        QList<qint64> out;
        for (const Bill &b : bills)
            out << b.id;
        return out;
    }
    // Midnight in local time, which QDateTime uses when no time zone is given.
    static QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }
    // Builds a bill with just the three properties that narrowing looks at: owner, tags and
    // category.
    Bill tagged(qint64 id, const QString &user, QStringList tags, qint64 cate) const
    {
        Bill b = bill(id);
        b.userid = user;
        b.extra = BillExtra();
        b.extra->tagIDs = tags;
        b.cateid = cate;
        return b;
    }
};

TEST_F(BillFilterListsTest, NarrowingTakesMembersThenTagsThenCategories)
{
    const QList<Bill> bills { tagged(1, "amy", { "t1" }, 5), tagged(2, "bob", { "t1" }, 5),
        tagged(3, "amy", { "t2" }, 5), tagged(4, "amy", { "t1" }, 6) };
    Tag t1;
    t1.id = QStringLiteral("t1");
    Category c5(0);
    c5.id = 5;
    struct Case {
        const char *name;
        std::function<void(BillListQuery &)> set;
        QList<qint64> kept;
    };
    // Each added filter drops one more bill. Member amy removes bill 2, tag t1 then removes bill
    // 3, and category 5 removes bill 4, which leaves bill 1. A filter that is set but empty must
    // not be read as "match nothing".
    const Case cases[] = {
        { "no filters", [](BillListQuery &) {}, { 1, 2, 3, 4 } },
        { "member filter without members keeps all", [](BillListQuery &q) { q.memberIds = QSet<QString>(); },
            { 1, 2, 3, 4 } },
        { "member", [](BillListQuery &q) { q.memberIds = QSet<QString> { "amy" }; }, { 1, 3, 4 } },
        { "member and tag",
            [&](BillListQuery &q) {
                q.memberIds = QSet<QString> { "amy" };
                q.tags = TagsFilter::newSingle(t1);
            },
            { 1, 4 } },
        { "member, tag and category",
            [&](BillListQuery &q) {
                q.memberIds = QSet<QString> { "amy" };
                q.tags = TagsFilter::newSingle(t1);
                q.categories = CategoriesFilter({ c5 });
            },
            { 1 } },
        { "empty tag and category filters keep all",
            [](BillListQuery &q) {
                q.tags = TagsFilter();
                q.categories = CategoriesFilter();
            },
            { 1, 2, 3, 4 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh query for each case, so no filter carries over from the case before.
        BillListQuery q;
        c.set(q);
        EXPECT_EQ(idsOf(BillFilterLists::narrow(bills, q)), c.kept);
    }
}

TEST_F(BillFilterListsTest, DeleteEventsRemoveTheListedBillAndIgnoreEverythingElse)
{
    QList<Bill> list { bill(1), bill(2), bill(3) };
    EXPECT_FALSE(BillFilterLists::removeDeleted(list, QVariant())) << "a batch delete sends no bill";
    EXPECT_FALSE(BillFilterLists::removeDeleted(list, QVariant(42)));
    // Bill 9 is a valid payload but is not in the list, so the call returns false and leaves the
    // list as it was.
    EXPECT_FALSE(BillFilterLists::removeDeleted(list, QVariant::fromValue(bill(9))));
    EXPECT_EQ(list.size(), 3);
    // The event carries a newly built bill 2, not the listed object.
    EXPECT_TRUE(BillFilterLists::removeDeleted(list, QVariant::fromValue(bill(2))));
    EXPECT_EQ(idsOf(list), (QList<qint64> { 1, 3 }));
}

TEST_F(BillFilterListsTest, FullDateOnlyAcrossAYearBoundary)
{
    DateFilter year;
    // The range touches both ends of 2024 but stays within one year, so the short form is enough.
    // The second range is only a month long, yet it runs from 2024 into 2025.
    year.setTimeRangeFilter(day(2024, 1, 1), day(2024, 12, 31));
    EXPECT_FALSE(BillFilterLists::showsFullDate(year));
    DateFilter across;
    across.setTimeRangeFilter(day(2024, 12, 15), day(2025, 1, 15));
    EXPECT_TRUE(BillFilterLists::showsFullDate(across));
}

TEST_F(BillFilterListsTest, PackRecordsComeNewestSourceFirstAndImportPacksSortBothWays)
{
    // Records of one pack and account; the sources' ids begin with their creation time.
    auto record = [&](qint64 id, qint64 source, qint64 time, qint64 asset) {
        Bill b = bill(id);
        b.type = Bill::BaoxiaoRecord;
        b.packId = 77;
        b.assetid = asset;
        b.time = time;
        b.extra = BillExtra();
        b.extra->bxsid = source;
        return b;
    };
    saveLocal(record(1, 1700000000000100001, 300, 5)); // older source, newest record
    saveLocal(record(2, 1700000009000100001, 100, 5)); // newest source
    saveLocal(record(3, 1700000005000100001, 200, 5));
    saveLocal(record(4, 1700000099000100001, 400, 6)); // another account
    // Deleted, but with the latest time and a late source. It would stand near the top of either
    // list if deleted rows were read.
    Bill gone = record(5, 1700000099000100001, 500, 5);
    gone.status = Bill::StatusDeleted;
    saveLocal(gone);

    Bill packRow = bill(90);
    packRow.type = Bill::BaoxiaoPack;
    packRow.packId = 77;
    packRow.assetid = 5;
    auto records = awaitTask(BillFilterLists::loadPackRecords(heldUser(), packRow));
    ASSERT_TRUE(records.ok());
    // The order follows the sources 1700000009…, 1700000005… and 1700000000…, although the
    // records' own times of 100, 200 and 300 run the other way. Bill 4 is left out because its
    // account is 6, not 5.
    EXPECT_EQ(idsOf(records.value()), (QList<qint64> { 2, 3, 1 }));

    auto newest = awaitTask(BillFilterLists::loadImportPack(heldUser(), 77, true));
    ASSERT_TRUE(newest.ok());
    // Here the records' own time decides: 400, 300, 200, 100. The account plays no part, so bill 4
    // is included.
    EXPECT_EQ(idsOf(newest.value()), (QList<qint64> { 4, 1, 3, 2 })) << "every account, newest first";
    auto oldest = awaitTask(BillFilterLists::loadImportPack(heldUser(), 77, false));
    EXPECT_EQ(idsOf(oldest.value()), (QList<qint64> { 2, 3, 1, 4 }));
    // A task or plan without a pack lists none of the ordinary bills, which
    // carry no pack (-1) themselves.
    saveLocal(bill(91));
    // Both values stand for "no pack". Bill 91 would be returned for -1 if the id were simply
    // matched against the column.
    for (const qint64 none : { qint64(-1), qint64(0) }) {
        auto nothing = awaitTask(BillFilterLists::loadImportPack(heldUser(), none, true));
        ASSERT_TRUE(nothing.ok());
        EXPECT_TRUE(nothing.value().isEmpty()) << none;
    }

    // The page's loader: no pack until it starts, then its pack in both orders.
    for (qint64 id : { 6, 7 }) {
        Bill imported = bill(id);
        imported.packId = 88;
        // Gives the times 600 and 700, so bill 7 is the newer one.
        imported.time = id * 100;
        saveLocal(imported);
    }
    ImportPackLoader loader;
    // Before start() the key holds no pack and the newest-first order.
    EXPECT_EQ(loader.key(), (ImportPackLoader::Key { -1, true }));
    auto billsOf = [](const RangeBillListDay &list) {
        QList<qint64> out;
        // Rows of the day list may carry no bill, and those are skipped.
        for (const BillListRow &row : list.items())
            if (row.bill)
                out << row.bill->id;
        return out;
    };
    EXPECT_TRUE(billsOf(*awaitTask(loader.load()).value()).isEmpty());
    loader.start(88);
    auto list = awaitTask(loader.load());
    ASSERT_TRUE(list.ok());
    EXPECT_TRUE(list.value()->showYear);
    EXPECT_EQ(billsOf(*list.value()), (QList<qint64> { 7, 6 }));
    // Flipping only changes the order to use. The list has to be loaded again to show it.
    loader.flipSort();
    EXPECT_EQ(billsOf(*awaitTask(loader.load()).value()), (QList<qint64> { 6, 7 }));
}

// The flag is a set of bits: 1 for the first mode, 2 for the second, and 3 for both. A bill with
// flag 3 therefore belongs to either mode's list.
TEST_F(BillFilterListsTest, FlaggedBillsOfThePeriodByMode)
{
    auto flagged = [&](qint64 id, qint64 flag, qint64 cate, qint64 time) {
        Bill b = bill(id);
        b.setFlag(flag);
        b.cateid = cate;
        b.time = time;
        return b;
    };
    const qint64 inside = day(2024, 3, 10).toSecsSinceEpoch();
    saveLocal(flagged(1, 1, 5, inside));
    saveLocal(flagged(2, 2, 5, inside + 10));
    saveLocal(flagged(3, 3, 6, inside + 20));
    saveLocal(flagged(4, 0, 5, inside + 30));
    // Carries both bits and category 5, so only the period can keep it out.
    saveLocal(flagged(5, 3, 5, day(2024, 5, 1).toSecsSinceEpoch())); // another month

    BillListQuery q;
    q.userId = heldUser();
    q.date = DateFilter::create(2024, 3);
    q.bookIds = { 1 };
    // Mode 1 finds bills 1 and 3, and mode 2 finds bills 2 and 3. Bill 3 has the latest time of
    // them and so comes first.
    EXPECT_EQ(idsOf(awaitTask(BillFilterLists::loadFlagged(q, 1)).value()), (QList<qint64> { 3, 1 }));
    EXPECT_EQ(idsOf(awaitTask(BillFilterLists::loadFlagged(q, 2)).value()), (QList<qint64> { 3, 2 }));
    // Category 5 takes bill 3 out, because that one is in category 6, and bill 2 is left.
    q.categoryId = 5;
    EXPECT_EQ(idsOf(awaitTask(BillFilterLists::loadFlagged(q, 2)).value()), (QList<qint64> { 2 }));
}

} // namespace
