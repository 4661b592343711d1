/*
 * Checks how the book list presenter combines the rows stored locally, the server's list and the
 * stored refresh times into the reports a view receives. The fixture has the peer answer from a
 * list that the test sets, and a recording view keeps what it was told. A test sets that list,
 * runs a presenter task to its end, then compares reports, rows, refresh times or request counts.
 * Time moves only where a test advances it explicitly or waits on a delayed answer, and each
 * advance adds to the earlier ones.
 */
#include "core/book/book_list_presenter.h"

#include "core/eventbus/event_bus.h"
#include "core/functions.h"
#include "support/presenter_fixture.h"

namespace {

// What one call told the view. An empty optional means that no list was passed, which differs from
// an empty list: a failed server load is recognised by it.
struct Report {
    std::optional<QList<qint64>> ids;
    bool finished = false;
};

class RecordingBookView : public BookListView {
public:
    void onGetList(std::optional<QList<Book>> list, bool finished) override
    {
        Report r;
        r.finished = finished;
        if (list) {
            // The optional is filled before the loop, because append goes through it and because a
            // list without books must still be recorded as a list.
            r.ids = QList<qint64>();
            for (const Book &b : *list)
                r.ids->append(b.bookId);
        }
        reports.push_back(r);
    }
    std::vector<Report> reports;
};

class BookListPresenterTest : public PresenterFixture {
protected:
    void SetUp() override
    {
        PresenterFixture::SetUp();
        // The server answers the books of the asked filter.
        peer->addOperation("book/list", [this](const PeerRequest &r, const QString &) {
            // -1 lets all books through, 1 the visible and 0 the hidden ones. A missing or
            // unreadable field becomes 0 and so asks for the hidden books.
            const int t = r.formField(QStringLiteral("t")).toInt();
            Json list = Json::array();
            for (const Json &b : books.get())
                if (t == -1 || b["visible"].get<int>() == t)
                    list.push_back(b);
            return apiOk(Json { { "list", list } });
        });
    }

    // A server book owned by the signed-in user. The creation time follows the id, so book(3) gets
    // 1600000003 and no two ids share a time.
    Json book(qint64 id, int visible = 1, int sort = 0, const char *name = "日常") const
    {
        return Json { { "bookid", id }, { "userid", toStd(uid) }, { "name", name }, { "cover", "--" },
            { "createtime", 1600000000 + id }, { "sort", sort }, { "visible", visible },
            { "membercount", 1 } };
    }

    // Replaces the whole answer. The operation reads it on each request, so a change takes effect
    // without registering the operation again.
    void serverHas(std::vector<Json> list) { books.set(Json(list)); }

