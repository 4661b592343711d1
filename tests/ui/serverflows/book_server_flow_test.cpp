// A book through the book pages against dovane-server: created from the
// list's add sheet, chosen, given a bill, renamed, cleared and deleted, each
// step as the server then holds it.
#include "core/routes/route_names.h"
#include "generated/l10n/s.h"
#include "real_server_app_fixture.h"
#include "ui/book/clear/clear_book_page.h"
#include "ui/book/delete/delete_book_page.h"
#include "ui/book/detail/book_detail_page.h"
#include "ui/book/list/book_list_page.h"
#include "ui/book/sort/book_sort_page.h"
#include "ui/book/type/book_cover_type_sheets.h"
#include "ui/common/sort/sort_drag_list.h"
#include "ui/home/mobile/home_bill_sub_page_v2.h"
#include "ui/navigator/named_routes.h"
#include "ui/widget/sheet/listsheet/list_sheet_view.h"
#include "ui/widget/simple_option_list_sheet.h"
#include "utils/date_utils.h"

namespace {

// Works the book pages as a user would, by taps, keys and clicks, and after each step asks the
// server what it now holds. Most tests start with signUpAndStart and openBookList, find a tile
// with rowNamed and go on from its details page. The second client `elsewhere` is signed in as the
// same user: it prepares books behind the app's back and reads the server's list, so what is
// checked does not come from the app itself. The default book has the id -1 throughout, while
// created books have positive ids.
class BookServerFlowTest : public RealServerAppFixture {
protected:
    // Goes through the stages one by one and gives nullptr at the first that fails, so the caller
    // asserts on the result. The home must be the only page on the stack when this is called, or
    // become so within the wait.
    BookListPage *openBookList()
    {
        if (!waitFor([&] {
                QWidget *entry = find(QStringLiteral("home_book_entry_button"));
                return nav()->depth() == 1 && entry && entry->isVisible();
            }))
            return nullptr;
        tap(find(QStringLiteral("home_book_entry_button")));
        if (!onTopRoute(QStringLiteral("BookListPage")))
            return nullptr;
        auto *list = qobject_cast<BookListPage *>(nav()->top()->content());
        // Waiting for the load matters because callers read rows from the grid straight away.
        if (!list || !waitFor([&] { return list->loaded(); }))
            return nullptr;
        return list;
    }
    // Gives the first row with exactly this name, or -1. A reload can move rows, so callers look
    // the row up again instead of keeping the number; a book without a name matches no text.
    int rowNamed(BookListPage *list, const QString &name)
    {
        for (int r = 0; r < list->grid()->model()->rowCount(); ++r)
            if (list->grid()->bookAt(list->grid()->model()->index(r, 0)).name == name)
                return r;
        return -1;
    }
    // A listed book's name; empty for none (the default book she never named).
    static QString nameOf(const Json &book)
    {
        // The type is checked before reading because the name can be null in the reply, and
        // value() with a text default throws on a null field.
        const auto it = book.find("name");
        return it != book.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                   : QString();
    }
    // The default book as the server lists it for her.
    Json serverDefaultBook()
    {
        // The server lists the default book under the id -1, the same id the app uses for it.
        // Without such an entry the result is a null Json.
        Json data;
        EXPECT_EQ(real.ask(elsewhere, QStringLiteral("book/list"), {}, &data), 200);
        for (const Json &b : data.value("list", Json::array()))
            if (b.value("bookid", qint64(0)) == -1)
                return b;
        return Json();
    }
    // Finds by id, so it still works after a rename. Note the two meanings of -1: as the argument
    // it is the default book, as the result it means no such row.
    int rowOfBook(BookListPage *list, qint64 bookId)
    {
        for (int r = 0; r < list->grid()->model()->rowCount(); ++r)
            if (list->grid()->bookAt(list->grid()->model()->index(r, 0)).bookId == bookId)
                return r;
        return -1;
    }
    // The book's name in the server's book list; empty when it lists no such book.
    QString serverBookName(qint64 bookId)
    {
        // Each call is a new request, so the answer is the server's state at that moment. A listed
        // book without a name also gives an empty text; callers that take empty for "gone" must
        // have named the book before.
        Json data;
        EXPECT_EQ(real.ask(elsewhere, QStringLiteral("book/list"), {}, &data), 200);
        for (const Json &b : data.value("list", Json::array()))
            if (b.value("bookid", qint64(0)) == bookId)
                return nameOf(b);
        return QString();
    }
    // The book's "visible" in the server's book list; -1 when it lists no such book.
    int serverVisible(qint64 bookId)
    {
        // The tests expect 1 for a shown book and 0 for a hidden one. A hidden book is therefore
        // still in the server's list, and -1 is kept apart for one that is not, or that has no
        // such field.
        Json data;
        EXPECT_EQ(real.ask(elsewhere, QStringLiteral("book/list"), {}, &data), 200);
        for (const Json &b : data.value("list", Json::array()))
            if (b.value("bookid", qint64(0)) == bookId)
                return b.value("visible", -1);
        return -1;
    }
    // The named book's details, opened from its tile with the menu key.
    void openDetails(BookListPage *list, const QString &name)
    {
        // The list may still be refreshing, so the row is awaited first and then looked up once
        // more for the current index.
        ASSERT_TRUE(waitFor([&] { return rowNamed(list, name) >= 0; })) << name.toStdString();
        // The menu key acts on the grid's current tile, so focus and current index are set before
        // it is sent.
        list->grid()->setFocus();
        list->grid()->setCurrentIndex(list->grid()->model()->index(rowNamed(list, name), 0));
        QTest::keyClick(list->grid(), Qt::Key_Menu);
        ASSERT_TRUE(onTopRoute(QStringLiteral("BookDetailPage")));
    }
    // Filters all of her bills by book; a bill without a "bookid" counts as 0 and so belongs to
    // none of the created books.
    size_t serverBillsOf(qint64 bookId)
    {
        size_t n = 0;
        for (const Json &b : real.bills(userId))
            n += b.value("bookid", qint64(0)) == bookId ? 1 : 0;
        return n;
    }
    void typeName(const QString &text)
    {
        // Takes the first line edit found in the top page, so that page must be the one with the
        // name field.
        auto *name = nav()->top()->content()->findChild<QLineEdit *>();
        ASSERT_TRUE(name);
        name->setFocus();
        // Without the selection a rename would add to the old name: typing "Trip 2" over "Trip"
        // could end as "TripTrip 2".
        name->selectAll();
        QTest::keyClicks(name, text);
    }
    // The names of the user's books in the server's order for them.
    QStringList serverOrder(const RealServer::User &who)
    {
        // The user is a parameter because the order belongs to each user: the same shared book can
        // stand elsewhere in another member's list.
        Json data;
        EXPECT_EQ(real.ask(who, QStringLiteral("book/list"), {}, &data), 200);
        QStringList out;
        for (const Json &b : data.value("list", Json::array()))
            out << nameOf(b);
        return out;
    }
    // A missing name becomes an empty text, just as nameOf does it, so this list can be compared
    // with the server's.
    static QStringList names(const QList<Book> &books)
    {
        QStringList out;
        for (const Book &b : books)
            out << b.name.value_or(QString());
        return out;
    }
    // Looked up on each call, and null while the window has no such page, so the first use waits
    // for it.
    HomeBillSubPageV2 *billTab() const { return window->findChild<HomeBillSubPageV2 *>(); }
};

TEST_F(BookServerFlowTest, ABookIsCreatedChosenFilledRenamedClearedAndDeletedOnTheServer)
{
    ASSERT_NO_FATAL_FAILURE(signUpAndStart(QStringLiteral("amy@example.com"), QSize(420, 760)));
    // The home has to be ready before the test leaves it, because its model is read again later
    // on.
    ASSERT_TRUE(waitFor([&] { return billTab() && billTab()->loaded(); }));

    BookListPage *list = openBookList();
    ASSERT_TRUE(list);
    tap(find(QStringLiteral("book_list_add")));
    ASSERT_TRUE(waitFor([&] { return window->findChild<SimpleOptionListSheet *>() != nullptr; }));
    ListSheetView *options = window->findChild<SimpleOptionListSheet *>()->listView();
    options->setFocus();
    // Row 0 of the add sheet leads to the page for a new book; the joining test takes row 2 of the
    // same sheet.
    options->setCurrentIndex(options->listModel()->index(0));
    QTest::keyClick(options, Qt::Key_Return);
    ASSERT_TRUE(onTopRoute(QStringLiteral("BookSubmitPage")));
    ASSERT_NO_FATAL_FAILURE(typeName(QStringLiteral("Trip")));
    tap(find(QStringLiteral("book_submit_save")));
    // The page closing and the new tile appearing are two events, and the tile is needed next for
    // its id, so both are awaited.
    ASSERT_TRUE(waitFor([&] {
        return topName() == QStringLiteral("BookListPage") && rowNamed(list, "Trip") >= 0;
    })) << topName().toStdString()
        << toasts.join('|').toStdString();
    // The id is kept for the rest of the test, as the name changes on the way and could not
    // identify the book.
    const qint64 trip = list->grid()->bookAt(list->grid()->model()->index(rowNamed(list, "Trip"), 0)).bookId;
    ASSERT_GT(trip, 0);
    EXPECT_EQ(serverBookName(trip), QStringLiteral("Trip"));

    // Chosen, and a bill in it, which reaches the server.
    const QModelIndex tile = list->grid()->model()->index(rowNamed(list, "Trip"), 0);
    // visualRect is in the viewport's coordinates, so the click goes to the viewport and not to
    // the grid around it.
    QTest::mouseClick(list->grid()->viewport(), Qt::LeftButton, {}, list->grid()->visualRect(tile).center());
    ASSERT_TRUE(waitFor([&] { return nav()->depth() == 1; })) << topName().toStdString();
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), trip);
    tap(find(QStringLiteral("home_tab_add_bill")));
    ASSERT_NO_FATAL_FAILURE(saveEntry(amount12_5()));
    // An exact list: the new book shows this one bill of 12.5 and nothing carried over from the
    // default book.
    ASSERT_TRUE(waitFor([&] { return billMoney(billTab()->model()) == QList<double> { 12.5 }; }));
    // Nothing here starts a sync; the app pushes the bill on its own, hence the long wait.
    ASSERT_TRUE(waitFor([&] { return serverBillsOf(trip) == 1; }, 20000)) << "the bill was pushed";

    // Renamed from its details.
    list = openBookList();
    // Choosing the tile left the earlier list page, so the pointer is taken anew from the page
    // just opened.
    ASSERT_TRUE(list);
    ASSERT_NO_FATAL_FAILURE(openDetails(list, QStringLiteral("Trip")));
    tapOnceShown(QStringLiteral("book_detail_edit"));
    ASSERT_TRUE(onTopRoute(QStringLiteral("BookSubmitPage")));
    ASSERT_NO_FATAL_FAILURE(typeName(QStringLiteral("Trip 2")));
    tap(find(QStringLiteral("book_submit_save")));
    ASSERT_TRUE(onTopRoute(QStringLiteral("BookDetailPage"))) << toasts.join('|').toStdString();
    // Asked by id, so this shows the same book under a new name and not a second book.
    EXPECT_EQ(serverBookName(trip), QStringLiteral("Trip 2"));

    // Today cleared: the bill goes on the server and here.
    tapOnceShown(QStringLiteral("book_detail_clear"));
    ASSERT_TRUE(onTopRoute(QStringLiteral("ClearBookPage")));
    auto *clear = qobject_cast<ClearBookPage *>(nav()->top()->content());
    // The page opens with a book already chosen. It must be this one, since the bills of the
    // chosen book are what will be removed.
    ASSERT_TRUE(clear && clear->chosenBook());
    EXPECT_EQ(clear->chosenBook()->bookId, trip);
    // Start and end are the same day, so the range has to include the whole of today to catch the
    // bill typed a moment ago.
    clear->setStart(QDate::currentDate());
    clear->setEnd(QDate::currentDate());
    tap(find(QStringLiteral("clear_book_start_button")));
    ASSERT_NO_FATAL_FAILURE(typeConfirmCode());
    ASSERT_TRUE(onTopRoute(QStringLiteral("BookDetailPage"))) << toasts.join('|').toStdString();
    // The server is done when the page closes, so it is read once; the home's list is polled
    // because it reloads after that.
    EXPECT_EQ(serverBillsOf(trip), 0u);
    ASSERT_TRUE(waitFor([&] { return billMoney(billTab()->model()).isEmpty(); }));

    // Deleted: the default book is current again and the server lists it no more.
    tapOnceShown(QStringLiteral("book_detail_delete"));
    ASSERT_TRUE(onTopRoute(QStringLiteral("DeleteBookPage")));
    auto *del = qobject_cast<DeleteBookPage *>(nav()->top()->content());
    ASSERT_TRUE(del);
    // The page first fetches a check of the book. Until check() holds a value there is nothing to
    // confirm, so the tap waits for it.
    ASSERT_TRUE(waitFor([&] { return del->check().has_value(); })) << toasts.join('|').toStdString();
    tap(find(QStringLiteral("delete_book_confirm")));
    ASSERT_NO_FATAL_FAILURE(typeConfirmCode());
    ASSERT_TRUE(onTopRoute(QStringLiteral("BookListPage"))) << toasts.join('|').toStdString();
    // The deleted book was the current one, so the app must have fallen back to the default book,
    // id -1.
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), -1);
    // The book had the name "Trip 2" a moment ago, so an empty answer means that it is no longer
    // listed.
    EXPECT_TRUE(serverBookName(trip).isEmpty());
    EXPECT_TRUE(waitFor([&] { return rowNamed(list, "Trip 2") < 0; }));
}

