/*
 * Tests the book pages one by one: list, order, form, details, deletion, invite code and joining.
 * A test prepares books with mirrored() or on the server alone, opens a page through its route
 * with page(), and then taps, sends keys or awaits the page's own methods. It checks what the
 * server was sent, what the local database holds and which toasts were collected in `shown`.
 * Several tests make a request fail, delay it or stop the server, to pin down what a page keeps or
 * stores in that case.
 */
#include "book/book_manager.h"
#include "core/book/book_list_presenter.h"
#include "core/functions.h"
#include "core/network/api_http_client.h"
#include "core/routes/route_names.h"
#include "database/bill_dao.h"
#include "database/book_dao.h"
#include "generated/l10n/s.h"
#include "peer/book_peer.h"
#include "support/presenter_fixture.h"
#include "ui/base/animations.h"
#include "ui/book/delete/delete_book_page.h"
#include "ui/book/detail/book_detail_page.h"
#include "ui/book/invite/book_invite_pages.h"
#include "ui/book/list/book_list_page.h"
#include "ui/book/sort/book_sort_page.h"
#include "ui/book/submit/book_submit_page.h"
#include "ui/common/search_widget_in_list.h"
#include "ui/common/server_unreachable_notice.h"
#include "ui/common/sort/sort_drag_list.h"
#include "ui/navigator/nav_host.h"
#include "ui/v2/components/input_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/refreshindicator/pull_gesture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

// A phone-sized window over a fresh database, the API stand-in with its
// book operations, and the app's own routes.
class BookPagesTest : public NavHost<PresenterFixture> {
protected:
    // Set in the constructor so that the size is known before SetUp runs.
    BookPagesTest() { hostSize = QSize(480, 800); }
    void SetUp() override
    {
        NavHost<PresenterFixture>::SetUp();
        books = std::make_unique<BookPeer>(*peer);
        // The sink holds this fixture, so TearDown has to take it away before the fixture is gone.
        setToastSink([this](const ToastRequest &r) { shown << r.text; });
        // Runs a search at once and ignores the delay, so typed text takes effect without waiting
        // for a timer.
        SearchWidgetInList::setScheduler([](QObject *, int, std::function<void()> run) { run(); });
        Animations::setInstant(true);
    }
    void TearDown() override
    {
        // Back to the test binary's default: later suites in this process expect it.
        Animations::setInstant(true);
        // The scheduler and the toast sink are set globally and would otherwise stay in force for
        // later tests.
        SearchWidgetInList::setScheduler({});
        setToastSink({});
        NavHost<PresenterFixture>::TearDown();
        books.reset();
    }

    // A book of the signed-in user on the server and here.
    Book mirrored(const QString &name, int visible = 1, int sort = 0)
    {
        // The server gives the id, and the local row is built from the server's own record, so
        // both sides start out equal. Without further arguments the book is visible and has sort
        // 0.
        const qint64 id = books->addBook(uid, name, visible, sort);
        Book b = *Book::fromJson(books->book(id));
        awaitTask(BookDao().insertOrReplace(b));
        return b;
    }
    // Pushes the route over the home and returns its content. The result is null when the route
    // does not come on top or the content is not a T, so callers assert it before use.
    template<typename T> T *page(RouteName route, QVariantMap args = {})
    {
        NamedRoutes::push(route, std::move(args), home);
        if (!waitFor([&] { return topName() == route; }))
            return nullptr;
        return qobject_cast<T *>(nav->top()->content());
    }
    // With DOVANE_SHOT_DIR set, the window as it looks now.
    void shot(const QString &name)
    {
        const QString dir = qEnvironmentVariable("DOVANE_SHOT_DIR");
        // Without the variable nothing is pumped or saved, so the pictures do not change the
        // timing of a normal run.
        if (!dir.isEmpty()) {
            pumpEvents(20);
            host->grab().save(dir + QLatin1Char('/') + name);
        }
    }
    // A book without a name becomes an empty string, so the result keeps one entry per book.
    static QStringList names(const QList<Book> &list)
    {
        QStringList out;
        for (const Book &b : list)
            out << b.name.value_or(QString());
        return out;
    }

    std::unique_ptr<BookPeer> books;
    // Texts of the toasts in the order they came. Tests clear it before a step whose toasts they
    // check alone.
    QStringList shown;
};

