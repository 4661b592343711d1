// A book merged into another through the client's own merge flow against
// dovane-server itself: the server moves the bills, the flow cleans the
// local copy and pulls the target again, and every device follows.
#include "core/book/merge_book_controller.h"
#include "server_flow_fixture.h"

#include <set>

namespace {

using PK = PrepareSyncState::Kind;

// Runs the merge controller on one device, then syncs another and compares both by bill remark.
// Helpers act on whichever device `use` selected last, so each block of steps starts by switching.
// A merge is expected to empty the source book and leave its bills in the target, without losing
// what the target already held.
class BookMergeFlowTest : public ServerFlowFixture {
protected:
    // Bills come keyed by remark, so two bills with one remark would count once; the tests give
    // each bill its own.
    std::set<QString> remarksHere(qint64 book)
    {
        std::set<QString> out;
        for (const auto &[remark, b] : billsHere(book))
            out.insert(remark);
        return out;
    }
};

TEST_F(BookMergeFlowTest, TheMergedBillsReachTheTargetOnEveryDevice)
{
    struct Case {
        const char *name;
        bool intoDefaultBook;
    } cases[] = { { "into another book", false }, { "into the default book", true } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases run inside one test, so the tag keeps their accounts and devices apart; a
        // repeated address would already be registered.
        const QString tag = QString::fromLatin1(c.intoDefaultBook ? "d" : "b");
        const QString address = QStringLiteral("amy-%1@example.com").arg(tag);
        Device &laptop = device(QStringLiteral("laptop-") + tag);
        Device &desktop = device(QStringLiteral("desktop-") + tag);
        use(laptop);
        ASSERT_TRUE(registerHere(address, QStringLiteral("pass word"), QStringLiteral("Amy")));
        const Book source = createBook(QStringLiteral("Trip"));
        // The default book is not created but addressed as id -1 with the owner's user id, so the
        // user must be registered first.
        const Book target = c.intoDefaultBook ? Book(-1, userHere()) : createBook(QStringLiteral("Home"));
        saveBill(source.bookId, 10, QStringLiteral("hotel"));
        saveBill(source.bookId, 20, QStringLiteral("train"));
        saveBill(target.bookId, 30, QStringLiteral("rent"));
        ASSERT_EQ(syncHere(), SyncStartResult::completed);
        // The other device holds the source's bills before the merge.
        use(desktop);
        ASSERT_TRUE(signInHere(address, QStringLiteral("pass word")));
        ASSERT_EQ(syncHere(), SyncStartResult::completed);
        // Without this check, the later expectation of an empty source could pass on a desktop
        // that never had the bills.
        ASSERT_EQ(remarksHere(source.bookId), (std::set<QString> { "hotel", "train" }));

        use(laptop);
        MergeBookController flow(source);
        // The order matters: the check has to pass before the target step is opened, and the
        // target is set before migration begins.
        awaitTask(flow.startPrepareSyncCheck());
        ASSERT_EQ(flow.uiState().prepareSyncState.kind, PK::Passed);
        flow.goToSelectTarget();
        flow.targetBook = target;
        ASSERT_FALSE(flow.isSharedToDefaultBlocked());
        awaitTask(flow.beginMigration(), 30000);
        ASSERT_EQ(flow.uiState().step, MigrationStep::completed)
            << flow.uiState().migratingState.message.toStdString();
        ASSERT_TRUE(flow.uiState().result);
        // Only hotel and train move; rent was in the target already and is not counted.
        EXPECT_EQ(flow.uiState().result->billCount, 2);
        EXPECT_EQ(BookManager::instance().getCurrentBookId(), target.bookId);
        const std::set<QString> merged { "hotel", "train", "rent" };
        // No sync is called between the migration and this line, so the flow itself must have
        // brought the moved bills into the laptop's copy.
        EXPECT_EQ(remarksHere(target.bookId), merged);
        EXPECT_TRUE(remarksHere(source.bookId).empty());

        use(desktop);
        ASSERT_EQ(syncHere(), SyncStartResult::completed);
        EXPECT_EQ(remarksHere(target.bookId), merged);
        EXPECT_TRUE(remarksHere(source.bookId).empty());
        // Called without a book, this covers the desktop's bills in whichever book they lie; none
        // may be left waiting for a push.
        for (const auto &[remark, b] : billsHere())
            EXPECT_EQ(b.status, Bill::StatusSynced) << remark.toStdString();
    }
}

// A member of the source who is not one of the target loses the moved bills,
// and keeps seeing what is written into the source afterwards.
TEST_F(BookMergeFlowTest, AMemberOfTheSourceFollowsTheMovedBillsIntoTheTarget)
{
    Device &amy = device(QStringLiteral("amy"));
    Device &bob = device(QStringLiteral("bob"));
    use(bob);
    ASSERT_TRUE(
        registerHere(QStringLiteral("bob@example.com"), QStringLiteral("bob pass"), QStringLiteral("Bob")));
    use(amy);
    ASSERT_TRUE(
        registerHere(QStringLiteral("amy@example.com"), QStringLiteral("amy pass"), QStringLiteral("Amy")));
    const Book source = createBook(QStringLiteral("Flat"));
    const Book target = createBook(QStringLiteral("Mine"));
    saveBill(source.bookId, 40, QStringLiteral("power"));
    ASSERT_EQ(syncHere(), SyncStartResult::completed);
    // The invitation ends with Bob's device selected, so the sync and check below are his, and
    // Amy's has to be selected again before the merge.
    invite(source, bob);
    ASSERT_EQ(syncHere(), SyncStartResult::completed);
    ASSERT_EQ(remarksHere(source.bookId), std::set<QString> { "power" });

    use(amy);
    MergeBookController flow(source);
    awaitTask(flow.startPrepareSyncCheck());
    flow.goToSelectTarget();
    flow.targetBook = target;
    awaitTask(flow.beginMigration(), 30000);
    ASSERT_EQ(flow.uiState().step, MigrationStep::completed)
        << flow.uiState().migratingState.message.toStdString();

    use(bob);
    ASSERT_EQ(syncHere(), SyncStartResult::completed);
    // Bob was invited to the source only; his view of the target comes from the merge.
    EXPECT_TRUE(remarksHere(source.bookId).empty());
    // A member of the source joins the target, so the bills stay in sight.
    EXPECT_EQ(remarksHere(target.bookId), std::set<QString> { "power" });
    // The source outlives the merge: a bill written there later stays there, so Amy finds water in
    // the source and still only power in the target.
    saveBill(source.bookId, 5, QStringLiteral("water"));
    ASSERT_EQ(syncHere(), SyncStartResult::completed);
    use(amy);
    ASSERT_EQ(syncHere(), SyncStartResult::completed);
    EXPECT_EQ(remarksHere(source.bookId), std::set<QString> { "water" });
    EXPECT_EQ(remarksHere(target.bookId), std::set<QString> { "power" });
}

} // namespace