// Another user's book joined by its code, her own order of her books, and
// leaving the shared book again, each as the server then holds it.
TEST_F(BookServerFlowTest, SheJoinsABookOrdersHerBooksAndLeavesTheSharedOneAgain)
{
    const RealServer::User bob
        = real.registerUser(QStringLiteral("bob@example.com"), QStringLiteral("bob pass"));
    ASSERT_FALSE(bob.id.isEmpty());
    // Made by Bob, so he stays in the book after she leaves and can be asked for its members at
    // the end.
    const qint64 shared = real.createBook(bob, QStringLiteral("Shared"));
    ASSERT_GT(shared, 0);
    Json invite;
    ASSERT_EQ(
        real.ask(bob, QStringLiteral("book/invitecode"), { { "bookid", QString::number(shared) } }, &invite),
        200);
    const QString code = QString::fromStdString(invite.value("v", std::string()));
    // Guards the typing below: a reply without a code would give an empty text, and the join page
    // would fail with a less telling message.
    ASSERT_EQ(code.size(), 8);
    ASSERT_NO_FATAL_FAILURE(signUpAndStart(QStringLiteral("amy@example.com"), QSize(420, 760)));
    // These two, with the shared one, give her three named books, enough for a move to show in the
    // order.
    ASSERT_GT(real.createBook(elsewhere, QStringLiteral("A")), 0);
    ASSERT_GT(real.createBook(elsewhere, QStringLiteral("B")), 0);

    // Joined from the list's add sheet.
    QPointer<BookListPage> list = openBookList();
    ASSERT_TRUE(list);
    tap(find(QStringLiteral("book_list_add")));
    ASSERT_TRUE(waitFor([&] { return window->findChild<SimpleOptionListSheet *>() != nullptr; }));
    ListSheetView *options = window->findChild<SimpleOptionListSheet *>()->listView();
    options->setFocus();
    // Row 2 of the add sheet leads to the join page.
    options->setCurrentIndex(options->listModel()->index(2));
    QTest::keyClick(options, Qt::Key_Return);
    ASSERT_TRUE(onTopRoute(QStringLiteral("JoinBookPage")));
    auto *codeField = qobject_cast<QLineEdit *>(onTop(QStringLiteral("join_book_code")));
    ASSERT_TRUE(codeField);
    codeField->setFocus();
    QTest::keyClicks(codeField, code);
    // Joining takes two steps: the lookup finds the book for the code, and only then is there
    // something to confirm.
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("join_book_lookup")));
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("join_book_confirm")));
    ASSERT_TRUE(onTopRoute(QStringLiteral("BookListPage"))) << toasts.join('|').toStdString();
    ASSERT_TRUE(serverOrder(elsewhere).contains(QStringLiteral("Shared")));

    // Her order: the last book moved up one, kept by the server for her alone.
    NamedRoutes::push(Routes::kBookSort);
    ASSERT_TRUE(onTopRoute(QStringLiteral("BookSortPage")));
    auto *sort = qobject_cast<BookSortPage *>(nav()->top()->content());
    ASSERT_TRUE(sort);
    // The page fills after it opens. Waiting for the joined book means that `last` below is
    // counted on a list that includes it.
    ASSERT_TRUE(waitFor([&] { return names(sort->books()).contains(QStringLiteral("Shared")); }));
    const int last = int(sort->books().size()) - 1;
    ASSERT_GE(last, 2);
    sort->list()->setFocus();
    sort->list()->setCurrentIndex(sort->list()->model()->index(last, 0));
    // Alt and Up move the current row up one place: A, B, Shared would become A, Shared, B.
    QTest::keyClick(sort->list(), Qt::Key_Up, Qt::AltModifier);
    // Read after the move and before saving, since the page and its list are gone once it is
    // saved.
    const QStringList wanted = names(sort->books());
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("book_sort_save")));
    ASSERT_TRUE(waitFor([&] { return topName() != QStringLiteral("BookSortPage"); }, 15000))
        << toasts.join('|').toStdString();
    // The server's list in her new order (the page may show the default book, which has no place in it).
    QStringList stored;
    // Both lists are cut down to the names they share, each keeping its own order. If the page
    // shows the default book, A, Shared, B and the server gives A, Shared, B under other entries,
    // both come out as A, Shared, B and only the order is compared.
    for (const QString &n : serverOrder(elsewhere))
        if (wanted.contains(n))
            stored << n;
    QStringList shown;
    for (const QString &n : wanted)
        if (stored.contains(n))
            shown << n;
    EXPECT_EQ(stored, shown);
    // Two empty lists would be equal as well, so this makes sure that at least three names were
    // really compared.
    EXPECT_GE(shown.size(), 3);
    // His own order: his default book, never named, then the shared one.
    EXPECT_EQ(serverOrder(bob), (QStringList { QString(), QStringLiteral("Shared") }));

    // Leaving from the shared book's details: her own row's action, confirmed.
    ASSERT_TRUE(list);
    ASSERT_NO_FATAL_FAILURE(openDetails(list, QStringLiteral("Shared")));
    // The list is looked up on the details page that openDetails has just brought to the top.
    auto *members = find<QListView>(QStringLiteral("book_member_list"));
    ASSERT_TRUE(members);
    int own = -1;
    ASSERT_TRUE(waitFor([&] {
        // The members arrive after the page opens, so the rows are scanned again on each poll. The
        // row whose text under this role is not empty is the one with an action for her.
        for (int r = 0; r < members->model()->rowCount(); ++r)
            if (!members->model()->index(r, 0).data(Qt::UserRole + 3).toString().isEmpty())
                own = r;
        return own >= 0;
    }));
    members->setFocus();
    members->setCurrentIndex(members->model()->index(own, 0));
    // Return on her own row asks before leaving; the members of the book are unchanged until the
    // confirm button is tapped.
    QTest::keyClick(members, Qt::Key_Return);
    ASSERT_TRUE(onTopRoute(QStringLiteral("book_quit_confirm")));
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("confirm_delete_button")));
    // The server's list is polled, as it stops naming the book only when the request has gone
    // through.
    ASSERT_TRUE(waitFor([&] { return !serverOrder(elsewhere).contains(QStringLiteral("Shared")); }, 15000))
        << toasts.join('|').toStdString();
    Json bobsMembers;
    // Bob is asked because the book is his and he is still in it, whereas she has left.
    ASSERT_EQ(real.ask(bob, QStringLiteral("book/members"), { { "bookid", QString::number(shared) } },
                  &bobsMembers),
        200);
    // Searches the whole reply as text for her id, so the check does not depend on which field
    // would carry it.
    EXPECT_EQ(bobsMembers.dump().find(userId.toStdString()), std::string::npos) << bobsMembers.dump();
}

