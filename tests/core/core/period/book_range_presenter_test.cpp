/*
 * Checks that saving a book's range keeps three copies in step: the current book in the book
 * manager, its database row and the server. A fake peer answers the config request, storing what
 * it was sent in saved, or failing with the text held in refuse. A test puts a book in place with
 * holdBook, runs saveRange and then compares heldRange, rowRange and the number of posts. The
 * cases with a failed or delayed reply show that the range is put back on failure, and that
 * neither a closed picker nor a change made meanwhile is lost to the save.
 */
#include "core/period/book_range_presenter.h"

#include "database/book_dao.h"
#include "support/presenter_fixture.h"

namespace {

class BookRangePresenterTest : public PresenterFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs before the handler is registered on the inherited peer.
        PresenterFixture::SetUp();
        // The server keeps what it was sent, so a test sees the stored range.
        peer->addOperation("book/config", [this](const PeerRequest &r, const QString &) {
            // A string in refuse turns the refusal on and is also its message; any other value,
            // such as an empty object, lets the save through.
            if (refuse.get().is_string())
                return apiError(500, QString::fromStdString(refuse.get().get<std::string>()));
            saved.set(Json::parse(r.formField(QStringLiteral("v")).toStdString()));
            return apiOk();
        });
    }

    // The current book, its row written, with that range (none: no configuration).
    void holdBook(std::optional<QString> range)
    {
        // The row is written before the switch, so a later save finds the same book 7 both in the
        // database and in memory.
        Book book(7, uid);
        book.name = QStringLiteral("日常");
        if (range)
            book.config = BookConfig(range);
        awaitTask(BookDao().update(book));
        ASSERT_TRUE(bookManager().switchBook(book, false));
    }

    // Gives no range both for a book without configuration and for one whose configuration has a
    // null range, which the presenter treats as equal.
    std::optional<QString> heldRange() const
    {
        const auto &c = bookManager().currentBook().config;
        return c ? c->range : std::nullopt;
    }

    // Reads the row afresh from the database, so a change that reached only the book in memory
    // shows up as a difference from heldRange.
    std::optional<QString> rowRange()
    {
        const auto book = awaitTask(BookDao().findByUserAndId(qint64(7), uid));
        if (!book || !book->config)
            return std::nullopt;
        return book->config->range;
    }

    int posts() const { return server.requestsTo("/book/config").size(); }

    PeerReply saved;
    PeerReply refuse;
};

TEST_F(BookRangePresenterTest, ANewRangeReachesTheBookItsRowAndTheServer)
{
    holdBook(QStringLiteral("m5"));
    BookRangePresenterImpl presenter;
    const auto r = awaitTask(presenter.saveRange(BookConfig(QStringLiteral("all"))));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value(), BookRangePresenterImpl::Outcome::Saved);
    EXPECT_EQ(heldRange(), QString("all"));
    // The old range "m5" carried a start day of its own; replacing it with "all" brings the start
    // day back to 1.
    EXPECT_EQ(bookManager().currentBook().config->startDay, 1);
    EXPECT_EQ(rowRange(), QString("all"));
    EXPECT_EQ(saved.get(), (Json { { "range", "all" } }));
    const PeerRequest sent = last("book/config");
    EXPECT_EQ(sent.formField(QStringLiteral("uid")), uid);
    EXPECT_EQ(sent.formField(QStringLiteral("did")), "7");

    // Back to calendar months: the server is sent a null range.
    ASSERT_TRUE(awaitTask(presenter.saveRange(BookConfig())).ok());
    // An empty configuration is stored as no range, but the server still gets the key with an
    // explicit null rather than a body without it.
    EXPECT_EQ(heldRange(), std::nullopt);
    EXPECT_EQ(saved.get(), (Json { { "range", nullptr } }));
}

TEST_F(BookRangePresenterTest, TheSameRangeStoresAndPostsNothing)
{
    struct Case {
        std::optional<QString> book;
        std::optional<BookConfig> chosen;
    } cases[] = {
        { std::nullopt, BookConfig() }, // no configuration equals no range
        { std::nullopt, std::nullopt },
        { QStringLiteral("y"), BookConfig(QStringLiteral("y")) },
    };
    for (const Case &c : cases) {
        // Drops the book left by the previous case, so each case starts from the range it names.
        BookManager::resetForTest();
        holdBook(c.book);
        BookRangePresenterImpl presenter;
        const auto r = awaitTask(presenter.saveRange(c.chosen));
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.value(), BookRangePresenterImpl::Outcome::Unchanged);
        EXPECT_EQ(heldRange(), c.book);
    }
    // Counted after the loop, so it covers all three cases together.
    EXPECT_EQ(posts(), 0);
}

