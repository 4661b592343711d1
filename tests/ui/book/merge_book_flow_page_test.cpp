/*
 * Takes the merge wizard through its steps: the check beforehand, the choice of the target, the
 * code dialog, the merge on the server and the synchronisation after it. The first fixture has one
 * local bill and no data pull, which suits the tests of failures, retries and leaving the page.
 * The second builds on it and adds a sync peer with bills of both books, so that the wizard can
 * reach its last step. Tests wait on the controller's uiState and then compare the button, the
 * server's records and the local bills.
 */
#include "book/book_manager.h"
#include "core/functions.h"
#include "core/home_page/period_bill_query.h"
#include "core/routes/route_names.h"
#include "core/snyc/data_syncer_v2.h"
#include "core/snyc/pull/data_sync_pull_impl.h"
#include "database/bill_dao.h"
#include "database/book_dao.h"
#include "generated/l10n/s.h"
#include "peer/book_peer.h"
#include "peer/sync_peer.h"
#include "support/bill_rows.h"
#include "support/presenter_fixture.h"
#include "ui/book/migrate/merge_book_flow_page.h"
#include "ui/navigator/nav_host.h"
#include "ui/widget/dv_process_button.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// The merge page over the app's routes; the stand-in has no pull of data,
// so the sync after a merge fails and is offered again.
class MergeBookFlowPageTest : public NavHost<PresenterFixture> {
protected:
    MergeBookFlowPageTest() { hostSize = QSize(480, 800); }
    void SetUp() override
    {
        NavHost<PresenterFixture>::SetUp();
        books = std::make_unique<BookPeer>(*peer);
        setToastSink([this](const ToastRequest &r) { shown << r.text; });
        source = mirrored(QStringLiteral("Old"));
        target = mirrored(QStringLiteral("New"));
        // One bill of the source, stored locally and marked as synced. Whether it is still there
        // later tells if the clean-up after a merge has run.
        Bill b;
        b.id = 1;
        b.userid = uid;
        b.bookId = source.bookId;
        b.type = Bill::Spend;
        b.money = 5;
        b.time = 1700000000;
        b.status = Bill::StatusSynced;
        awaitTask(BillDao().insertOrReplace(b));
    }
    void TearDown() override
    {
        // The sink holds this fixture, so it is removed before the fixture ends.
        setToastSink({});
        NavHost<PresenterFixture>::TearDown();
        books.reset();
    }
    // The local row is made from the server's record, so both sides know the book by the same id.
    Book mirrored(const QString &name)
    {
        const qint64 id = books->addBook(uid, name);
        Book b = *Book::fromJson(books->book(id));
        awaitTask(BookDao().insertOrReplace(b));
        return b;
    }
    // Opens the wizard with a book as its source. Returns null if the route does not come on top
    // or holds another type of page.
    MergeBookFlowPage *open(const Book &book)
    {
        NamedRoutes::push(
            Routes::kBookMigrate, { { QStringLiteral("book"), QVariant::fromValue(book) } }, home);
        if (!waitFor([&] { return topName() == Routes::kBookMigrate; }))
            return nullptr;
        return qobject_cast<MergeBookFlowPage *>(nav->top()->content());
    }
    void shot(const QString &name)
    {
        const QString dir = qEnvironmentVariable("DOVANE_SHOT_DIR");
        if (!dir.isEmpty()) {
            pumpEvents(20);
            host->grab().save(dir + QLatin1Char('/') + name);
        }
    }
    QString buttonText(MergeBookFlowPage *page) const { return page->button()->text(); }

    std::unique_ptr<BookPeer> books;
    QStringList shown;
    Book source;
    Book target;
};