// A book hidden from its details, reached from the book list: the server
// keeps it hidden, the list leaves it out and the hidden books' list shows it;
// shown again from there, it is back in both.
TEST_F(BookServerFlowTest, ABookHiddenFromItsDetailsStaysHiddenOnTheServerAndTheListsFollow)
{
    ASSERT_NO_FATAL_FAILURE(signUpAndStart(QStringLiteral("hal@example.com"), QSize(420, 760)));
    // Made by her other client before the list is opened, so the list has to load it from the
    // server.
    const qint64 trip = real.createBook(elsewhere, QStringLiteral("Trip"));
    ASSERT_GT(trip, 0);
    QPointer<BookListPage> list = openBookList();
    ASSERT_TRUE(list);
    ASSERT_NO_FATAL_FAILURE(openDetails(list, QStringLiteral("Trip")));
    // The starting value, so that the 0 awaited next is known to come from the tap.
    EXPECT_EQ(serverVisible(trip), 1);

    tapOnceShown(QStringLiteral("book_detail_hide"));
    ASSERT_TRUE(waitFor([&] { return serverVisible(trip) == 0; }, 15000)) << toasts.join('|').toStdString();
    nav()->pop();
    ASSERT_TRUE(onTopRoute(QStringLiteral("BookListPage")));
    // The list page stayed on the stack under the details, so the same page has to drop the tile
    // by itself.
    ASSERT_TRUE(list);
    EXPECT_TRUE(waitFor([&] { return rowNamed(list, QStringLiteral("Trip")) < 0; }));

    // The hidden books, from the list's options.
    tap(find(QStringLiteral("book_list_options")));
    ASSERT_TRUE(waitFor([&] { return window->findChild<SimpleOptionListSheet *>() != nullptr; }));
    ListSheetView *options = window->findChild<SimpleOptionListSheet *>()->listView();
    options->setFocus();
    // Row 1 of the options opens the hidden books.
    options->setCurrentIndex(options->listModel()->index(1));
    QTest::keyClick(options, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] {
        // The hidden books are shown by another BookListPage, so the type alone cannot tell the
        // two apart; the new page must also differ from the one already held.
        return nav()->top() && nav()->top()->content() != list.data()
            && qobject_cast<BookListPage *>(nav()->top()->content());
    })) << topName().toStdString();
    QPointer<BookListPage> hidden = qobject_cast<BookListPage *>(nav()->top()->content());
    ASSERT_TRUE(waitFor([&] { return hidden && hidden->loaded(); }));
    // The hidden list is the same kind of page, so the same helper opens a book from it.
    ASSERT_NO_FATAL_FAILURE(openDetails(hidden, QStringLiteral("Trip")));

    // Shown again.
    tapOnceShown(QStringLiteral("book_detail_hide"));
    // The button that hid the book now shows it again: it turns the state round, and 1 is the
    // value from the start.
    ASSERT_TRUE(waitFor([&] { return serverVisible(trip) == 1; }, 15000)) << toasts.join('|').toStdString();
    nav()->pop();
    ASSERT_TRUE(hidden);
    // A shown book has no place among the hidden ones, so its tile leaves this list first.
    EXPECT_TRUE(waitFor([&] { return rowNamed(hidden, QStringLiteral("Trip")) < 0; }));
    nav()->pop();
    ASSERT_TRUE(list);
    // Back on the first list, which was on the stack all the while and must take the book in
    // again.
    EXPECT_TRUE(waitFor([&] { return rowNamed(list, QStringLiteral("Trip")) >= 0; }));
}