TEST_F(BookPagesTest, TheListSearchesSwitchesAndRefusesHiddenBooks)
{
    const Book daily = mirrored(QStringLiteral("Daily"), 1, 0);
    const Book trip = mirrored(QStringLiteral("Trip"), 1, 1);
    const Book old = mirrored(QStringLiteral("Old trip"), 0, 2);
    // Makes "Daily" current, which the later chooseBook(daily) relies on to test a tap on the
    // current book.
    BookManager::instance().switchBook(daily, false);

    auto *list = page<BookListPage>(Routes::kBookList);
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitFor([&] { return list->loaded() && books->calls("book/list") > 0; }));
    // The default book is offered first, before the visible rows.
    ASSERT_TRUE(waitFor([&] { return list->shownBooks().size() == 3; }));
    EXPECT_EQ(names(list->shownBooks()), (QStringList { S::book_default_name(), "Daily", "Trip" }));

    // The search ignores case; clearing it shows all again.
    auto *field = find<QLineEdit>(QStringLiteral("book_search_input"));
    ASSERT_TRUE(field);
    // "TRI" fits both "Trip" and "Old trip", so a single result also shows that the search leaves
    // hidden books out.
    QTest::keyClicks(field, QStringLiteral("TRI"));
    ASSERT_TRUE(waitFor([&] { return list->shownBooks().size() == 1; }));
    EXPECT_EQ(names(list->shownBooks()), QStringList { "Trip" });
    find<SearchWidgetInList>()->clear();
    ASSERT_TRUE(waitFor([&] { return list->shownBooks().size() == 3; }));

    // The current book's tile does nothing; a hidden one says why not.
    awaitTask(list->chooseBook(daily));
    awaitTask(list->chooseBook(old));
    // One toast after two calls: choosing the current book added none.
    EXPECT_EQ(shown, QStringList { S::book_hide_can_not_select() });
    EXPECT_EQ(topName(), Routes::kBookList);

    // Enter on Trip's tile, after the default book's and Daily's, chooses it
    // and closes the list.
    list->grid()->setFocus();
    list->grid()->setCurrentIndex(list->grid()->model()->index(2, 0));
    QTest::keyClick(list->grid(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return nav->depth() == 1; }));
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), trip.bookId);
}

// Pulling the book list or a book's details down asks the server again.
TEST_F(BookPagesTest, PullingTheListOrTheDetailsRefreshesThem)
{
    const Book daily = mirrored(QStringLiteral("Daily"), 1, 0);
    BookManager::instance().switchBook(daily, false);
    // The QPointer turns null if the page is destroyed during a wait, which the condition checks
    // before using it.
    QPointer<BookListPage> list = page<BookListPage>(Routes::kBookList);
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitFor([&] { return list && list->loaded() && books->calls("book/list") > 0; }));
    // Opening the page already asked the server, so the pull is proved by a count above this one
    // and not just above zero.
    const int listed = books->calls("book/list");
    pullDown(list->grid(), 200);
    ASSERT_TRUE(waitFor([&] { return books->calls("book/list") > listed; }));

    // The details open above the list, so their refresh is told by the members request, which is
    // counted separately.
    QPointer<BookDetailPage> details = page<BookDetailPage>(
        Routes::kBookDetail, { { QStringLiteral("book"), QVariant::fromValue(daily) } });
    ASSERT_TRUE(details);
    ASSERT_TRUE(waitFor([&] { return books->calls("book/members") > 0; }));
    const int asked = books->calls("book/members");
    pullDown(details->scrollArea(), 200);
    ASSERT_TRUE(waitFor([&] { return books->calls("book/members") > asked; }));
}

TEST_F(BookPagesTest, TheHiddenListHasNoActionsAndExplainsItselfWhenEmpty)
{
    // The only book is visible, so the list opened with filter 0, the hidden books, has no row and
    // shows its guide.
    mirrored(QStringLiteral("Daily"));
    auto *list = page<BookListPage>(Routes::kBookList, { { QStringLiteral("filter"), 0 } });
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitFor([&] { return list->loaded() && books->calls("book/list") > 0; }));
    EXPECT_EQ(find(QStringLiteral("book_list_add")), nullptr);
    EXPECT_EQ(find(QStringLiteral("book_list_options")), nullptr);
    ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("book_hidden_guide")) != nullptr; }));
    EXPECT_TRUE(find(QStringLiteral("book_hidden_guide"))->isVisible());
}