TEST_F(MergeBookFlowPageTest, TheWizardChecksChoosesMergesAndGuardsItsWayBack)
{
    MergeBookFlowPage *page = open(source);
    ASSERT_TRUE(page);
    // The first step lets the user go on once its check has passed, so this is waited for before
    // the button is tapped.
    ASSERT_TRUE(waitFor([&] {
        return page->controller()->uiState().prepareSyncState.kind == PrepareSyncState::Kind::Passed;
    }));
    EXPECT_EQ(buttonText(page), S::merge_book_next());
    shot(QStringLiteral("merge_step1.png"));
    tap(page->button());
    // Checked without a wait: the step changes within the tap itself.
    ASSERT_EQ(page->controller()->uiState().step, MigrationStep::selectTarget);

    // Without a target the button does nothing; the same book twice is refused.
    tap(page->button());
    EXPECT_EQ(topName(), Routes::kBookMigrate);
    // The first argument tells the side: false sets the target, true the source.
    page->chooseBook(false, source);
    EXPECT_EQ(shown, QStringList { S::migrate_book_error_same_book() });
    // A refused choice leaves the target empty, so the button still cannot start a merge.
    EXPECT_FALSE(page->controller()->targetBook);
    page->chooseBook(false, target);
    shot(QStringLiteral("merge_step2.png"));

    // Start, with the code the dialog shows.
    tap(page->button());
    ASSERT_TRUE(waitFor([&] { return find<QLabel>(QStringLiteral("confirm_code_prompt")) != nullptr; }));
    // The last four characters of the prompt are the code to type.
    const QString code = find<QLabel>(QStringLiteral("confirm_code_prompt"))->text().right(4);
    auto *field = find<QLineEdit>(QStringLiteral("dv_input_v2_field"));
    QTest::keyClicks(field, code);
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] {
        return page->controller()->uiState().migratingState.kind == MigratingState::Kind::DoneButSyncFailed;
    }));
    EXPECT_EQ(books->lastMerge().first, QString::number(source.bookId));
    // The local copy is dropped once the server has merged, even though the synchronisation that
    // would bring it back has failed.
    EXPECT_FALSE(awaitTask(BillDao().findById(1, false, false)));
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), target.bookId);
    EXPECT_EQ(buttonText(page), S::merge_book_go_home());
    shot(QStringLiteral("merge_step3_sync_failed.png"));
    // The pull is still missing, so the retry cannot complete either; the button must go on
    // leading home, as the last tap shows.
    awaitTask(page->controller()->retryTargetBookSync());
    shot(QStringLiteral("merge_step3_retry.png"));

    // Back asks first while in the merge step.
    nav->maybePop();
    ASSERT_TRUE(waitFor([&] { return topName() == QStringLiteral("merge_book_exit"); }));
    // maybePop let the page put its question on top; pop takes off just that question, and the
    // merge page is there again.
    nav->pop();
    EXPECT_EQ(topName(), Routes::kBookMigrate);
    tap(page->button());
    ASSERT_TRUE(waitFor([&] { return nav->depth() == 1; }));
}

TEST_F(MergeBookFlowPageTest, ARefusedMergeChangesNothingHereAndOffersARetry)
{
    // A copy of the source under another user's id. The page opens with it but does not take it as
    // the source.
    Book others = source;
    others.userid = QStringLiteral("someone");
    MergeBookFlowPage *page = open(others);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->controller()->sourceBook);
    ASSERT_TRUE(waitFor([&] {
        return page->controller()->uiState().prepareSyncState.kind == PrepareSyncState::Kind::Passed;
    }));
    // Goes through the controller because no source is set yet; both sides are then chosen by
    // hand.
    page->controller()->goToSelectTarget();
    page->chooseBook(true, source);
    page->chooseBook(false, target);
    peer->failNext("/data/mergebookv2", ApiFault::EmptyMessage, 1, 500);
    awaitTask(page->controller()->beginMigration());
    EXPECT_EQ(page->controller()->uiState().migratingState.kind, MigratingState::Kind::Failed);
    EXPECT_EQ(buttonText(page), S::merge_book_retry_migrate());
    // The bill is still here: the clean-up may run only after the server has accepted the merge,
    // or bills would be lost.
    EXPECT_TRUE(awaitTask(BillDao().findById(1, false, false)));
    EXPECT_TRUE(find<QLabel>(QStringLiteral("merge_book_failed_message")));
    shot(QStringLiteral("merge_step3_failed.png"));
}

