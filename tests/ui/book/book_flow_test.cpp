/*
 * Drives the app's window through the life of a book by taps and keys: it is created, chosen,
 * given a bill, cleared and deleted, and a second test edits one book twice from its details.
 * SetUp puts the server's data in place before a test calls startApp. The tests then go from page
 * to page, waiting for the top route's name before they touch that page's widgets. Results are
 * compared in three places: the pages, the local database and the server's records behind the book
 * peer.
 */
#include "../main/app_flow_fixture.h"
#include "core/routes/route_names.h"
#include "database/bill_dao.h"
#include "peer/book_peer.h"
#include "ui/book/clear/clear_book_page.h"
#include "ui/book/delete/delete_book_page.h"
#include "ui/book/detail/book_detail_page.h"
#include "ui/book/list/book_list_page.h"
#include "ui/home/mobile/home_bill_sub_page_v2.h"
#include "ui/widget/sheet/listsheet/list_sheet_view.h"
#include "ui/widget/simple_option_list_sheet.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// The app in a narrow window, signed in, with the book "Daily" on the
// server and here; the next book the server creates has a category.
class BookFlowTest : public AppFlowFixture {
protected:
    void SetUp() override
    {
        // The base SetUp has to run first, since the book peer is built on the fixture's peer.
        AppFlowFixture::SetUp();
        books = std::make_unique<BookPeer>(*peer);
        books->addBook(uid, QStringLiteral("Daily"), 1, 0, kBook);
        seedBook();
        seedCategories();
        // Read after "Daily" was added, so it is the id of the book the test creates next. Another
        // addBook after this line would take that id.
        created = books->nextId();
        Category food(0);
        food.id = 90;
        food.bookId = created;
        food.name = QStringLiteral("Food");
        peer->putItem(uid, "categories", food.toJson());
    }
    void TearDown() override
    {
        AppFlowFixture::TearDown();
        // Reset after the base teardown, so the book operations stay in place while the fixture
        // shuts down.
        books.reset();
    }

    // Starts from the home, whose entry button it taps. Returns null when a wait runs out or the
    // page has another type, so callers assert the result. The pointer is good until that page
    // closes; a reopened list needs a new call.
    BookListPage *openBookList()
    {
        tap(find(QStringLiteral("home_book_entry_button")));
        if (!waitFor([&] { return topName() == Routes::kBookList; }))
            return nullptr;
        auto *list = qobject_cast<BookListPage *>(nav()->top()->content());
        if (!list || !waitFor([&] { return list->loaded(); }))
            return nullptr;
        return list;
    }
    // Scans the grid's current rows and returns -1 for a book that is not there. The tests wait on
    // both answers: a row of 0 or more after creating, a negative one after deleting.
    int rowOf(BookListPage *list, qint64 bookId)
    {
        for (int r = 0; r < list->grid()->model()->rowCount(); ++r)
            if (list->grid()->bookAt(list->grid()->model()->index(r, 0)).bookId == bookId)
                return r;
        return -1;
    }
    // Types the code the open confirmation dialog shows and confirms it.
    void typeConfirmCode()
    {
        // A failed ASSERT leaves this helper but not the test, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(waitFor([&] { return find<QLabel>(QStringLiteral("confirm_code_prompt")) != nullptr; }));
        // The code is the last four characters of the prompt: a text ending in "4821" gives
        // "4821". Text added after the code would break this.
        const QString code = find<QLabel>(QStringLiteral("confirm_code_prompt"))->text().right(4);
        auto *field = find<QLineEdit>(QStringLiteral("dv_input_v2_field"));
        ASSERT_TRUE(field);
        QTest::keyClicks(field, code);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Looked up anew at each call and null while the home has no such tab, so waits check it
    // before asking loaded().
    HomeBillSubPageV2 *billTab() const { return window->findChild<HomeBillSubPageV2 *>(); }

    std::unique_ptr<BookPeer> books;
    qint64 created = 0;
};

// The stages build on each other and on the predicted id, so a failed ASSERT ends the test instead
// of running the later stages on a wrong state.
TEST_F(BookFlowTest, ABookIsCreatedChosenFilledClearedAndDeleted)
{
    startApp(QSize(420, 760), heldAccount());
    ASSERT_TRUE(waitFor([&] { return billTab() && billTab()->loaded(); }));

    // Create "Trip" from the add sheet of the book list.
    BookListPage *list = openBookList();
    ASSERT_TRUE(list);
    shot(QStringLiteral("book_list.png"));
    tap(find(QStringLiteral("book_list_add")));
    ASSERT_TRUE(waitFor([&] { return window->findChild<SimpleOptionListSheet *>() != nullptr; }));
    ListSheetView *options = window->findChild<SimpleOptionListSheet *>()->listView();
    options->setFocus();
    options->setCurrentIndex(options->listModel()->index(0));
    QTest::keyClick(options, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kBookSubmit; }));
    QWidget *form = nav()->top()->content();
    // Takes the first line edit found in the form as the name field, so one placed ahead of it
    // would receive the text.
    auto *name = form->findChild<QLineEdit *>();
    ASSERT_TRUE(name);
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("Trip"));
    shot(QStringLiteral("book_create.png"));
    tap(find(QStringLiteral("book_submit_save")));
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kBookList && rowOf(list, created) >= 0; }))
        << topName().toStdString();

    // Choose it: the list closes and the home follows the new book.
    const QModelIndex tile = list->grid()->model()->index(rowOf(list, created), 0);
    // An item view takes its clicks on the viewport, and visualRect is in the viewport's
    // coordinates.
    QTest::mouseClick(list->grid()->viewport(), Qt::LeftButton, {}, list->grid()->visualRect(tile).center());
    ASSERT_TRUE(waitFor([&] { return nav()->depth() == 1; })) << topName().toStdString();
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), created);

    // A bill in it by keyboard.
    QWidget *add = find(QStringLiteral("add_transaction_button"));
    // When the first add button is missing or hidden, the one in the home's tab is used.
    if (!add || !add->isVisible())
        add = find(QStringLiteral("home_tab_add_bill"));
    tap(add);
    ASSERT_NO_FATAL_FAILURE(saveEntry(amount12_5()));
    ASSERT_TRUE(waitFor([&] { return billMoney(billTab()->model()) == QList<double> { 12.5 }; }));
    EXPECT_EQ(awaitTask(BillDao().countBillsByBookId(created)), 1);
    ASSERT_TRUE(waitFor([&] { return nav()->depth() == 1; }));

    // Its details, from the tile's menu key.
    list = openBookList();
    ASSERT_TRUE(list);
    list->grid()->setFocus();
    list->grid()->setCurrentIndex(list->grid()->model()->index(rowOf(list, created), 0));
    QTest::keyClick(list->grid(), Qt::Key_Menu);
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kBookDetail; }));
    // The count tells that the request arrived, not that the page has drawn the answer; the short
    // pump below gives it time before the picture.
    ASSERT_TRUE(waitFor([&] { return books->calls("book/members") > 0; }));
    pumpEvents(10);
    shot(QStringLiteral("book_details.png"));

    // Clear today: the bill goes, the home's list empties.
    tapOnceShown(QStringLiteral("book_detail_clear"));
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kClearBook; }));
    auto *clear = qobject_cast<ClearBookPage *>(nav()->top()->content());
    ASSERT_TRUE(clear);
    ASSERT_TRUE(clear->chosenBook());
    EXPECT_EQ(clear->chosenBook()->bookId, created);
    // The bill was entered a moment ago, so a range of today alone covers it.
    clear->setStart(QDate::currentDate());
    clear->setEnd(QDate::currentDate());
    tap(find(QStringLiteral("clear_book_start_button")));
    ASSERT_NO_FATAL_FAILURE(typeConfirmCode());
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kBookDetail; })) << topName().toStdString();
    EXPECT_EQ(awaitTask(BillDao().countBillsByBookId(created)), 0);
    EXPECT_EQ(books->lastClear().bookId, QString::number(created));
    ASSERT_TRUE(waitFor([&] { return billMoney(billTab()->model()).isEmpty(); }));

    // Delete it: the initial book is current and the details close.
    tapOnceShown(QStringLiteral("book_detail_delete"));
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kDeleteBook; }));
    auto *del = qobject_cast<DeleteBookPage *>(nav()->top()->content());
    ASSERT_TRUE(del);
    // The page has to hold the answer of its check before the confirm button is tapped.
    ASSERT_TRUE(waitFor([&] { return del->check().has_value(); }));
    tap(find(QStringLiteral("delete_book_confirm")));
    ASSERT_NO_FATAL_FAILURE(typeConfirmCode());
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kBookList; })) << topName().toStdString();
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), -1);
    EXPECT_TRUE(books->book(created).is_null());
    // The list stayed open under the details and may drop the row a little after it is on top
    // again, hence the wait.
    EXPECT_TRUE(waitFor([&] { return rowOf(list, created) < 0; }));
}