TEST_F(BookRangePresenterTest, AFailedServerSavePutsTheRangeBack)
{
    // The two cases fail in different ways: a reply that carries an error, and a request that gets
    // no usable reply. Both must restore the range, but with different failure kinds.
    struct Case {
        const char *name;
        std::function<void()> fail;
        Failure::Kind kind;
    } cases[] = {
        { "server refuses", [this] { refuse.set("账本不存在"); }, Failure::Kind::Server },
        { "no usable reply", [this] { peer->failNext("book/config", ApiFault::Http404); },
            Failure::Kind::Network },
    };
    for (const Case &c : cases) {
        BookManager::resetForTest();
        // Clears the refusal set by an earlier case; otherwise the second case would fail for the
        // first one's reason.
        refuse.set(Json::object());
        holdBook(QStringLiteral("y"));
        c.fail();
        BookRangePresenterImpl presenter;
        const auto r = awaitTask(presenter.saveRange(BookConfig(QStringLiteral("all"))));
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.failure().kind, c.kind) << c.name;
        // The range must return to "y" in memory and in the row alike.
        EXPECT_EQ(heldRange(), QString("y")) << c.name;
        EXPECT_EQ(rowRange(), QString("y")) << c.name;
    }
    // The server's own text reaches the user as a toast.
    EXPECT_TRUE(toasts.contains(QStringLiteral("账本不存在")));
}

TEST_F(BookRangePresenterTest, ASaveOutlivesThePickerAndWritesOnlyTheRange)
{
    struct Case {
        const char *name;
        bool refused;
        QString rangeAfter;
    } cases[] = { { "accepted", false, QStringLiteral("all") }, { "refused", true, QStringLiteral("y") } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BookManager::resetForTest();
        refuse.set(c.refused ? Json("稍后再试") : Json::object());
        holdBook(QStringLiteral("y"));
        // Holding back the reply leaves time to rename the book and destroy the picker while the
        // save is still under way.
        server.setFault("/book/config", PeerFault::Delay, 1, 300);
        // The server's request list grows over both cases, so each compares with its own starting
        // count.
        const int before = posts();
        auto picker = std::make_unique<BookRangePresenterImpl>();
        auto saving = picker->saveRange(BookConfig(QStringLiteral("all")));
        // A sync renames the book meanwhile; the picker closes before the reply.
        awaitTask(BookDao().change(7, [](Book &b) {
            // Changes the row alone. A save or restore that wrote back a whole book read earlier
            // would undo this name.
            b.name = QStringLiteral("Renamed");
            return true;
        }));
        // Destroys the presenter before its task has finished, so the rest of the save must not
        // depend on the presenter being alive.
        picker.reset();
        awaitTask(std::move(saving));
        EXPECT_EQ(posts(), before + 1) << "sent even though the picker closed";
        EXPECT_EQ(rowRange(), c.rangeAfter);
        EXPECT_EQ(heldRange(), c.rangeAfter);
        const auto row = awaitTask(BookDao().findByUserAndId(qint64(7), uid));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->name, QStringLiteral("Renamed")) << "only the range is written";
        server.clearFaults();
    }
}

TEST_F(BookRangePresenterTest, ARangeChangedMeanwhileIsNotOverwrittenByTheRestore)
{
    holdBook(QStringLiteral("y"));
    refuse.set("稍后再试");
    BookRangePresenterImpl presenter;
    auto pending = presenter.saveRange(BookConfig(QStringLiteral("all")));
    // Another screen sets a range before the server answers.
    Book other = bookManager().currentBook();
    // The range is now "q", neither the "all" being saved nor the "y" that a restore would bring
    // back. The failed save must notice that and leave it alone.
    other.config = BookConfig(QStringLiteral("q"));
    bookManager().updateCurrentBook(other);
    ASSERT_FALSE(awaitTask(std::move(pending)).ok());
    EXPECT_EQ(heldRange(), QString("q"));
}

TEST_F(BookRangePresenterTest, NothingIsPostedWithoutASignedInUser)
{
    holdBook(QStringLiteral("y"));
    // Signing out after the book is in place leaves a range that could be changed, so the result
    // shows that the missing user stops the save before memory or server is touched.
    signOutLocally();
    BookRangePresenterImpl presenter;
    const auto r = awaitTask(presenter.saveRange(BookConfig(QStringLiteral("all"))));
    ASSERT_TRUE(r.ok());
    // Being signed out is reported as an outcome of a successful call, not as a failure.
    EXPECT_EQ(r.value(), BookRangePresenterImpl::Outcome::SignedOut);
    EXPECT_EQ(posts(), 0);
    EXPECT_EQ(heldRange(), QString("y"));
}

} // namespace