// The new order goes to the server first and into the local database after its consent. A refused
// save must therefore leave the local sort values, the page and its save button as they were.
TEST_F(BookPagesTest, TheOrderIsSavedOnlyOnceTheServerTookIt)
{
    const Book a = mirrored(QStringLiteral("A"), 1, 0);
    const Book b = mirrored(QStringLiteral("B"), 1, 1);
    const Book c = mirrored(QStringLiteral("C"), 1, 2);
    // The fourth book is hidden, and the page is expected to offer three.
    mirrored(QStringLiteral("Hidden"), 0, 3);
    auto *sort = page<BookSortPage>(Routes::kBookSort);
    ASSERT_TRUE(sort);
    ASSERT_TRUE(waitFor([&] { return sort->books().size() == 3; }));
    EXPECT_FALSE(find(QStringLiteral("book_sort_save"))->isVisible());

    // A drop where the row was changes nothing; Alt+Up moves C to the middle.
    sort->moveRow(1, 1);
    EXPECT_FALSE(sort->isChanged());
    sort->list()->setFocus();
    sort->list()->setCurrentIndex(sort->list()->model()->index(2, 0));
    QTest::keyClick(sort->list(), Qt::Key_Up, Qt::AltModifier);
    // Row 2 moved up by one turns A, B, C into A, C, B.
    EXPECT_EQ(names(sort->books()), (QStringList { "A", "C", "B" }));
    EXPECT_TRUE(find(QStringLiteral("book_sort_save"))->isVisible());
    shot(QStringLiteral("book_sort.png"));

    // The failure is used up by one request, so the second tap on save gets through.
    peer->failNext("/book/reorder", ApiFault::EmptyMessage, 1, 500);
    tap(find(QStringLiteral("book_sort_save")));
    // isSaving() is also false before a save has begun, so the wait asks for the arrived request
    // as well.
    ASSERT_TRUE(waitFor([&] { return !sort->isSaving() && server.requestsTo("/book/reorder").size() == 1; }));
    EXPECT_EQ(topName(), Routes::kBookSort);
    EXPECT_TRUE(find(QStringLiteral("book_sort_save"))->isVisible());
    // C still has its old place 2 locally, though the page already shows it in the middle.
    EXPECT_EQ(awaitTask(BookDao().findById(QVariant(c.bookId)))->sort, 2);

    tap(find(QStringLiteral("book_sort_save")));
    ASSERT_TRUE(waitFor([&] { return nav->depth() == 1; }));
    // The server gets the ids in their new order as one bracketed text: A, C, B.
    EXPECT_EQ(books->lastOrder(), QStringLiteral("[%1,%2,%3]").arg(a.bookId).arg(c.bookId).arg(b.bookId));
    // The local sort values follow the sent positions: C goes from 2 to 1 and B from 1 to 2.
    EXPECT_EQ(awaitTask(BookDao().findById(QVariant(c.bookId)))->sort, 1);
    EXPECT_EQ(awaitTask(BookDao().findById(QVariant(b.bookId)))->sort, 2);
}

