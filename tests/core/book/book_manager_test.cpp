/*
 * Checks how BookManager restores, switches, updates, hides and deletes the current book. The
 * fixture signs in user u1, stores one book of their own, one shared with them and one foreign,
 * and records events, payloads and toasts while the manager runs. Tests clear these records after
 * steps that merely prepare, then compare what is left with the expected order. A current id of -1
 * stands for the default book.
 */
#include "book/book_manager.h"

#include "../database/dao_test_support.h"
#include "common/records/record_services.h"
#include "core/eventbus/event_bus.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "core/l10n/app_locale.h"
#include "database/book_dao.h"
#include "generated/l10n/s_base.h"

namespace {

// member is the user the book is shared with; null leaves the book to its owner.
Json bookRow(qint64 id, const char *owner, Json member = nullptr)
{
    return Json { { "bookid", id }, { "userid", owner }, { "name", "b" + std::to_string(id) },
        { "memberid", member }, { "visible", 1 } };
}

class BookManagerTest : public DbTestEnv {
protected:
    void SetUp() override
    {
        DbTestEnv::SetUp();
        S::load(AppLocale::of("zh", QStringLiteral("CN")));
        // KV gets a file in the scratch folder, so stored book ids do not leak between tests.
        KV::resetForTest(dir.filePath(QStringLiteral("kv.json")));
        KV::init();
        BookManager::resetForTest();
        // Signing in comes before init, because a signed-out manager restores nothing.
        signIn();
        setToastSink([this](const ToastRequest &r) { toasts << r.text; });
        for (const char *name : { "book.switch", "book.delete", "book_refresh_local",
                 "bill.main_refresh_local", "asset.refresh_local" }) {
            const QString n = QString::fromLatin1(name);
            listeners.push_back({ n, eventBus().addListener(n, [this, n](const QVariant &v) {
                                     events << n;
                                     // The id is read while the event is being delivered, which
                                     // shows whether the manager had already changed books by
                                     // then.
                                     if (n == QLatin1String("book.switch"))
                                         idsAtSwitch << bookManager().getCurrentBookId();
                                     if (v.isValid())
                                         payloads << v;
                                 }) });
        }
        putRows(BookDao::kTable, { bookRow(5, "u1"), bookRow(6, "u9", "u1"), bookRow(7, "u9") });
        // Nothing is stored under the current-book key yet, so a test starts at -1.
        awaitTask(bookManager().init());
    }
    void TearDown() override
    {
        // The listeners and the toast sink hold this fixture's address and must be gone before it
        // is destroyed.
        for (auto &[name, l] : listeners)
            eventBus().removeListener(name, l);
        setToastSink(nullptr);
        BookManager::resetForTest();
        RecordServices::reset();
        AccountManager::resetForTest();
        KV::resetForTest();
        DbTestEnv::TearDown();
    }
    static void signIn()
    {
        AccountManager::resetForTest();
        AccountManager::instance().onPreLogin(Json { { "id", "u1" } }, QStringLiteral("tok"));
    }
    // Dereferences the result unchecked, so the id must be in the table.
    static Book book(qint64 id) { return *awaitTask(BookDao().findById(id)); }
    void clearSeen()
    {
        events.clear();
        payloads.clear();
        toasts.clear();
        idsAtSwitch.clear();
    }

