/*
 * Checks the operations that create, edit, reorder, hide, clear, delete, join and leave books.
 * They run against a peer server, and the tests then compare the server's state with the local
 * rows, account balances, current book and events. Several tests first have the server refuse a
 * request and check that local data stayed as it was, then repeat it successfully. This keeps the
 * order under test: the server accepts first, and local changes follow.
 */
#include "core/book/book_writes.h"

#include "core/batch/batch_bills_fixture.h"
#include "core/eventbus/event_bus.h"
#include "database/book_dao.h"
#include "database/user_log_dao.h"
#include "peer/book_peer.h"
#include "utils/date_utils.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// Adds to the bills fixture a peer for books and a log of the event names received, in the order
// they arrive.
class BookWritesTest : public BatchBillsFixture {
protected:
    void SetUp() override
    {
        BatchBillsFixture::SetUp();
        // Built on the peer server, so it comes after the base set-up and is released before the
        // base tear-down.
        books = std::make_unique<BookPeer>(*peer);
        // The handler copies only the pointer to the name. That is enough, because the names are
        // string literals and live as long as the program.
        for (const char *name : { "book_refresh_local", "book.submit", "book.rangechanged",
                 "bill.main_refresh_local", "book.delete" })
            listeners.emplace_back(QString::fromLatin1(name),
                eventBus().addListener(QString::fromLatin1(name),
                    EventHandler([this, name](const QVariant &) { events << QString::fromLatin1(name); })));
    }
    void TearDown() override
    {
        // The handlers hold this fixture's address, so they must leave the bus before the fixture
        // is destroyed.
        for (auto &[name, l] : listeners)
            eventBus().removeListener(name, l);
        books.reset();
        BatchBillsFixture::TearDown();
    }

    // A book on the server and in the local table.
    Book mirrored(const QString &name, int visible = 1, int sort = 0)
    {
        // The server side comes first, because it assigns the id; the local row is then built from
        // the server's own record and both sides agree.
        const qint64 id = books->addBook(uid, name, visible, sort);
        Book b = *Book::fromJson(books->book(id));
        awaitTask(BookDao().insertOrReplace(b));
        return b;
    }
    // Empty when the table has no row for the id, so a test can check that a book is gone.
    std::optional<Book> local(qint64 id) { return awaitTask(BookDao().findById(QVariant(id))); }
    // Seconds of a local date and time.
    static qint64 at(int y, int m, int d, int h = 12, int min = 0, int s = 0)
    {
        // Read in the local time zone. The default of noon keeps a time well inside its day when
        // only the date matters.
        return QDateTime(QDate(y, m, d), QTime(h, min, s)).toSecsSinceEpoch();
    }

    std::unique_ptr<BookPeer> books;
    std::vector<std::pair<QString, EventListener>> listeners;
    QStringList events;
};

TEST_F(BookWritesTest, CreatingAndEditingStoreTheServersBookAndTellTheScreens)
{
    // No book id is set, which makes this a creation; the edit below sets one.
    BookWrites::Submission create;
    create.name = QStringLiteral("Trip");
    create.cover = QStringLiteral("-");
    create.type = 0;
    create.range = QStringLiteral("y");
    const Result<Book> created = awaitTask(BookWrites::submit(create));
    ASSERT_TRUE(created);
    const Book book = created.value();
    ASSERT_TRUE(local(book.bookId));
    EXPECT_EQ(local(book.bookId)->name, QStringLiteral("Trip"));
    ASSERT_TRUE(local(book.bookId)->config);
    EXPECT_EQ(local(book.bookId)->config->range, QStringLiteral("y"));
    // The new book is not the current one, so only the book lists are told.
    EXPECT_EQ(events, QStringList { "book_refresh_local" });

    // Renaming the current book renames it on its bills and reloads the lists.
    BookManager::instance().switchBook(book, false);
    stored(bill(1, Bill::Spend, 5, 100, -1, book.bookId));
    // Drops the events of the creation and the switch, so the later comparison sees those of the
    // edit alone.
    events.clear();
    BookWrites::Submission edit;
    edit.name = QStringLiteral("Trip 2");
    edit.cover = QStringLiteral("-");
    edit.bookId = book.bookId;
    edit.range = QStringLiteral("y");
    // The old values decide what counts as changed: "Trip" against "Trip 2" is a new name, while
    // "y" against "y" is the same range.
    edit.oldName = book.name;
    edit.oldRange = QStringLiteral("y");
    ASSERT_TRUE(awaitTask(BookWrites::submit(edit)));
    EXPECT_EQ(row(1)->bookName, QStringLiteral("Trip 2"));
    EXPECT_EQ(BookManager::instance().currentBook().name, QStringLiteral("Trip 2"));
    // The range did not change: no range event.
    EXPECT_EQ(events, (QStringList { "book_refresh_local", "book.submit", "bill.main_refresh_local" }));

    // A refused edit changes nothing here.
    peer->failNext("/book/submit", ApiFault::EmptyMessage, 1, 500);
    edit.name = QStringLiteral("Refused");
    // The old name has to follow the accepted edit, so that this submission is again a rename and
    // the refusal has something to hold back.
    edit.oldName = QStringLiteral("Trip 2");
    EXPECT_FALSE(awaitTask(BookWrites::submit(edit)));
    EXPECT_EQ(local(book.bookId)->name, QStringLiteral("Trip 2"));
    EXPECT_EQ(row(1)->bookName, QStringLiteral("Trip 2"));
}

