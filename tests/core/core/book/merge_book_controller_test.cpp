/*
 * Drives the merge of one book into another through its controller: a sync check, the choice of
 * the target, the server's merge, the local clean-up and a final sync. The fixture sets up both
 * books on the server and locally, and a helper brings a controller to the point where the merge
 * can start. The tests then break the flow at different points and check which state it reports,
 * which local rows remain and what a retry repeats. The current book and the syncer are shared by
 * the whole process, so they need care between tests.
 */
#include "core/book/merge_book_controller.h"

#include "../snyc/sync_fixture.h"
#include "book/book_manager.h"
#include "core/database/database.h"
#include "database/bill_dao.h"
#include "database/book_dao.h"
#include "generated/l10n/s.h"
#include "peer/book_peer.h"

#include <gtest/gtest.h>

namespace {

using PK = PrepareSyncState::Kind;
using MK = MigratingState::Kind;

// Two books of the signed-in user on the server and here, the source with
// two local bills already pushed, and a merge the server answers.
class MergeBookControllerTest : public SyncFixture {
protected:
    void SetUp() override
    {
        SyncFixture::SetUp();
        // The manager is one instance for the whole process. It is reset here and again in
        // TearDown, so that a current book does not carry over from one test to the next.
        BookManager::resetForTest();
        books = std::make_unique<BookPeer>(*peer);
        source = mirrored(QStringLiteral("Old"));
        target = mirrored(QStringLiteral("New"));
        // The bills are marked as synced, so the check before the merge finds none of them
        // waiting. Bill 3 belongs to the target and must survive the merge.
        saveLocal(bill(1, source.bookId, 10, Bill::StatusSynced));
        saveLocal(bill(2, source.bookId, 20, Bill::StatusSynced));
        saveLocal(bill(3, target.bookId, 30, Bill::StatusSynced));
        // The count the server will report for the merge. It is set by hand to match bills 1 and
        // 2.
        books->setMergedBills(2);
    }
    void TearDown() override
    {
        books.reset();
        BookManager::resetForTest();
        SyncFixture::TearDown();
    }
    Book mirrored(const QString &name)
    {
        const qint64 id = books->addBook(heldUser(), name);
        Book b = *Book::fromJson(books->book(id));
        awaitTask(BookDao().insertOrReplace(b));
        return b;
    }
    // The controller at its second step with both books chosen.
    std::unique_ptr<MergeBookController> readyController()
    {
        // Held by pointer, so that a test can destroy the controller while its task is still
        // running.
        auto c = std::make_unique<MergeBookController>(source);
        awaitTask(c->startPrepareSyncCheck());
        EXPECT_EQ(c->uiState().prepareSyncState.kind, PK::Passed);
        c->goToSelectTarget();
        c->targetBook = target;
        return c;
    }
    QList<qint64> localIds()
    {
        QList<qint64> ids;
        for (const auto &[id, row] : localRows())
            ids << id;
        return ids;
    }

    std::unique_ptr<BookPeer> books;
    Book source;
    Book target;
};

TEST_F(MergeBookControllerTest, AMergeMovesTheSourceAwayAndMakesTheTargetCurrent)
{
    auto c = readyController();
    std::vector<MigrationStep> steps;
    // Notes the step at each change signal. The first one must already be migrating, so a page can
    // show progress before the work is done.
    QObject::connect(c.get(), &MergeBookController::changed, [&] { steps.push_back(c->uiState().step); });
    awaitTask(c->beginMigration());

    EXPECT_EQ(c->uiState().step, MigrationStep::completed);
    ASSERT_TRUE(c->uiState().result);
    EXPECT_EQ(c->uiState().result->billCount, 2);
    EXPECT_EQ(books->lastMerge(), std::pair(QString::number(source.bookId), QString::number(target.bookId)));
    // The source's bills are deleted here and not moved to the target locally; their new copies
    // are left to a pull.
    EXPECT_EQ(localIds(), QList<qint64> { 3 });
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), target.bookId);
    EXPECT_EQ(steps.front(), MigrationStep::migrating);
}