// The default book's details on our server: she is its one member, and
// the page finds the book (no "not found" toast).
TEST_F(BookServerFlowTest, TheDefaultBooksDetailsShowHerAsItsOneMember)
{
    ASSERT_NO_FATAL_FAILURE(signUpAndStart(QStringLiteral("dee@example.com"), QSize(420, 760)));
    QPointer<BookListPage> list = openBookList();
    ASSERT_TRUE(list);
    QString name;
    // The name is taken from the tile of id -1, as the list shows it, because openDetails finds
    // its tile by name. The list pointer is tested in the loop since the page could go while
    // events are pumped.
    ASSERT_TRUE(waitFor([&] {
        for (int r = 0; list && r < list->grid()->model()->rowCount(); ++r) {
            const Book b = list->grid()->bookAt(list->grid()->model()->index(r, 0));
            if (b.bookId == -1)
                name = b.name.value_or(QString());
        }
        return !name.isEmpty();
    }));
    ASSERT_NO_FATAL_FAILURE(openDetails(list, name));
    QPointer<BookDetailPage> page = qobject_cast<BookDetailPage *>(nav()->top()->content());
    ASSERT_TRUE(page);
    // The members load after the page opens. Exactly one is awaited, so neither an empty list nor
    // a doubled entry passes.
    ASSERT_TRUE(waitFor([&] { return page && page->members().size() == 1; }, 15000))
        << toasts.join('|').toStdString();
    EXPECT_EQ(page->members().front().id, userId);
    EXPECT_FALSE(toasts.join('|').contains(QStringLiteral("账本不存在"))) << toasts.join('|').toStdString();
}