TEST_F(BookWritesTest, ReorderingWritesOnlyTheOrderOfTheVisibleBooks)
{
    const Book a = mirrored(QStringLiteral("A"), 1, 0);
    const Book b = mirrored(QStringLiteral("B"), 1, 1);
    const Book c = mirrored(QStringLiteral("C"), 1, 2);
    const Book hidden = mirrored(QStringLiteral("H"), 0, 9);

    peer->failNext("/book/reorder", ApiFault::EmptyMessage, 1, 500);
    EXPECT_FALSE(awaitTask(BookWrites::reorder({ c.bookId, a.bookId, b.bookId })));
    // C still has the place it was created with, so the refused order was not written ahead of the
    // answer.
    EXPECT_EQ(local(c.bookId)->sort, 2);

    ASSERT_TRUE(awaitTask(BookWrites::reorder({ c.bookId, a.bookId, b.bookId })));
    EXPECT_EQ(books->lastOrder(), QStringLiteral("[%1,%2,%3]").arg(c.bookId).arg(a.bookId).arg(b.bookId));
    // The new value is the position in the list sent: c, a, b become 0, 1, 2. The hidden book was
    // not in the list and keeps 9.
    EXPECT_EQ(local(c.bookId)->sort, 0);
    EXPECT_EQ(local(a.bookId)->sort, 1);
    EXPECT_EQ(local(b.bookId)->sort, 2);
    EXPECT_EQ(local(hidden.bookId)->sort, 9);
    // An unchanged name shows that the rest of the row survives the new order.
    EXPECT_EQ(local(a.bookId)->name, QStringLiteral("A"));
}

TEST_F(BookWritesTest, HidingWaitsForTheServerAndLeavesTheCurrentBook)
{
    const Book book = mirrored(QStringLiteral("Home"));
    BookManager::instance().switchBook(book, false);

    peer->failNext("/book/visible", ApiFault::EmptyMessage, 1, 500);
    EXPECT_FALSE(awaitTask(BookWrites::setVisible(book.bookId, false)));
    EXPECT_EQ(local(book.bookId)->visible, 1);
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), book.bookId);

    ASSERT_TRUE(awaitTask(BookWrites::setVisible(book.bookId, false)));
    // The state wanted is sent, so a repeated request cannot flip it back.
    EXPECT_EQ(last("book/visible").formField(QStringLiteral("v")), QStringLiteral("0"));
    EXPECT_EQ(books->book(book.bookId)["visible"], 0);
    EXPECT_EQ(local(book.bookId)->visible, 0);
    // A hidden book cannot stay current, so the manager falls back to the initial book, -1.
    // Showing the book again below does not make it current again.
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), -1);

    ASSERT_TRUE(awaitTask(BookWrites::setVisible(book.bookId, true)));
    EXPECT_EQ(local(book.bookId)->visible, 1);
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), -1);
}