TEST_F(BookPagesTest, TheFormRefusesBadNamesAndSendsTheChosenMonthStart)
{
    auto *form = page<BookSubmitPage>(Routes::kBookSubmit);
    ASSERT_TRUE(form);
    // Each row is a name and the toast that refuses it: three spaces, which are empty once
    // trimmed, and 25 letters, one above the limit of 24.
    struct Case {
        QString name;
        const char *toast;
    };
    for (const Case &c : { Case { QStringLiteral("   "), "请输入账本名称" },
             Case { QString(25, QLatin1Char('x')), "名称不能超过24个字符" } }) {
        shown.clear();
        form->nameController()->setText(c.name);
        awaitTask(form->_onSave());
        EXPECT_EQ(shown, QStringList { QString::fromUtf8(c.toast) });
    }
    // Both names were refused by the form itself, before a request was made.
    EXPECT_EQ(books->calls("book/submit"), 0);

    // A name of 24 after trimming goes; a refused save keeps the page.
    form->nameController()->setText(
        QStringLiteral("  ") + QString(24, QLatin1Char('y')) + QStringLiteral(" "));
    // The text just set has 27 characters, 2 + 24 + 1, so it passes only if the limit is applied
    // after trimming.
    peer->failNext("/book/submit", ApiFault::EmptyMessage, 1, 500);
    awaitTask(form->_onSave());
    EXPECT_EQ(server.requestsTo("/book/submit").size(), 1);
    EXPECT_EQ(topName(), Routes::kBookSubmit);
    EXPECT_FALSE(form->busy());
    // A reply with status 500 still proves that a server is there, so this notice is kept for the
    // case where none answers.
    EXPECT_FALSE(form->unreachableNotice()->isVisible()) << "a server answered";

    // No server: the form says so once, naming the address, without a toast.
    ApiHttpClient::shared();
    server.stop();
    shown.clear();
    toasts.clear();
    awaitTask(form->_onSave());
    EXPECT_EQ(topName(), Routes::kBookSubmit);
    EXPECT_TRUE(form->unreachableNotice()->isVisible());
    EXPECT_TRUE(form->unreachableNotice()->text().contains(QStringLiteral("127.0.0.1")))
        << form->unreachableNotice()->text().toStdString();
    EXPECT_TRUE(shown.isEmpty() && toasts.isEmpty()) << toasts.join(u'|').toStdString();
    // The server has to come back at the address the client already uses, as the same form saves
    // again without a new setup.
    ASSERT_TRUE(server.restart());

    // The third save sends the text that is still in the form, which shows that neither failure
    // cleared it.
    awaitTask(form->_onSave());
    ASSERT_TRUE(waitFor([&] { return nav->depth() == 1; }));
    const Json sent = parseJsonOrDiscarded(last("book/submit").formField(QStringLiteral("v")));
    EXPECT_EQ(sent["name"], std::string(24, 'y'));
    EXPECT_TRUE(sent["range"].is_null());
    // The form was opened without a book to edit, so no id is sent and the server gives one.
    EXPECT_FALSE(sent.contains("bookid"));
}

// The server took the edit: it is stored here too, though the form was
// closed before the reply came.
TEST_F(BookPagesTest, AnEditTheServerTookIsStoredThoughItsFormClosedFirst)
{
    const Book old = mirrored(QStringLiteral("Old"));
    auto *form = page<BookSubmitPage>(
        Routes::kBookSubmit, { { QStringLiteral("editBook"), QVariant::fromValue(old) } });
    ASSERT_TRUE(form);
    form->nameController()->setText(QStringLiteral("Renamed"));
    // Holds back the one reply, so that the form can be closed while the save is still under way.
    server.setFault("/book/submit", PeerFault::Delay, 1, 300);
    // The task is kept and not awaited yet; awaiting it here would finish the save before the page
    // closes.
    auto saving = form->_onSave();
    // Turns null when the form is destroyed, so the wait below proves that the page is really
    // gone. The plain `form` pointer must not be used after that.
    QPointer<BookSubmitPage> open = form;
    nav->pop();
    ASSERT_TRUE(waitFor([&] { return !open; }));
    // The rest of the save runs without its page, so that part of _onSave may not rely on the
    // page's members.
    awaitTask(std::move(saving));
    EXPECT_EQ(server.requestsTo("/book/submit").size(), 1);
    ASSERT_TRUE(waitFor([&] {
        const std::optional<Book> here = awaitTask(BookDao().findByUserAndId(old.bookId, uid));
        return here && here->name == QStringLiteral("Renamed");
    }));
}