    std::vector<std::pair<QString, EventListener>> listeners;
    QStringList events;
    QVariantList payloads;
    QStringList toasts;
    QList<qint64> idsAtSwitch;
};

TEST_F(BookManagerTest, SwitchSavesAnnouncesAndToasts)
{
    EXPECT_EQ(bookManager().getCurrentBookId(), -1);
    EXPECT_TRUE(bookManager().switchBook(book(5)));
    EXPECT_EQ(bookManager().getCurrentBookId(), 5);
    EXPECT_EQ(events, QStringList { "book.switch" });
    EXPECT_EQ(idsAtSwitch, QList<qint64> { 5 }); // listeners see the new book
    EXPECT_EQ(toasts, QStringList { BookManager::kSwitchedToast });
    EXPECT_EQ(KV::getUserInt(BookManager::kCurrentBookKey), 5);

    clearSeen();
    // Choosing the book that is already current reports false and stays silent.
    EXPECT_FALSE(bookManager().switchBook(book(5)));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(toasts.isEmpty());
    // The false turns off the toast; the switch itself still succeeds.
    EXPECT_TRUE(bookManager().switchBook(book(6), false));
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(BookManagerTest, InitRestoresOnlyABookTheUserMayUse)
{
    struct Case {
        qint64 stored;
        qint64 restored;
    };
    // Book 5 is owned by u1 and 6 is shared with u1; 7 belongs to u9 alone and 99 has no row, so
    // both of these end at -1.
    for (const Case c : { Case { 5, 5 }, Case { 6, 6 }, Case { 7, -1 }, Case { 99, -1 } }) {
        KV::saveUserInt(BookManager::kCurrentBookKey, c.stored);
        awaitTask(bookManager().init());
        EXPECT_EQ(bookManager().getCurrentBookId(), c.restored) << c.stored;
    }
    // The owner changed hands: the stored book no longer names the user.
    KV::saveUserInt(BookManager::kCurrentBookKey, 5);
    putRows(BookDao::kTable, { bookRow(5, "u8") });
    awaitTask(bookManager().init());
    EXPECT_EQ(bookManager().getCurrentBookId(), -1);
}

TEST_F(BookManagerTest, SignedOutNothingSwitches)
{
    // A usable book is stored, so the -1 below comes from being signed out.
    KV::saveUserInt(BookManager::kCurrentBookKey, 5);
    AccountManager::resetForTest();
    awaitTask(bookManager().init());
    EXPECT_EQ(bookManager().getCurrentBookId(), -1);
    EXPECT_FALSE(bookManager().switchBook(book(5)));
    EXPECT_FALSE(awaitTask(bookManager().deleteBook(5)));
    EXPECT_FALSE(awaitTask(bookManager().hideBook(5)));
    EXPECT_FALSE(bookManager().updateCurrentBook(Book::newDefaultBook()));
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(BookManagerTest, DeletingTheCurrentBookFallsBackToTheDefault)
{
    // There is one bill per book: deleting book 5 must take bill 1 with it and leave bill 2.
    putRows(QStringLiteral("user_bill"),
        { Json { { "id", 1 }, { "money", 1.0 }, { "bookid", 5 } },
            Json { { "id", 2 }, { "money", 1.0 }, { "bookid", 6 } } });
    qint64 forgotten = 0;
    // The hook notes the id it is given, to show that a delete reports the book to it.
    BookManager::setHooks({ .forgetSyncState = [&](qint64 id) { forgotten = id; } });
    bookManager().switchBook(book(5), false);
    clearSeen();

    EXPECT_TRUE(awaitTask(bookManager().deleteBook(5)));
    EXPECT_EQ(bookManager().getCurrentBookId(), -1);
    // The switch is announced before the delete, so by then the current book is no longer the
    // deleted one.
    EXPECT_EQ(events,
        (QStringList { "book.switch", "book.delete", "book_refresh_local", "bill.main_refresh_local",
            "asset.refresh_local" }));
    EXPECT_TRUE(toasts.isEmpty());
    // One of the five events carries a value: a list holding the deleted id.
    ASSERT_EQ(payloads.size(), 1);
    EXPECT_EQ(payloads[0].toList(), QVariantList { QVariant::fromValue<qint64>(5) });
    EXPECT_EQ(forgotten, 5);
    const auto bills = onDb<std::vector<Json>>(
        [](SqlConnection &c) { return c.rawQuery(QStringLiteral("SELECT id FROM user_bill")); });
    ASSERT_EQ(bills.size(), 1u);
    EXPECT_EQ(bills[0]["id"], 2);

    clearSeen();
    bookManager().switchBook(book(6), false);
    clearSeen();
    EXPECT_TRUE(awaitTask(bookManager().deleteBook(7))); // not current: no switch
    EXPECT_EQ(events.first(), QStringLiteral("book.delete"));
    EXPECT_EQ(bookManager().getCurrentBookId(), 6);
}

TEST_F(BookManagerTest, HidingAndUpdating)
{
    bookManager().switchBook(book(5), false);
    clearSeen();
    // Hiding a book other than the current one leaves the choice alone and announces nothing.
    EXPECT_TRUE(awaitTask(bookManager().hideBook(6)));
    EXPECT_EQ(bookManager().getCurrentBookId(), 5);
    EXPECT_TRUE(events.isEmpty());

    Book renamed = book(5);
    renamed.name = QStringLiteral("renamed");
    EXPECT_TRUE(bookManager().updateCurrentBook(renamed));
    EXPECT_EQ(bookManager().currentBook().name, QStringLiteral("renamed"));
    // An update must be for the current book: 6 is refused while 5 is current, and neither call
    // sends an event.
    EXPECT_FALSE(bookManager().updateCurrentBook(book(6)));
    EXPECT_TRUE(events.isEmpty());

    // Hiding the current book drops back to -1 and, unlike the delete, sends just the switch.
    EXPECT_TRUE(awaitTask(bookManager().hideBook(5)));
    EXPECT_EQ(bookManager().getCurrentBookId(), -1);
    EXPECT_EQ(events, QStringList { "book.switch" });
}

} // namespace