// With no server to reach, a merge sends nothing: the page alone says so
// (no toast on top) with the address instead of telling of bills left behind, offers the retry, and
// leaving it asks nothing since nothing is running.
TEST_F(MergeBookFlowPageTest, AMergeThatReachesNoServerSaysSoAndLeavesWithoutAWarning)
{
    MergeBookFlowPage *page = open(source);
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitFor([&] {
        return page->controller()->uiState().prepareSyncState.kind == PrepareSyncState::Kind::Passed;
    }));
    page->controller()->goToSelectTarget();
    page->chooseBook(false, target);
    // Stopped only after the check has passed, so that the merge itself is the step that finds no
    // server.
    server.stop();
    awaitTask(page->controller()->beginMigration());
    ASSERT_EQ(page->controller()->uiState().migratingState.kind, MigratingState::Kind::Failed);
    EXPECT_EQ(buttonText(page), S::merge_book_retry_migrate());
    auto *notice = find<QWidget>(QStringLiteral("server_needed_notice"));
    ASSERT_TRUE(notice);
    EXPECT_TRUE(waitFor([&] { return notice->isVisible(); }));
    EXPECT_TRUE(notice->accessibleName().contains(QStringLiteral("127.0.0.1")))
        << notice->accessibleName().toStdString();
    EXPECT_EQ(toasts, QStringList()) << "the page's notice is the one message";
    // Goes through hidden labels too, so the text about bills left behind must not be in the page
    // at all.
    for (QLabel *l : page->findChildren<QLabel *>())
        EXPECT_NE(l->text(), S::merge_book_migrate_failed_desc()) << "nothing was migrated at all";
    EXPECT_TRUE(awaitTask(BillDao().findById(1, false, false))) << "the bill stays where it was";
    shot(QStringLiteral("merge_offline.png"));

    // Turns null when the page is destroyed. Had a question come up, the page would still be there
    // and the wait would fail.
    QPointer<MergeBookFlowPage> held = page;
    nav->maybePop();
    EXPECT_TRUE(waitFor([&] { return !held; })) << "on top: " << topName().toStdString();
    EXPECT_NE(topName(), QStringLiteral("merge_book_exit"));
}

// The whole merge against a server that keeps the bills: the source's bills
// move to the target there, the clean-up drops the local copies and forgets
// both books' pull times, and the synchronisation after the merge brings the
// moved bills back under the target.
class MergeBookSyncedTest : public MergeBookFlowPageTest {
protected:
    void SetUp() override
    {
        // The base comes first, as the seeds below need its two books.
        MergeBookFlowPageTest::SetUp();
        sync = std::make_unique<SyncPeer>(server, *peer);
        // The syncer is one instance for the whole process, so what an earlier test left in it is
        // cleared.
        DataSyncerV2::instance().reset();
        // Takes out the pauses around the first pull to keep the test quick; TearDown sets 100 and
        // 150 again for later tests.
        DataSyncPullImpl::setFirstPullPauseForTest(0, 0);
        // Plays the server's part of a merge: each of the user's bills in the source book is
        // stored again under the target's id. A bill without a bookid reads as -2, which is not
        // the source's id, and so is left alone.
        books->setOnMerge([this](qint64 from, qint64 to) {
            for (Json b : sync->bills(uid))
                if (b.value("bookid", qint64(-2)) == from) {
                    b["bookid"] = to;
                    sync->putBill(uid, b);
                }
        });
        // The fixture's bill 1 of the source, and four more on both sides,
        // stored alike here and on the server.
        struct Seed {
            qint64 id;
            qint64 book;
            int type;
            double money;
        };
        // The source has spendings of 5 and 12.5 and an income of 100, the target a spending of
        // 7.25 and an income of 30.
        const Seed seeds[] = {
            { 1, source.bookId, Bill::Spend, 5 },
            { 2, source.bookId, Bill::Spend, 12.5 },
            { 3, source.bookId, Bill::Income, 100 },
            { 4, target.bookId, Bill::Spend, 7.25 },
            { 5, target.bookId, Bill::Income, 30 },
        };
        for (const Seed &seed : seeds) {
            // The id is added to the time, so each bill has its own second, from 1700000001 to
            // 1700000005, all in November 2023.
            const Bill b = billAt(
                seed.id, uid, seed.book, seed.type, seed.money, 1700000000 + seed.id, Bill::StatusSynced);
            // Bill 1 is already there from the base fixture and is replaced, not doubled.
            awaitTask(BillDao().insertOrReplace(b));
            sync->putBill(uid, b.toJson());
        }
        // The number the server reports is set by hand and has to match the source's three seeds.
        books->setMergedBills(3);
    }
    void TearDown() override
    {
        // A synchronisation may still be running. It gets up to five seconds to end and is then
        // interrupted, before the peers it talks to are taken down.
        pumpUntil([] { return !DataSyncerV2::instance().isRunning(); }, 5000);
        DataSyncerV2::instance().interrupt();
        DataSyncPullImpl::setFirstPullPauseForTest(100, 150);
        // The callback uses `sync`, so it is removed before that peer is destroyed.
        books->setOnMerge({});
        MergeBookFlowPageTest::TearDown();
        sync.reset();
    }
    // The local bills of a book, by id.
    std::map<qint64, Json> billsOf(qint64 book)
    {
        std::map<qint64, Json> out;
        // Reads the table's rows directly, so the check does not depend on the code that builds
        // the pages' lists.
        for (const Json &r : rowsOf(QStringLiteral("user_bill"), QStringLiteral("bookid=?"), { book }))
            out[r["id"].get<qint64>()] = r;
        return out;
    }