// Two rounds are needed: details that kept the book they were opened with would pass the first and
// fail the second, where the form must start from "Home" and not from "Daily".
TEST_F(BookFlowTest, EditingABookTwiceFromItsDetailsStartsEachTimeFromTheStoredBook)
{
    startApp(QSize(420, 760), heldAccount());
    ASSERT_TRUE(waitFor([&] { return billTab() && billTab()->loaded(); }));
    BookListPage *list = openBookList();
    ASSERT_TRUE(list);
    list->grid()->setFocus();
    list->grid()->setCurrentIndex(list->grid()->model()->index(rowOf(list, kBook), 0));
    QTest::keyClick(list->grid(), Qt::Key_Menu);
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kBookDetail; }));

    for (const QString &next : { QStringLiteral("Home"), QStringLiteral("Home2") }) {
        SCOPED_TRACE(next.toStdString());
        const QString before = QString::fromStdString(books->book(kBook)["name"].get<std::string>());
        tapOnceShown(QStringLiteral("book_detail_edit"));
        ASSERT_TRUE(waitFor([&] { return topName() == Routes::kBookSubmit; }));
        auto *name = nav()->top()->content()->findChild<QLineEdit *>();
        ASSERT_TRUE(name);
        EXPECT_EQ(name->text(), before) << "the form starts from the stored book";
        name->setFocus();
        // Selecting all makes the typed name replace the old one; otherwise it would be added to
        // it.
        name->selectAll();
        QTest::keyClicks(name, next);
        tap(find(QStringLiteral("book_submit_save")));
        ASSERT_TRUE(waitFor([&] { return topName() == Routes::kBookDetail; })) << topName().toStdString();
        EXPECT_EQ(QString::fromStdString(books->book(kBook)["name"].get<std::string>()), next);
        auto *details = qobject_cast<BookDetailPage *>(nav()->top()->content());
        ASSERT_TRUE(details);
        EXPECT_TRUE(waitFor([&] { return details->book().name == next; }))
            << "the details follow the stored book";
    }
}

} // namespace