// The moved bills come with the target's next pull only if its position is
// forgotten: that is on disk by the time the source's bills are gone, so a
// kill right after the merge's local step cannot keep it.
TEST_F(MergeBookControllerTest, BothBooksPositionsAreForgottenOnDiskWhenTheLocalStepIsDone)
{
    const std::string from = DataSyncPullImpl::bookTimeKey(source.bookId);
    const std::string to = DataSyncPullImpl::bookTimeKey(target.bookId);
    const Json times { { "-1", 100 }, { from, 40 }, { to, 50 } };
    KV::saveUserString(DataSyncPullImpl::kTimesKey, dumpJsonText(times));
    // Puts the starting positions on disk. Otherwise the check at the end could not tell a removed
    // position from one that was not yet written.
    ASSERT_TRUE(KV::flush());
    MergeBookResult accepted;
    accepted.billCount = 2;
    // Called directly, without the controller, so that no final sync runs and the positions show
    // the effect of the local step alone.
    ASSERT_TRUE(awaitTask(BookWrites::storeMerge(source, target, accepted)));
    EXPECT_EQ(localIds(), QList<qint64> { 3 });
    // Reads the stored file's value and not the one in memory. The test does not flush after the
    // merge step, so that step must have done so itself.
    const std::optional<Json> onDisk = userSettingOnDisk(DataSyncPullImpl::kTimesKey);
    ASSERT_TRUE(onDisk && onDisk->is_string());
    EXPECT_EQ(parseJsonOrDiscarded(fromStd(onDisk->get<std::string>())), (Json { { "-1", 100 } }));
}

TEST_F(MergeBookControllerTest, AFailureAtEachStepSaysWhichAndKeepsWhatItMust)
{
    // The check: bills the forced sync cannot push keep the flow there.
    {
        // A changed bill still has to be pushed, and the fault makes each attempt fail, with a
        // count high enough to outlast retries.
        saveLocal(bill(9, source.bookId, 5, Bill::StatusChanged));
        server.setFault("/bill/syncall", PeerFault::Http500, 100);
        MergeBookController c(source);
        awaitTask(c.startPrepareSyncCheck());
        const PK blocked = c.uiState().prepareSyncState.kind;
        // Either outcome keeps the flow at the check; the kind decides below whether a recheck may
        // release it.
        EXPECT_TRUE(blocked == PK::HasUnsyncedBills || blocked == PK::Failed);
        server.clearFaults();
        // Once the bill is dealt with, a bill-blocked flow is released; a failed one waits for "Sync again".
        awaitTask(BillDao().deleteByIds({ 9 }));
        awaitTask(c.recheckPrepareSyncIfNeeded());
        EXPECT_EQ(
            c.uiState().prepareSyncState.kind, blocked == PK::HasUnsyncedBills ? PK::Passed : PK::Failed);
    }
    // The merge request: refused with the server's words, nothing local changes.
    {
        auto c = readyController();
        // Changed only after the check has passed, so the refusal comes from the merge request and
        // not from an earlier step.
        c->sourceBook->bookId = 424242; // not the user's on the server
        awaitTask(c->beginMigration());
        EXPECT_EQ(c->uiState().step, MigrationStep::migrating);
        EXPECT_EQ(c->uiState().migratingState.kind, MK::Failed);
        EXPECT_EQ(c->uiState().migratingState.failedStep, QStringLiteral("submit"));
        EXPECT_EQ(c->uiState().migratingState.message, QStringLiteral("只有创建者可以迁移"));
        EXPECT_EQ(localIds(), (QList<qint64> { 1, 2, 3 }));
        EXPECT_NE(BookManager::instance().getCurrentBookId(), target.bookId);
    }
    // The pull after it: the merge stays done, only the sync is offered again.
    {
        auto c = readyController();
        // Set after the controller is ready, so the fault meets the sync that follows the merge
        // and not the check before it.
        server.setFault("/syncv2/pull", PeerFault::Http500, 100);
        awaitTask(c->beginMigration());
        EXPECT_EQ(c->uiState().migratingState.kind, MK::DoneButSyncFailed);
        EXPECT_EQ(c->uiState().migratingState.message, S::merge_book_sync_failed());
        // The source's bills are gone although the sync failed. Sending the merge again would be
        // wrong at this point, so the retry covers only the sync.
        EXPECT_EQ(localIds(), QList<qint64> { 3 });
        server.clearFaults();
        awaitTask(c->retryTargetBookSync());
        EXPECT_EQ(c->uiState().step, MigrationStep::completed);
    }
}