    std::unique_ptr<SyncPeer> sync;
};

TEST_F(MergeBookSyncedTest, TheTargetBookHoldsBothBooksBillsWithTheirTotals)
{
    MergeBookFlowPage *page = open(source);
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitFor([&] {
        return page->controller()->uiState().prepareSyncState.kind == PrepareSyncState::Kind::Passed;
    }));
    tap(page->button());
    ASSERT_EQ(page->controller()->uiState().step, MigrationStep::selectTarget);
    page->chooseBook(false, target);
    tap(page->button());
    ASSERT_TRUE(waitFor([&] { return find<QLabel>(QStringLiteral("confirm_code_prompt")) != nullptr; }));
    const QString code = find<QLabel>(QStringLiteral("confirm_code_prompt"))->text().right(4);
    auto *field = find<QLineEdit>(QStringLiteral("dv_input_v2_field"));
    QTest::keyClicks(field, code);
    QTest::keyClick(field, Qt::Key_Return);

    // The wait is longer than usual, since the merge, the clean-up and the pull of the bills all
    // have to finish. If it fails, the merge state is printed.
    ASSERT_TRUE(
        waitFor([&] { return page->controller()->uiState().step == MigrationStep::completed; }, 15000))
        << int(page->controller()->uiState().migratingState.kind);
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), target.bookId);
    // The done step names what the server moved.
    QStringList lines;
    for (QLabel *l : page->findChildren<QLabel *>())
        if (l->isVisible())
            lines << l->text();
    EXPECT_TRUE(lines.contains(S::merge_book_done_bills_fmt(3)))
        << lines.join(QLatin1Char('|')).toStdString();
    shot(QStringLiteral("merge_step4_done.png"));

    // Every bill is in the target now, none left in the source.
    const auto inTarget = billsOf(target.bookId);
    // The target's own two bills and the three moved ones.
    EXPECT_EQ(inTarget.size(), 5u);
    for (qint64 id : { 1, 2, 3, 4, 5 })
        EXPECT_EQ(inTarget.count(id), 1u) << id;
    EXPECT_TRUE(billsOf(source.bookId).empty());
    // And the target's month sums both books' bills.
    const DateFilter month = DateFilter::create(2023, 11);
    // The seeds' times lie in the middle of this month, so the time zone of the machine cannot
    // move them out of it.
    auto read = queryPeriodBills(uid, target, month);
    const auto list = buildPeriodList(awaitTask(std::move(read)), month);
    // Spending adds up to 24.75 and income to 130. A bill lost or counted twice would change one
    // of them.
    EXPECT_DOUBLE_EQ(list->totalSpend(), 5 + 12.5 + 7.25);
    EXPECT_DOUBLE_EQ(list->totalIncome(), 100 + 30);

    tap(page->button());
    ASSERT_TRUE(waitFor([&] { return nav->depth() == 1; }));
}

} // namespace