    // Sorted by id, so a comparison tells which rows exist and nothing about their order in the
    // table.
    QList<qint64> localIds()
    {
        QList<qint64> ids;
        for (const Json &r : rowsOf(QStringLiteral("user_book2"), QString(), {}))
            ids << r["bookid"].get<qint64>();
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // Tells only whether a refresh time is stored for the filter. A test that cares about the time
    // itself reads the key directly.
    static bool stamped(int filter)
    {
        return KV::getUserInt(BookListPresenterImpl::refreshKey(filter)).has_value();
    }

    PeerReply books;
    RecordingBookView view;
};

TEST_F(BookListPresenterTest, FirstLoadShowsTheLocalListThenTheServerOrderedList)
{
    // Book 2 has the lowest sort value but is hidden, so it shows that visibility is compared
    // before the sort value: 1 (sort 1), 3 (sort 2), then 2.
    serverHas({ book(3, 1, 2), book(1, 1, 1), book(2, 0, 0) });
    BookListPresenterImpl presenter(&view);
    ASSERT_TRUE(awaitTask(presenter.refresh(BookVisibility::kAll, false)).ok());

    ASSERT_EQ(view.reports.size(), 2u);
    // The default book, never a row, is offered before the rows.
    EXPECT_EQ(view.reports[0].ids, QList<qint64> { -1 });
    EXPECT_FALSE(view.reports[0].finished);
    // Visible first, then by order value.
    EXPECT_EQ(view.reports[1].ids, (QList<qint64> { -1, 1, 3, 2 }));
    EXPECT_TRUE(view.reports[1].finished);
    EXPECT_EQ(localIds(), (QList<qint64> { 1, 2, 3 }));
    // One load of all books records a time under both keys, which is what later lets the whole
    // list count as current.
    EXPECT_TRUE(stamped(1));
    EXPECT_TRUE(stamped(0));

    // The local query gives the same order as the sort.
    const Result<QList<Book>> local = awaitTask(presenter.loadFromDB(BookVisibility::kAll));
    ASSERT_TRUE(local.ok());
    QList<qint64> ids;
    for (const Book &b : local.value())
        ids << b.bookId;
    EXPECT_EQ(ids, (QList<qint64> { 1, 3, 2 }));
}

TEST_F(BookListPresenterTest, TheServerIsAskedAgainOnlyAfterTwelveHours)
{
    serverHas({ book(1) });
    BookListPresenterImpl presenter(&view);
    // This first load sets the refresh time from which the steps below are measured.
    awaitTask(presenter.refresh(BookVisibility::kVisible, false));
    const auto asked = [&] { return server.requestsTo("/book/list").size(); };
    ASSERT_EQ(asked(), 1);

    // The advance counts from the previous step and requests is the running total. The age goes
    // 3600000, then 43200000, then 43200001 ms, and only the last one brings the second request.
    struct Step {
        qint64 advance;
        int requests;
    };
    // Exactly the limit is not yet due; one millisecond more is.
    for (const Step s : { Step { 3600000, 1 }, Step { 43200000 - 3600000, 1 }, Step { 1, 2 } }) {
        advanceMs(s.advance);
        view.reports.clear();
        awaitTask(presenter.refresh(BookVisibility::kVisible, false));
        EXPECT_EQ(asked(), s.requests);
        ASSERT_FALSE(view.reports.empty());
        EXPECT_EQ(view.reports.front().ids, (QList<qint64> { -1, 1 }));
        // The local list is the final report only when the server is not asked. In the last step
        // it is followed by a server answer, so it comes unfinished.
        EXPECT_EQ(view.reports.front().finished, s.requests == 1);
    }
}

TEST_F(BookListPresenterTest, AllBooksAreStaleWhenEitherVisibilityIsStale)
{
    BookListPresenterImpl presenter;
    // The list has a book in it, so the next two checks depend on the refresh times alone.
    const QList<Book> some { Book(1, uid) };
    recordExpire(BookListPresenterImpl::refreshKey(1));
    EXPECT_TRUE(presenter.needRefresh(some, BookVisibility::kAll));
    recordExpire(BookListPresenterImpl::refreshKey(0));
    EXPECT_FALSE(presenter.needRefresh(some, BookVisibility::kAll));
    // Both times are fresh by now, yet an empty or absent list still asks for a refresh.
    EXPECT_TRUE(presenter.needRefresh(QList<Book>(), BookVisibility::kAll));
    EXPECT_TRUE(presenter.needRefresh(std::nullopt, BookVisibility::kVisible));
}

TEST_F(BookListPresenterTest, AFailedServerLoadKeepsTheLocalRowsAndTheRefreshTimes)
{
    serverHas({ book(1), book(2) });
    BookListPresenterImpl presenter(&view);
    awaitTask(presenter.refresh(BookVisibility::kVisible, true));
    const qint64 stamp = *KV::getUserInt(BookListPresenterImpl::refreshKey(1));

    // The server now holds a different list, so id 9 among the rows would show that a failed
    // answer had been stored.
    serverHas({ book(9) });
    for (ApiFault fault : { ApiFault::EmptyMessage, ApiFault::NoData }) {
        // One millisecond past the limit makes an unforced refresh ask again. The second pass is
        // due as well, since the failure left the old time in place.
        advanceMs(43200001);
        view.reports.clear();
        peer->failNext("book/list", fault);
        ASSERT_TRUE(awaitTask(presenter.refresh(BookVisibility::kVisible, false)).ok());
        ASSERT_EQ(view.reports.size(), 2u);
        // The view gets a last report without a list, which ends the load without replacing the
        // rows it already shows. The refresh task itself still succeeds.
        EXPECT_FALSE(view.reports[1].ids.has_value());
        EXPECT_TRUE(view.reports[1].finished);
        EXPECT_EQ(localIds(), (QList<qint64> { 1, 2 }));
        EXPECT_EQ(KV::getUserInt(BookListPresenterImpl::refreshKey(1)), stamp);
    }
    server.setFault("/book/list", PeerFault::Http500, 1);
    // A direct load hands the failure to its caller, unlike refresh, which tells the view.
    EXPECT_FALSE(awaitTask(presenter.loadFromAPI(BookVisibility::kVisible)).ok());
    EXPECT_EQ(localIds(), (QList<qint64> { 1, 2 }));
}

TEST_F(BookListPresenterTest, ALoadOfHiddenBooksRewritesOnlyTheHiddenRows)
{
    serverHas({ book(1, 1), book(2, 0), book(3, 0) });
    BookListPresenterImpl presenter;
    awaitTask(presenter.loadFromAPI(BookVisibility::kAll));
    // The server drops hidden book 2. The answer for hidden books holds only 3, and visible book
    // 1, though absent from it, must keep its row.
    serverHas({ book(1, 1), book(3, 0) });
    awaitTask(presenter.loadFromAPI(BookVisibility::kHidden));
    EXPECT_EQ(localIds(), (QList<qint64> { 1, 3 }));

    // An empty answer for all books empties the table, stamps nothing and
    // leaves a current book that is gone.
    KV::removeUser(BookListPresenterImpl::refreshKey(1));
    // The first load stored both times, so they are removed here; otherwise stamped() could not
    // tell whether the empty load wrote one.
    KV::removeUser(BookListPresenterImpl::refreshKey(0));
    BookManager::instance().switchBook(Book::fromJson(book(1)).value(), false);
    serverHas({});
    const auto r = awaitTask(presenter.loadFromAPI(BookVisibility::kAll));
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.value().isEmpty());
    EXPECT_TRUE(localIds().isEmpty());
    EXPECT_FALSE(stamped(1));
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), -1);
}