// The signed-in user is a member of another account's book here, so the owner's actions must be
// missing or refused, while quitting is open to them.
TEST_F(BookPagesTest, TheDetailsShowWhatAMemberMayDo)
{
    const QString owner
        = peer->addUser(QStringLiteral("bob@example.com"), QStringLiteral("pw"), QStringLiteral("Bob"));
    const qint64 id = books->addBook(owner, QStringLiteral("Shared"));
    books->addMember(id, uid, QStringLiteral("Amy"));
    books->addMember(id, QStringLiteral("u3"), QStringLiteral("Cid"));
    Book shared = *Book::fromJson(books->book(id));
    // Ties the local row to the signed-in user as a member, while the server's record was made for
    // the owner.
    shared.memberId = uid;
    awaitTask(BookDao().insertOrReplace(shared));

    auto *details = page<BookDetailPage>(
        Routes::kBookDetail, { { QStringLiteral("book"), QVariant::fromValue(shared) } });
    ASSERT_TRUE(details);
    // Three entries: the owner and the two members added above.
    ASSERT_TRUE(waitFor([&] { return details->members().size() == 3; }));
    shot(QStringLiteral("book_details_member.png"));
    EXPECT_EQ(find(QStringLiteral("book_detail_hide")), nullptr);
    auto *model = details->memberList()->model();
    QStringList actions;
    // The last row of the model is not one of the three members, so the loop stops before it.
    for (int r = 0; r < model->rowCount() - 1; ++r)
        actions << model->index(r, 0).data(Qt::UserRole + 3).toString();
    // The owner first (no button), then the members: only the user's own row can quit.
    const QStringList expected { QString(),
        details->members()[1].id == uid ? S::book_member_quit() : QString(),
        details->members()[2].id == uid ? S::book_member_quit() : QString() };
    // The test does not fix the order of the two members after the owner, so the expected list is
    // built from the ids the page shows.
    EXPECT_EQ(actions, expected);

    // Owner-only rows say so.
    tap(find(QStringLiteral("book_detail_delete")));
    tap(find(QStringLiteral("book_detail_clear")));
    EXPECT_EQ(
        shown, (QStringList { S::error_can_not_delete_other_book(), S::error_only_book_owner_can_clear() }));

    // Quitting the shared current book leaves the initial book current and closes the page.
    BookManager::instance().switchBook(shared, false);
    // The shared book was made current just before, so quitting it has to change the current book
    // too.
    awaitTask(details->_doQuitBook(uid));
    ASSERT_TRUE(waitFor([&] { return nav->depth() == 1; }));
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), -1);
    EXPECT_FALSE(awaitTask(BookDao().findById(QVariant(id))));
}

// Each round gives the check another mix of items left, of the owner, of a member or of both, and
// any one of them must stop the deletion before the code dialog.
TEST_F(BookPagesTest, DeletionWaitsForTheCheckAndShakesWhileItemsAreLeft)
{
    const Book book = mirrored(QStringLiteral("Home"));
    struct Case {
        int owner, member;
        bool warns;
    };
    for (const Case c : { Case { 1, 0, true }, Case { 0, 1, true }, Case { 1, 1, true } }) {
        // Set before the page opens, since the page asks for its check without a tap.
        books->setUnresolved(book.bookId, c.owner, c.member);
        auto *del = page<DeleteBookPage>(
            Routes::kDeleteBook, { { QStringLiteral("book"), QVariant::fromValue(book) } });
        ASSERT_TRUE(del);
        // Both the server's check and the local count of bills must be finished before the click
        // is tried.
        ASSERT_TRUE(waitFor([&] { return del->check().has_value() && !del->counting(); }));
        EXPECT_EQ(del->billCount(), 0);
        EXPECT_EQ(del->warning()->isVisible(), c.warns);
        del->_onDeleteClick();
        EXPECT_EQ(topName(), Routes::kDeleteBook) << "no code is asked";
        // Closes the page, so the next round opens a new one that asks the check again.
        closeRouteOf(del);
        ASSERT_TRUE(waitFor([&] { return nav->depth() == 1; }));
    }
    EXPECT_EQ(books->calls("book/delete"), 0);

    // Without an answer of the check every tap says the request failed.
    books->setUnresolved(book.bookId, 0, 0);
    peer->failNext("/book/deletecheck", ApiFault::EmptyMessage, 1, 500);
    auto *del = page<DeleteBookPage>(
        Routes::kDeleteBook, { { QStringLiteral("book"), QVariant::fromValue(book) } });
    ASSERT_TRUE(del);
    // Four requests: one from each of the three rounds above and the failed one of this page.
    ASSERT_TRUE(
        waitFor([&] { return server.requestsTo("/book/deletecheck").size() == 4 && !del->counting(); }));
    pumpEvents(20);
    // Dropped so that a toast from the failed load is not taken for the one the tap must show.
    shown.clear();
    del->_onDeleteClick();
    EXPECT_TRUE(shown.contains(S::network_error_retry()));
}

