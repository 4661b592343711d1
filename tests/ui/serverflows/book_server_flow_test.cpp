// A book through the book pages against dovane-server: created from the
// list's add sheet, chosen, given a bill, renamed, cleared and deleted, each
// step as the server then holds it.
#include "real_server_app_fixture.h"
#include "ui/book/clear/clear_book_page.h"
#include "ui/book/delete/delete_book_page.h"
#include "ui/book/detail/book_detail_page.h"
#include "ui/book/list/book_list_page.h"
#include "ui/home/mobile/home_bill_sub_page_v2.h"
#include "ui/widget/sheet/listsheet/list_sheet_view.h"
#include "ui/widget/simple_option_list_sheet.h"

namespace {

class BookServerFlowTest : public RealServerAppFixture {
protected:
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
        if (!list || !waitFor([&] { return list->loaded(); }))
            return nullptr;
        return list;
    }
    int rowNamed(BookListPage *list, const QString &name)
    {
        for (int r = 0; r < list->grid()->model()->rowCount(); ++r)
            if (list->grid()->bookAt(list->grid()->model()->index(r, 0)).name == name)
                return r;
        return -1;
    }
    // The book's name in the server's book list; empty when it lists no such book.
    QString serverBookName(qint64 bookId)
    {
        Json data;
        EXPECT_EQ(real.ask(elsewhere, QStringLiteral("book/list"), {}, &data), 200);
        for (const Json &b : data.value("list", Json::array()))
            if (b.value("bookid", qint64(0)) == bookId)
                return QString::fromStdString(b.value("name", std::string()));
        return QString();
    }
    size_t serverBillsOf(qint64 bookId)
    {
        size_t n = 0;
        for (const Json &b : real.bills(userId))
            n += b.value("bookid", qint64(0)) == bookId ? 1 : 0;
        return n;
    }
    void typeName(const QString &text)
    {
        auto *name = nav()->top()->content()->findChild<QLineEdit *>();
        ASSERT_TRUE(name);
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, text);
    }
    HomeBillSubPageV2 *billTab() const { return window->findChild<HomeBillSubPageV2 *>(); }
};

TEST_F(BookServerFlowTest, ABookIsCreatedChosenFilledRenamedClearedAndDeletedOnTheServer)
{
    ASSERT_NO_FATAL_FAILURE(signUpAndStart(QStringLiteral("amy@example.com"), QSize(420, 760)));
    ASSERT_TRUE(waitFor([&] { return billTab() && billTab()->loaded(); }));

    BookListPage *list = openBookList();
    ASSERT_TRUE(list);
    tap(find(QStringLiteral("book_list_add")));
    ASSERT_TRUE(waitFor([&] { return window->findChild<SimpleOptionListSheet *>() != nullptr; }));
    ListSheetView *options = window->findChild<SimpleOptionListSheet *>()->listView();
    options->setFocus();
    options->setCurrentIndex(options->listModel()->index(0));
    QTest::keyClick(options, Qt::Key_Return);
    ASSERT_TRUE(onTopRoute(QStringLiteral("BookSubmitPage")));
    ASSERT_NO_FATAL_FAILURE(typeName(QStringLiteral("Trip")));
    tap(find(QStringLiteral("book_submit_save")));
    ASSERT_TRUE(waitFor([&] {
        return topName() == QStringLiteral("BookListPage") && rowNamed(list, "Trip") >= 0;
    })) << topName().toStdString()
        << toasts.join('|').toStdString();
    const qint64 trip = list->grid()->bookAt(list->grid()->model()->index(rowNamed(list, "Trip"), 0)).bookId;
    ASSERT_GT(trip, 0);
    EXPECT_EQ(serverBookName(trip), QStringLiteral("Trip"));

    // Chosen, and a bill in it, which reaches the server.
    const QModelIndex tile = list->grid()->model()->index(rowNamed(list, "Trip"), 0);
    QTest::mouseClick(list->grid()->viewport(), Qt::LeftButton, {}, list->grid()->visualRect(tile).center());
    ASSERT_TRUE(waitFor([&] { return nav()->depth() == 1; })) << topName().toStdString();
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), trip);
    tap(find(QStringLiteral("home_tab_add_bill")));
    ASSERT_NO_FATAL_FAILURE(saveEntry(amount12_5()));
    ASSERT_TRUE(waitFor([&] { return billMoney(billTab()->model()) == QList<double> { 12.5 }; }));
    ASSERT_TRUE(waitFor([&] { return serverBillsOf(trip) == 1; }, 20000)) << "the bill was pushed";

    // Renamed from its details.
    list = openBookList();
    ASSERT_TRUE(list);
    list->grid()->setFocus();
    list->grid()->setCurrentIndex(list->grid()->model()->index(rowNamed(list, "Trip"), 0));
    QTest::keyClick(list->grid(), Qt::Key_Menu);
    ASSERT_TRUE(onTopRoute(QStringLiteral("BookDetailPage")));
    tapOnceShown(QStringLiteral("book_detail_edit"));
    ASSERT_TRUE(onTopRoute(QStringLiteral("BookSubmitPage")));
    ASSERT_NO_FATAL_FAILURE(typeName(QStringLiteral("Trip 2")));
    tap(find(QStringLiteral("book_submit_save")));
    ASSERT_TRUE(onTopRoute(QStringLiteral("BookDetailPage"))) << toasts.join('|').toStdString();
    EXPECT_EQ(serverBookName(trip), QStringLiteral("Trip 2"));

    // Today cleared: the bill goes on the server and here.
    tapOnceShown(QStringLiteral("book_detail_clear"));
    ASSERT_TRUE(onTopRoute(QStringLiteral("ClearBookPage")));
    auto *clear = qobject_cast<ClearBookPage *>(nav()->top()->content());
    ASSERT_TRUE(clear && clear->chosenBook());
    EXPECT_EQ(clear->chosenBook()->bookId, trip);
    clear->setStart(QDate::currentDate());
    clear->setEnd(QDate::currentDate());
    tap(find(QStringLiteral("clear_book_start_button")));
    ASSERT_NO_FATAL_FAILURE(typeConfirmCode());
    ASSERT_TRUE(onTopRoute(QStringLiteral("BookDetailPage"))) << toasts.join('|').toStdString();
    EXPECT_EQ(serverBillsOf(trip), 0u);
    ASSERT_TRUE(waitFor([&] { return billMoney(billTab()->model()).isEmpty(); }));

    // Deleted: the default book is current again and the server lists it no more.
    tapOnceShown(QStringLiteral("book_detail_delete"));
    ASSERT_TRUE(onTopRoute(QStringLiteral("DeleteBookPage")));
    auto *del = qobject_cast<DeleteBookPage *>(nav()->top()->content());
    ASSERT_TRUE(del);
    ASSERT_TRUE(waitFor([&] { return del->check().has_value(); })) << toasts.join('|').toStdString();
    tap(find(QStringLiteral("delete_book_confirm")));
    ASSERT_NO_FATAL_FAILURE(typeConfirmCode());
    ASSERT_TRUE(onTopRoute(QStringLiteral("BookListPage"))) << toasts.join('|').toStdString();
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), -1);
    EXPECT_TRUE(serverBookName(trip).isEmpty());
    EXPECT_TRUE(waitFor([&] { return rowNamed(list, "Trip 2") < 0; }));
}

} // namespace