TEST_F(BookWritesTest, ClearingTakesWholeDaysAndGivesTheBalancesBack)
{
    addAccount(1, 1000);
    const Book book = mirrored(QStringLiteral("Home"));
    const Book other = mirrored(QStringLiteral("Other"));
    // The bills sit on the edges of the range: 1 on the first second of 5 March, 2 on the last
    // second of 6 March, 3 one second later and so outside. Bill 4 has a matching date but belongs
    // to another book.
    entered(bill(1, Bill::Spend, 100, at(2024, 3, 5, 0, 0, 0), 1, book.bookId));
    entered(bill(2, Bill::Spend, 50, at(2024, 3, 6, 23, 59, 59), 1, book.bookId));
    entered(bill(3, Bill::Income, 10, at(2024, 3, 7, 0, 0, 0), 1, book.bookId));
    entered(bill(4, Bill::Spend, 7, at(2024, 3, 5), 1, other.bookId));
    Bill gone = bill(5, Bill::Spend, 40, at(2024, 3, 6), 1, book.bookId);
    gone.status = Bill::StatusDeleted; // deleted here already, its balance given back then
    stored(gone);
    // 1000 - 100 - 50 + 10 - 7 = 853. Bill 5 was put in the table with stored, which leaves the
    // balance alone, unlike entered.
    ASSERT_DOUBLE_EQ(balance(1), 853);

    peer->failNext("/data/clearbook", ApiFault::EmptyMessage, 1, 500);
    EXPECT_FALSE(awaitTask(BookWrites::clear(book.bookId, *book.name, at(2024, 3, 5), at(2024, 3, 6))));
    EXPECT_TRUE(row(1));
    EXPECT_DOUBLE_EQ(balance(1), 853);

    // Both bounds are given at nine in the morning and must be widened to whole days. Taken
    // literally, they would miss bill 1 at midnight and bill 2 late in the evening.
    const Result<int> removed
        = awaitTask(BookWrites::clear(book.bookId, *book.name, at(2024, 3, 5, 9), at(2024, 3, 6, 9)));
    ASSERT_TRUE(removed);
    // Bills 1 and 2 and the already deleted bill 5, whose row goes as well.
    EXPECT_EQ(removed.value(), 3);
    EXPECT_EQ(books->lastClear().start, at(2024, 3, 5, 0, 0, 0));
    EXPECT_EQ(books->lastClear().end, at(2024, 3, 6, 23, 59, 59));
    EXPECT_FALSE(row(1));
    EXPECT_FALSE(row(2));
    EXPECT_FALSE(row(5));
    EXPECT_TRUE(row(3));
    EXPECT_TRUE(row(4));
    // 853 + 100 + 50 = 1003. The 40 of bill 5 is not added, since giving it back a second time
    // would leave the account 40 too high.
    EXPECT_DOUBLE_EQ(balance(1), 1003);
    const auto logs = rowsOf(UserLogDao().getTableName());
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(QString::fromStdString(logs[0].dump()).indexOf(QStringLiteral("ClearBook")), -1);
    EXPECT_TRUE(events.contains(QStringLiteral("bill.main_refresh_local")));
}

// An earlier run's log entries hold every id this run can draw now: the
// clear's entry takes a free one and none of them is overwritten.
TEST_F(BookWritesTest, TheClearsLogEntryReplacesNoEarlierEntry)
{
    // The ids start at the test clock's current time, the range from which the new entry would
    // draw its own. The loop takes from up to from + 9999.
    const qint64 from = clock->clock->nowMs();
    awaitTask(DBProvider::db().run<void>([from](SqlConnection &c) {
        c.transaction([&] {
            for (qint64 id = from; id < from + 10000; ++id)
                c.insert(QStringLiteral("user_log"),
                    Json { { "logid", id }, { "time", from - 60000 }, { "message", "earlier" } }, false);
        });
    }));
    const Book book = mirrored(QStringLiteral("Home"));
    entered(bill(1, Bill::Spend, 10, at(2024, 3, 5), -1, book.bookId));
    // Both bounds are the same moment, noon of one day, and still cover that whole day.
    ASSERT_TRUE(awaitTask(BookWrites::clear(book.bookId, *book.name, at(2024, 3, 5), at(2024, 3, 5))));
    const auto earlier = rowsOf(UserLogDao().getTableName(), QStringLiteral("message = 'earlier'"));
    // The full count shows that no earlier row was replaced; the tag in the next check finds the
    // one new entry.
    EXPECT_EQ(earlier.size(), 10000u);
    EXPECT_EQ(rowsOf(UserLogDao().getTableName(), QStringLiteral("tag = 'ClearBook'")).size(), 1u);
}

TEST_F(BookWritesTest, ClearingAMonthLeavesTheLaterRefundOfItsPurchaseAsTheServerKeepsIt)
{
    addAccount(1, 1000);
    const Book book = mirrored(QStringLiteral("Home"));
    Bill purchase = entered(bill(1, Bill::Spend, 100, at(2024, 3, 10), 1, book.bookId));
    const Bill refund = refundOf(purchase, 2, 30, at(2024, 4, 2), 1);
    // 1000 - 100 for the purchase + 30 for the refund = 930.
    ASSERT_DOUBLE_EQ(balance(1), 930);

    ASSERT_TRUE(awaitTask(BookWrites::clear(book.bookId, *book.name, at(2024, 3, 1), at(2024, 3, 31))));
    EXPECT_FALSE(row(1));
    const std::optional<Bill> kept = row(2);
    ASSERT_TRUE(kept);
    ASSERT_TRUE(kept->extra);
    // The link now names a bill that has no row here, so a refund's link does not prove that its
    // purchase is still stored.
    EXPECT_EQ(kept->extra->refundsid, purchase.id) << "the April refund keeps its link";
    EXPECT_DOUBLE_EQ(kept->money, refund.money);
    // The purchase's own 100 comes back; the refund still stands.
    EXPECT_DOUBLE_EQ(balance(1), 1030);
}