// Offline the invite sheet keeps "Load Error!" in the code's place, but
// says why, has nothing to copy, and its retry shows the code.
TEST_F(BookPagesTest, TheInviteCodeOfflineSaysWhyAndRetriesAndCopiesOnlyACode)
{
    const Book book = mirrored(QStringLiteral("Family"));
    // The client takes the server's address while it is up, as the app does
    // at start; the outage keeps that address.
    ApiHttpClient::shared();
    server.stop();
    NamedRoutes::push(
        Routes::kBookInviteCodeSheet, { { QStringLiteral("bookId"), QString::number(book.bookId) } }, home);
    // Filled in by the wait below, which looks for the sheet again each time until its notice is
    // visible.
    BookInviteCodeSheet *sheet = nullptr;
    ASSERT_TRUE(waitFor([&] {
        sheet = find<BookInviteCodeSheet>();
        return sheet && sheet->failureNotice()->isVisible();
    }));
    EXPECT_EQ(sheet->codeLabel()->text(), S::common_load_error());
    EXPECT_TRUE(sheet->failureNotice()->text().contains(QStringLiteral("127.0.0.1")));
    EXPECT_FALSE(sheet->copyButton()->isEnabled()) << "nothing to copy";
    shot(QStringLiteral("invite_offline.png"));

    ASSERT_TRUE(server.restart());
    // The retry button is looked up inside the notice, so one elsewhere on the page cannot be
    // tapped by mistake.
    QWidget *retry = sheet->failureNotice()->findChild<QWidget *>(QStringLiteral("server_load_retry"));
    ASSERT_TRUE(retry);
    tap(retry);
    // The code is set once the reply has come, so the label and the copy button are checked after
    // this wait.
    ASSERT_TRUE(waitFor([&] { return sheet->code().has_value(); }));
    EXPECT_EQ(sheet->codeLabel()->text(), books->codeOf(book.bookId));
    EXPECT_TRUE(sheet->copyButton()->isEnabled());
    EXPECT_FALSE(sheet->failureNotice()->isVisible());
}

TEST_F(BookPagesTest, JoiningLooksTheCodeUpFirst)
{
    const QString owner = peer->addUser(QStringLiteral("bob@example.com"), QStringLiteral("pw"));
    // The book exists on the server alone, so finding it in the local database at the end proves
    // that joining stored it.
    const qint64 id = books->addBook(owner, QStringLiteral("Family"));
    const QString code = books->codeOf(id);
    auto *join = page<JoinBookPage>(Routes::kJoinBook);
    ASSERT_TRUE(join);
    // An empty text, one of seven digits, and one with a space inside that trimming cannot remove.
    for (const char *bad : { "", "1234567", "1234 5678" }) {
        shown.clear();
        join->codeController()->setText(QString::fromLatin1(bad));
        awaitTask(join->_startGetBookInfo());
        EXPECT_EQ(shown.size(), 1) << bad;
    }
    EXPECT_EQ(books->calls("book/infobycode"), 0);

    // This one has the right form but belongs to no book: the lookup finds nothing and the text
    // stays, so the user can correct it.
    join->codeController()->setText(QStringLiteral("99999999"));
    awaitTask(join->_startGetBookInfo());
    EXPECT_FALSE(join->foundBook());
    EXPECT_EQ(join->codeController()->text(), QStringLiteral("99999999"));

    join->codeController()->setText(QStringLiteral("  ") + code + QStringLiteral(" "));
    awaitTask(join->_startGetBookInfo());
    ASSERT_TRUE(join->foundBook());
    // The server gets the bare code, without the blanks typed around it.
    EXPECT_EQ(last("book/infobycode").formField(QStringLiteral("v")), code);
    EXPECT_TRUE(find(QStringLiteral("join_book_preview")));

    // Joining uses the book found by the lookup above, so that step has to come first.
    awaitTask(join->_startJoin());
    ASSERT_TRUE(waitFor([&] { return nav->depth() == 1; }));
    EXPECT_TRUE(awaitTask(BookDao().findById(QVariant(id))));
}

} // namespace