TEST_F(BookListPresenterTest, TheCurrentBookFollowsTheServer)
{
    int submits = 0;
    int ranges = 0;
    // The listeners hold the counters by reference, so they are removed at the end of the test.
    // The checks in between are EXPECT ones, which do not leave the test early.
    auto onSubmit = eventBus().addListener(QStringLiteral("book.submit"), [&](const QVariant &v) {
        EXPECT_EQ(v.value<Book>().bookId, 5);
        ++submits;
    });
    auto onRange
        = eventBus().addListener(QStringLiteral("book.rangechanged"), [&](const QVariant &) { ++ranges; });
    Json current = book(5, 1, 0, "旧名");
    current["config"] = R"({"range":"m5"})";
    BookManager::instance().switchBook(Book::fromJson(current).value(), false);

    // Only the name differs from the current book, so a submit event is due and a range event is
    // not.
    Json renamed = book(5, 1, 0, "新名");
    renamed["config"] = R"({"range":"m5"})";
    serverHas({ renamed });
    BookListPresenterImpl presenter;
    awaitTask(presenter.loadFromAPI(BookVisibility::kVisible));
    EXPECT_EQ(BookManager::instance().currentBook().name, QStringLiteral("新名"));
    EXPECT_EQ(submits, 1);
    EXPECT_EQ(ranges, 0);

    // Now only the range differs, so the counts swap roles: submits stays at 1 and ranges goes to
    // 1.
    Json ranged = renamed;
    ranged["config"] = R"({"range":"all"})";
    serverHas({ ranged });
    awaitTask(presenter.loadFromAPI(BookVisibility::kVisible));
    EXPECT_EQ(submits, 1);
    EXPECT_EQ(ranges, 1);
    eventBus().removeListener(QStringLiteral("book.submit"), onSubmit);
    eventBus().removeListener(QStringLiteral("book.rangechanged"), onRange);
}

TEST_F(BookListPresenterTest, OnlyTheLatestOfOverlappingLoadsIsShownAndStored)
{
    serverHas({ book(1), book(2) });
    BookListPresenterImpl presenter(&view);
    // The first answer arrives after the second.
    server.setFault("/book/list", PeerFault::Delay, 1, 400);
    auto slow = presenter.refresh(BookVisibility::kVisible, true);
    // Lets the first request leave and use up the single delay before the second one is sent.
    pumpEvents(100);
    serverHas({ book(3) });
    awaitTask(presenter.refresh(BookVisibility::kVisible, true));
    // The late answer must have been handled before the checks, or they would pass without testing
    // it.
    awaitTask(std::move(slow));

    ASSERT_EQ(view.reports.size(), 1u);
    EXPECT_EQ(view.reports[0].ids, (QList<qint64> { -1, 3 }));
    EXPECT_EQ(localIds(), QList<qint64> { 3 });
}

TEST_F(BookListPresenterTest, AListArrivingAfterTheAccountChangedLeavesTheNewAccountsRows)
{
    serverHas({ book(1), book(2) });
    BookListPresenterImpl presenter(&view);
    server.setFault("/book/list", PeerFault::Delay, 1, 400);
    auto slow = presenter.refresh(BookVisibility::kVisible, true);
    // The account may change only after the request has gone out under the first one; the delay
    // keeps its answer back meanwhile.
    pumpUntil([this] { return !server.requestsTo("/book/list").isEmpty(); }, 5000);
    // Another account signs in on this device while the first one's list is
    // on its way; its own book is already stored.
    const QString other = signIn(QStringLiteral("bo@example.com"));
    Json own = book(7);
    own["userid"] = toStd(other);
    putRow(QStringLiteral("user_book2"), own);
    awaitTask(std::move(slow));

    EXPECT_EQ(localIds(), QList<qint64> { 7 });
    // A time recorded by the late answer would make the new account's list look current and put
    // off its own load.
    EXPECT_FALSE(stamped(BookVisibility::kVisible));
    EXPECT_TRUE(view.reports.empty());
}

TEST_F(BookListPresenterTest, SignedOutReadsOnlyLocalRows)
{
    signOutLocally();
    BookListPresenterImpl presenter(&view);
    awaitTask(presenter.refresh(BookVisibility::kVisible, false));
    awaitTask(presenter.refresh(BookVisibility::kVisible, true));
    EXPECT_TRUE(server.requestsTo("/book/list").isEmpty());
    // The one report comes from the unforced call. A forced call skips the local list, and signed
    // out it has no server answer to show.
    ASSERT_EQ(view.reports.size(), 1u);
    EXPECT_FALSE(view.reports[0].finished);
}

} // namespace