TEST_F(BookWritesTest, ANonOwnersClearIsRefusedBeforeItIsSent)
{
    addAccount(1, 1000);
    // This book exists only in the local table and names another owner, so the refusal has to come
    // from the local row. The empty request list below confirms that the server was not asked.
    Book shared(77, QStringLiteral("someone-else"));
    shared.name = QStringLiteral("Shared");
    ASSERT_TRUE(awaitTask(BookDao().insertOrReplace(shared)));
    entered(bill(1, Bill::Spend, 100, at(2024, 3, 10), 1, shared.bookId));
    EXPECT_FALSE(awaitTask(BookWrites::clear(shared.bookId, *shared.name, at(2024, 3, 1), at(2024, 3, 31))));
    EXPECT_TRUE(server.requestsTo("/data/clearbook").isEmpty());
    EXPECT_TRUE(row(1));
    EXPECT_DOUBLE_EQ(balance(1), 900);
}

TEST_F(BookWritesTest, DeletingTheCurrentBookRemovesItsBillsAndLeavesTheInitialBookCurrent)
{
    addAccount(1, 1000);
    const Book book = mirrored(QStringLiteral("Home"));
    const Book other = mirrored(QStringLiteral("Other"));
    entered(bill(1, Bill::Spend, 100, at(2024, 3, 5), 1, book.bookId));
    entered(bill(2, Bill::Spend, 5, at(2024, 3, 5), 1, other.bookId));
    BookManager::instance().switchBook(book, false);

    peer->failNext("/book/delete", ApiFault::EmptyMessage, 1, 500);
    EXPECT_FALSE(awaitTask(BookWrites::deleteBook(book.bookId)));
    // After a refusal the book, its bill and the current book must all still be in place, or the
    // user would lose data that the server still has.
    EXPECT_TRUE(local(book.bookId));
    EXPECT_TRUE(row(1));
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), book.bookId);

    ASSERT_TRUE(awaitTask(BookWrites::deleteBook(book.bookId)));
    EXPECT_TRUE(books->book(book.bookId).is_null());
    EXPECT_FALSE(local(book.bookId));
    EXPECT_FALSE(row(1));
    EXPECT_TRUE(row(2));
    // 1000 - 100 - 5 was 895; the 100 of the deleted book's bill comes back, and the other book's
    // 5 stays spent.
    EXPECT_DOUBLE_EQ(balance(1), 995);
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), -1);
    EXPECT_TRUE(events.contains(QStringLiteral("book.delete")));
}

TEST_F(BookWritesTest, JoiningByCodeStoresTheBookAndAFailedJoinChangesNothing)
{
    const QString owner = peer->addUser(QStringLiteral("bob@example.com"), QStringLiteral("pw"));
    const qint64 shared = books->addBook(owner, QStringLiteral("Shared"));
    const QString code = books->codeOf(shared);

    EXPECT_FALSE(awaitTask(BookWrites::join(QStringLiteral("00000000"))));
    // A code that matches no book must not leave a partly filled row behind.
    EXPECT_TRUE(rowsOf(BookDao::kTable).empty());

    const Result<Book> joined = awaitTask(BookWrites::join(code));
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined.value().bookId, shared);
    // The stored row carries the signed-in user as its member, although the book belongs to
    // another owner.
    EXPECT_EQ(local(shared)->memberId, uid);
    EXPECT_TRUE(books->memberIds(shared).contains(uid));

    // Leaving takes the book away here; an owner's removal of a member does not.
    ASSERT_TRUE(awaitTask(BookWrites::removeMember(shared, uid, true)));
    EXPECT_FALSE(local(shared));
    EXPECT_FALSE(books->memberIds(shared).contains(uid));
}

TEST(BookInviteCodeForm, IsCheckedBeforeItIsSent)
{
    using F = BookWrites::CodeForm;
    // Outer spaces are dropped before the length is judged, so three spaces are empty and "
    // 12345678 " passes. Seven digits are too few, eight and eleven are fine. A space inside,
    // quotes and full-width digits are refused, so a test for any Unicode digit would be too
    // loose.
    const std::pair<const char *, F> cases[] = {
        { "", F::Empty },
        { "   ", F::Empty },
        { "1234567", F::Short },
        { " 12345678 ", F::Ok },
        { "12345678901", F::Ok },
        { "1234 5678", F::NotACode },
        { "12345678'--", F::NotACode },
        { "１２３４５６７８", F::NotACode },
    };
    for (const auto &[code, form] : cases)
        EXPECT_EQ(BookWrites::inviteCodeForm(QString::fromUtf8(code)), form) << code;
}

} // namespace
