#include "book/book_manager.h"
#include "core/functions.h"
#include "database/bill_dao.h"
#include "database/book_dao.h"
#include "generated/l10n/s.h"
#include "peer/book_peer.h"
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
        setToastSink({});
        NavHost<PresenterFixture>::TearDown();
        books.reset();
    }
    Book mirrored(const QString &name)
    {
        const qint64 id = books->addBook(uid, name);
        Book b = *Book::fromJson(books->book(id));
        awaitTask(BookDao().insertOrReplace(b));
        return b;
    }
    MergeBookFlowPage *open(const Book &book)
    {
        NamedRoutes::push(QStringLiteral("BookMigratePage"),
            { { QStringLiteral("book"), QVariant::fromValue(book) } }, home);
        if (!waitFor([&] { return topName() == QStringLiteral("BookMigratePage"); }))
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
    ASSERT_TRUE(waitFor([&] {
        return page->controller()->uiState().prepareSyncState.kind == PrepareSyncState::Kind::Passed;
    }));
    EXPECT_EQ(buttonText(page), S::merge_book_next());
    shot(QStringLiteral("merge_step1.png"));
    tap(page->button());
    ASSERT_EQ(page->controller()->uiState().step, MigrationStep::selectTarget);

    // Without a target the button does nothing; the same book twice is refused.
    tap(page->button());
    EXPECT_EQ(topName(), QStringLiteral("BookMigratePage"));
    page->chooseBook(false, source);
    EXPECT_EQ(shown, QStringList { S::migrate_book_error_same_book() });
    EXPECT_FALSE(page->controller()->targetBook);
    page->chooseBook(false, target);
    shot(QStringLiteral("merge_step2.png"));

    // Start, with the code the dialog shows.
    tap(page->button());
    ASSERT_TRUE(waitFor([&] { return find<QLabel>(QStringLiteral("confirm_code_prompt")) != nullptr; }));
    const QString code = find<QLabel>(QStringLiteral("confirm_code_prompt"))->text().right(4);
    auto *field = find<QLineEdit>(QStringLiteral("dv_input_v2_field"));
    QTest::keyClicks(field, code);
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] {
        return page->controller()->uiState().migratingState.kind == MigratingState::Kind::DoneButSyncFailed;
    }));
    EXPECT_EQ(books->lastMerge().first, QString::number(source.bookId));
    EXPECT_FALSE(awaitTask(BillDao().findById(1, false, false)));
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), target.bookId);
    EXPECT_EQ(buttonText(page), S::merge_book_go_home());
    shot(QStringLiteral("merge_step3_sync_failed.png"));
    awaitTask(page->controller()->retryTargetBookSync());
    shot(QStringLiteral("merge_step3_retry.png"));

    // Back asks first while in the merge step.
    nav->maybePop();
    ASSERT_TRUE(waitFor([&] { return topName() == QStringLiteral("merge_book_exit"); }));
    nav->pop();
    EXPECT_EQ(topName(), QStringLiteral("BookMigratePage"));
    tap(page->button());
    ASSERT_TRUE(waitFor([&] { return nav->depth() == 1; }));
}

TEST_F(MergeBookFlowPageTest, ARefusedMergeChangesNothingHereAndOffersARetry)
{
    Book others = source;
    others.userid = QStringLiteral("someone");
    MergeBookFlowPage *page = open(others);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->controller()->sourceBook);
    ASSERT_TRUE(waitFor([&] {
        return page->controller()->uiState().prepareSyncState.kind == PrepareSyncState::Kind::Passed;
    }));
    page->controller()->goToSelectTarget();
    page->chooseBook(true, source);
    page->chooseBook(false, target);
    peer->failNext("/data/mergebookv2", ApiFault::EmptyMessage, 1, 500);
    awaitTask(page->controller()->beginMigration());
    EXPECT_EQ(page->controller()->uiState().migratingState.kind, MigratingState::Kind::Failed);
    EXPECT_EQ(buttonText(page), S::merge_book_retry_migrate());
    EXPECT_TRUE(awaitTask(BillDao().findById(1, false, false)));
    EXPECT_TRUE(find<QLabel>(QStringLiteral("merge_book_failed_message")));
    shot(QStringLiteral("merge_step3_failed.png"));
}

} // namespace