TEST_F(MergeBookControllerTest, ARetryAfterAnAcceptedMergeRepeatsOnlyTheLocalCleanUp)
{
    auto c = readyController();
    // The trigger makes SQLite abort a delete on the bill table, which fails the local step after
    // the server has already accepted the merge.
    auto refuseBillDeletes = [](bool on) {
        awaitTask(DBProvider::db().run<void>([on](SqlConnection &db) {
            db.execute(on
                    ? QStringLiteral("CREATE TRIGGER refuse_bill_delete BEFORE DELETE ON user_bill BEGIN "
                                     "SELECT RAISE(ABORT, 'refused by the test'); END")
                    : QStringLiteral("DROP TRIGGER refuse_bill_delete"));
        }));
    };
    refuseBillDeletes(true);
    awaitTask(c->beginMigration());
    EXPECT_EQ(c->uiState().migratingState.kind, MK::Failed);
    // "store" names the local step, where the refused request above gave "submit". The difference
    // tells which part a retry still has to do.
    EXPECT_EQ(c->uiState().migratingState.failedStep, QStringLiteral("store"));
    EXPECT_EQ(server.requestsTo("/data/mergebookv2").size(), 1);
    EXPECT_EQ(localIds(), (QList<qint64> { 1, 2, 3 }));

    refuseBillDeletes(false);
    // The same controller is used again, because it is the one that remembers the accepted merge.
    // The count of 2 checked at the end still comes from that first reply.
    awaitTask(c->beginMigration());
    EXPECT_EQ(server.requestsTo("/data/mergebookv2").size(), 1) << "the server's merge is not sent again";
    EXPECT_EQ(localIds(), QList<qint64> { 3 });
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), target.bookId);
    EXPECT_EQ(c->uiState().step, MigrationStep::completed);
    ASSERT_TRUE(c->uiState().result);
    EXPECT_EQ(c->uiState().result->billCount, 2);
}

TEST_F(MergeBookControllerTest, ARunAlreadyGoingIsAwaitedAndTheMergeStillEndsSynchronised)
{
    auto c = readyController();
    // A run of the app's own is going when the merge asks for one: its pull
    // answers late.
    server.setFault("/syncv2/pull", PeerFault::Delay, 1, 300);
    auto running = DataSyncerV2::instance().startSync(true);
    // Makes sure that the other run has really begun; otherwise the merge would simply start its
    // own and the test would show nothing.
    ASSERT_TRUE(DataSyncerV2::instance().isRunning());
    awaitTask(c->beginMigration());
    EXPECT_EQ(c->uiState().step, MigrationStep::completed) << "a busy syncer is no failed sync";
    EXPECT_FALSE(DataSyncerV2::instance().isRunning());
    // The earlier run is awaited too, so that it does not outlive the fixture it works with.
    awaitTask(std::move(running));
}

TEST_F(MergeBookControllerTest, AReplyAfterThePageClosedStillCleansUpLocally)
{
    auto c = readyController();
    auto task = c->beginMigration();
    // The request is still open here, so the rest of the task must do without the controller it
    // was started from.
    c.reset(); // the page went away with its controller
    // Pumps events until the rows show the clean-up, for at most 8000 ms.
    ASSERT_TRUE(pumpUntil([&] { return localIds() == QList<qint64> { 3 }; }, 8000));
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), target.bookId);
}

TEST_F(MergeBookControllerTest, OnlyAnOwnedBookStartsAsTheSourceAndSharedBooksStayOutOfTheDefault)
{
    Book others = source;
    others.userid = QStringLiteral("someone");
    // A book owned by another user is not taken as the source, so the choice stays empty.
    EXPECT_FALSE(MergeBookController(others).sourceBook);
    MergeBookController c(source);
    ASSERT_TRUE(c.sourceBook);
    c.targetBook = Book::newDefaultBook();
    // A source with one member may go into the default book. With two members it is blocked, but
    // only for that target: an ordinary book lifts the block again.
    EXPECT_FALSE(c.isSharedToDefaultBlocked());
    c.sourceBook->membercount = 2;
    EXPECT_TRUE(c.isSharedToDefaultBlocked());
    c.targetBook = target;
    EXPECT_FALSE(c.isSharedToDefaultBlocked());

    // Fields that are not passed keep their value, so the check is still in its starting state.
    const MergeBookUiState s = MergeBookUiState().copyWith(MigrationStep::selectTarget);
    EXPECT_EQ(s.step, MigrationStep::selectTarget);
    EXPECT_EQ(s.prepareSyncState.kind, PK::Checking);
    // The result is set here without a count, which must stay absent and not turn into zero.
    EXPECT_FALSE(s.copyWith(std::nullopt, std::nullopt, std::nullopt, MergeBookResult {}).result->billCount);
}

} // namespace