// The default book renamed and given a cover from its settings page: the
// server keeps both with the time it was made, and the home, the list and
// the page show them, also after the app starts again.
TEST_F(BookServerFlowTest, SheRenamesTheDefaultBookAndChangesItsCoverAndBothStay)
{
    ASSERT_NO_FATAL_FAILURE(signUpAndStart(QStringLiteral("ria@example.com"), QSize(420, 760)));
    // Taken just after signing up, as the measure for the book's creation time below.
    const qint64 registered = QDateTime::currentSecsSinceEpoch();
    QPointer<BookListPage> list = openBookList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitFor([&] {
        // The tile can be there before the server's record has come; a creation time above zero
        // shows that it has.
        const int row = list ? rowOfBook(list, -1) : -1;
        return row >= 0 && list->grid()->bookAt(list->grid()->model()->index(row, 0)).createtimeInSec > 0;
    })) << "the server's record of the default book";
    ASSERT_NO_FATAL_FAILURE(openDetails(list, S::book_default_name()));
    QPointer<BookDetailPage> page = qobject_cast<BookDetailPage *>(nav()->top()->content());
    ASSERT_TRUE(page);
    // Kept as the reference for the rest of the test: renaming and changing the cover must leave
    // it as it was.
    const qint64 created = page->book().createtimeInSec;
    EXPECT_EQ(created, serverDefaultBook().value("createtime", qint64(0)));
    // The two clocks are read at different moments, so ten minutes either way are allowed; a
    // creation time of 0 would be off by decades.
    EXPECT_LE(std::abs(created - registered), 600) << "made at her registration, not in 1970";
    // The expected text is made with the app's own formatter, so the check is that the row shows
    // this very moment.
    const QString shownCreated = time2DateTimeNoSecond(created);
    auto *createdRow = find(QStringLiteral("book_detail_created"));
    ASSERT_TRUE(createdRow);
    bool shown = false;
    // Any label inside the row may carry the time, so the row's layout can change without breaking
    // this.
    for (const QLabel *l : createdRow->findChildren<QLabel *>())
        shown = shown || l->text() == shownCreated;
    EXPECT_TRUE(shown) << shownCreated.toStdString();
    shot(QStringLiteral("default_book_details_before.png"));

    // Renamed and re-covered through its edit page.
    tapOnceShown(QStringLiteral("book_detail_edit"));
    ASSERT_TRUE(onTopRoute(QStringLiteral("BookSubmitPage")));
    ASSERT_NO_FATAL_FAILURE(typeName(QStringLiteral("Household")));
    tapOnceShown(QStringLiteral("book_submit_cover"));
    QPointer<ChooseBookCoverSheet> covers;
    ASSERT_TRUE(waitFor(
        [&] {
            covers = window->findChild<ChooseBookCoverSheet *>();
            // Cell 2 is tapped below, so at least three covers must have arrived from the server.
            return covers && covers->cells().size() > 2;
        },
        15000))
        << "the server's covers";
    // The address is copied before the tap, because the sheet closes with the choice.
    const QString cover = covers->cells().at(2);
    covers->tapCell(2);
    ASSERT_TRUE(onTopRoute(QStringLiteral("BookSubmitPage")));
    tap(find(QStringLiteral("book_submit_save")));
    ASSERT_TRUE(onTopRoute(QStringLiteral("BookDetailPage")))
        << topName().toStdString() << " " << toasts.join('|').toStdString();
    const Json stored = serverDefaultBook();
    EXPECT_EQ(nameOf(stored), QStringLiteral("Household"));
    // Kept as its key, which each machine joins to the address it reaches
    // the server at: here the same picture as the one chosen.
    const QString coverKey = QUrl(cover).path().mid(1).section(QLatin1Char('!'), 0, 0);
    // The key is the path of the picture's address without its leading slash, cut at the first
    // '!': a path of /covers/a.png!small would give covers/a.png.
    EXPECT_EQ(QString::fromStdString(stored.value("cover", std::string())), coverKey);
    // startsWith and not equality, because the full address may carry something more after the
    // chosen one.
    EXPECT_TRUE(Book::coverAddress(coverKey).startsWith(cover)) << Book::coverAddress(coverKey).toStdString();
    // Saving sends the book anew, and its creation time must come through unchanged.
    EXPECT_EQ(stored.value("createtime", qint64(0)), created);
    ASSERT_TRUE(page);
    EXPECT_TRUE(waitFor([&] { return page && page->book().name == QStringLiteral("Household"); }));
    shot(QStringLiteral("default_book_details_after.png"));
    // BookManager holds its own copy of the current book, which has to follow the edit without the
    // book being chosen again.
    EXPECT_EQ(BookManager::instance().currentBook().name, QStringLiteral("Household"))
        << "the top bar's book";
    // The app holds the key too, not the full address, just as the server stores it.
    EXPECT_EQ(BookManager::instance().currentBook().cover, coverKey);
    nav()->pop();
    ASSERT_TRUE(onTopRoute(QStringLiteral("BookListPage")));
    // Comparing the two rows ties the new name to the book with id -1, and not to a second book
    // beside it.
    EXPECT_TRUE(
        waitFor([&] { return list && rowNamed(list, QStringLiteral("Household")) == rowOfBook(list, -1); }));
    shot(QStringLiteral("default_book_list_after.png"));

    // The app starts again on this device: still hers as she named it.
    ASSERT_TRUE(waitFor([] { return !DataSyncerV2::instance().isRunning(); }, 20000));
    // The restart happens inside this process, so the order counts: the window goes first, while
    // the managers its pages use still exist, and events are pumped so that pending work of the
    // old pages can run out.
    window.reset();
    pumpEvents(20);
    // Syncing is stopped before the managers are reset, so that no run goes on with the state of
    // the earlier start.
    DataSyncerV2::instance().interrupt();
    AccountManager::resetForTest();
    BookManager::resetForTest();
    // There is no new sign-up: init has to find the account in what the device has kept, which is
    // what makes this a restart.
    startApp(QSize(420, 760), [] { AccountManager::instance().init(); });
    // The book is set up after the start, so the name is polled; the failure message shows the
    // name found instead.
    ASSERT_TRUE(waitFor([] {
        return BookManager::instance().currentBook().name == QStringLiteral("Household");
    })) << BookManager::instance().currentBook().name.value_or(QString()).toStdString();
    EXPECT_EQ(BookManager::instance().currentBook().cover, coverKey);
    // The old list page went with the old window, so the list is opened again in the new one.
    list = openBookList();
    ASSERT_TRUE(list);
    EXPECT_TRUE(
        waitFor([&] { return list && rowNamed(list, QStringLiteral("Household")) == rowOfBook(list, -1); }));
}

} // namespace
