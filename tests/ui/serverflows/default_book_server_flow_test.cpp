// A new user's default book, which the server keeps as -1 and never as a
// book row, offered wherever books are chosen, against dovane-server: a repeat
// task made in it, and the book list switching back to it from a shared book.
#include "core/records/local_records.h"
#include "core/routes/route_names.h"
#include "generated/l10n/s.h"
#include "real_server_app_fixture.h"
#include "ui/book/list/book_list_page.h"
#include "ui/cycle/repeattask/submit/repeat_task_submit_page.h"
#include "ui/navigator/named_routes.h"

#include <QApplication>
#include <QListView>

namespace {

// Follows book id -1 through a repeat task, the bill the server makes from it, the book list and
// the local records. The helpers work by object name, row text or book id and wait for their
// target, so the test reads as a list of user steps. The order matters: the task must be saved
// before the server runs the day, and the bill must exist before the final sync fetches it.
// Requests sent as `elsewhere` act for the same user from outside the app.
class DefaultBookServerFlowTest : public RealServerAppFixture {
protected:
    void press(const QString &name)
    {
        QWidget *w = nullptr;
        // Waits for the widget to be both on the top route and visible, since a sheet opened by
        // the step before may still be on its way.
        ASSERT_TRUE(waitFor([&] { return (w = onTop(name)) != nullptr && w->isVisible(); }))
            << name.toStdString() << " on " << topName().toStdString();
        w->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w, Qt::Key_Space);
    }
    // The row of the top sheet's list whose text contains `text` (any row
    // when empty), chosen by keys.
    void chooseInTopList(const QString &text)
    {
        QListView *list = nullptr;
        QModelIndex row;
        ASSERT_TRUE(waitFor([&] {
            for (QListView *v : nav()->top()->content()->findChildren<QListView *>())
                for (int r = 0; r < v->model()->rowCount(); ++r) {
                    const QModelIndex i = v->model()->index(r, 0);
                    // Either role may carry the text, so rows that show it only to accessibility
                    // tools are found too.
                    if (i.data(Qt::DisplayRole).toString().contains(text)
                        || i.data(Qt::AccessibleTextRole).toString().contains(text)) {
                        list = v;
                        row = i;
                        // An empty `text` matches every row. If the first row has no text in
                        // either role yet, this poll ends with false and the wait tries again, so
                        // a blank row is never chosen.
                        return !i.data(Qt::DisplayRole).toString().isEmpty()
                            || !i.data(Qt::AccessibleTextRole).toString().isEmpty();
                    }
                }
            return false;
        })) << text.toStdString()
            << " on " << topName().toStdString();
        list->setFocus(Qt::TabFocusReason);
        list->setCurrentIndex(row);
        QTest::keyClick(list, Qt::Key_Return);
    }
    // Returns null on any failed step, because gtest's fatal assertions cannot be used in a
    // function that returns a value. Callers assert on the result.
    BookListPage *openBookList()
    {
        if (!waitFor([&] {
                QWidget *entry = find(QStringLiteral("home_book_entry_button"));
                // A depth of 1 means that only the bottom route is left, so the button is not
                // covered by another page.
                return nav()->depth() == 1 && entry && entry->isVisible();
            }))
            return nullptr;
        tap(find(QStringLiteral("home_book_entry_button")));
        if (!onTopRoute(QStringLiteral("BookListPage")))
            return nullptr;
        auto *list = qobject_cast<BookListPage *>(nav()->top()->content());
        return list && waitFor([&] { return list->loaded(); }) ? list : nullptr;
    }
    // Finds the tile by book id, not by title, and clicks its centre. Choosing a book closes the
    // list, so the helper waits for depth 1 before it compares the current book.
    void chooseTile(BookListPage *list, qint64 bookId)
    {
        int row = -1;
        ASSERT_TRUE(waitFor([&] {
            for (int r = 0; r < list->grid()->model()->rowCount(); ++r)
                if (list->grid()->bookAt(list->grid()->model()->index(r, 0)).bookId == bookId)
                    row = r;
            return row >= 0;
        })) << bookId;
        const QModelIndex tile = list->grid()->model()->index(row, 0);
        QTest::mouseClick(
            list->grid()->viewport(), Qt::LeftButton, {}, list->grid()->visualRect(tile).center());
        ASSERT_TRUE(waitFor([&] { return nav()->depth() == 1; })) << topName().toStdString();
        ASSERT_EQ(BookManager::instance().getCurrentBookId(), bookId);
    }
    std::vector<Json> serverTasks()
    {
        Json data;
        EXPECT_EQ(real.ask(elsewhere, QStringLiteral("repeat_task/list"), {}, &data), 200);
        std::vector<Json> out;
        // An answer without a list gives an empty vector, which the caller's size check then
        // reports.
        for (const Json &t : data.value("list", Json::array()))
            out.push_back(t);
        return out;
    }
    static QDate nextFifteenth()
    {
        const QDate today = QDate::currentDate();
        const QDate here(today.year(), today.month(), 15);
        // Strictly after today: on 10 March this gives 15 March, on 15 or 20 March it gives 15
        // April, and on 20 December 15 January of the next year.
        return today < here ? here : here.addMonths(1);
    }
};

TEST_F(DefaultBookServerFlowTest, ANewUserMakesARepeatTaskInTheDefaultBookAndSwitchesBackToIt)
{
    ASSERT_NO_FATAL_FAILURE(signUpAndStart(QStringLiteral("amy@example.com"), QSize(420, 760)));

    NamedRoutes::push(Routes::kRepeatTaskTab, { { QStringLiteral("tab"), 1 } });
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("repeat_task_add")));
    RepeatTaskSubmitPage *page = nullptr;
    ASSERT_TRUE(waitFor([&] {
        // Set again on each poll and null until the submit route is on top. The rows are pressed
        // only once the page has loaded its initial data.
        page = topName() == Routes::kRepeatTaskSubmit
            ? qobject_cast<RepeatTaskSubmitPage *>(nav()->top()->content())
            : nullptr;
        return page && page->initLoaded();
    }));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("repeat_start_row")));
    // Confirms the date the picker opens with; the test does not choose one.
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("date_picker_sheet_confirm")));
    // The sheet's answer must be in the form before the next row is pressed. The same wait follows
    // the rule, book, category and amount.
    ASSERT_TRUE(waitFor([&] { return page->form().start.has_value(); }));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("repeat_rule_row")));
    // The 15th chosen here is the day that nextFifteenth() later gives to the server's run.
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("repeat_month_15")));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("repeat_picker_sheet_confirm")));
    ASSERT_TRUE(waitFor([&] { return page->form().repeat.has_value(); }));

    // Her only book is the default one, and the sheet offers it.
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("repeat_book_row")));
    ASSERT_NO_FATAL_FAILURE(chooseInTopList(S::book_default_name()));
    ASSERT_TRUE(waitFor([&] { return page->form().book.has_value(); }));
    EXPECT_EQ(page->form().book->bookId, -1);
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("repeat_type_row")));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("repeat_type_sheet_0")));
    // The empty text takes the first category that has a name; which one it is does not matter
    // here.
    ASSERT_NO_FATAL_FAILURE(chooseInTopList(QString()));
    ASSERT_TRUE(waitFor([&] { return page->form().category.has_value(); }));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("repeat_money_row")));
    QLineEdit *total = nullptr;
    // The amount is typed only when the field exists and has the focus. On failure the message
    // tells which of the two was missing and where the focus was.
    ASSERT_TRUE(waitFor([&] {
        return (total = qobject_cast<QLineEdit *>(onTop(QStringLiteral("money_input_total_edit"))))
            && total->hasFocus();
    })) << "on "
        << topName().toStdString() << (total ? ", unfocused" : ", no total field") << ", focus on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing")
        << ", active window "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none");
    QTest::keyClicks(total, QStringLiteral("40"));
    QTest::keyClick(total, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return page->form().total == 40; }));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("repeat_task_save")));
    ASSERT_TRUE(onTopRoute(Routes::kRepeatTaskTab.toString())) << toasts.join('|').toStdString();
    const std::vector<Json> tasks = serverTasks();
    ASSERT_EQ(tasks.size(), 1u);
    // The default of 0 keeps a missing bookid apart from the expected -1.
    EXPECT_EQ(tasks[0]["data"].value("bookid", qint64(0)), -1) << dumpJsonText(tasks[0]).toStdString();

    // The server's run books 40 into her default book.
    real.runDay(nextFifteenth());
    ASSERT_EQ(real.bills(userId).size(), 1u);
    EXPECT_EQ(real.bills(userId)[0].value("bookid", qint64(0)), -1);
    EXPECT_EQ(real.bills(userId)[0].value("money", 0.0), 40);
    // The predicate accepts no route, so everything above the bottom one is popped, and
    // openBookList() needs exactly that depth.
    nav()->popUntil([](Route *) { return false; });
    ASSERT_TRUE(waitFor([&] { return nav()->depth() == 1; }));

    // Bob's shared book chosen, then the default book again from the same list.
    const RealServer::User bob
        = real.registerUser(QStringLiteral("bob@example.com"), QStringLiteral("bob pass"));
    const qint64 shared = real.createBook(bob, QStringLiteral("Shared"));
    ASSERT_GT(shared, 0);
    Json invite;
    // Bob asks for the code and the user's other session redeems it, so the app itself learns of
    // the shared book only from the server.
    ASSERT_EQ(
        real.ask(bob, QStringLiteral("book/invitecode"), { { "bookid", QString::number(shared) } }, &invite),
        200);
    ASSERT_EQ(real.ask(elsewhere, QStringLiteral("book/addbycode"),
                  { { "v", QString::fromStdString(invite.value("v", std::string())) } }),
        200);
    BookListPage *list = openBookList();
    ASSERT_TRUE(list);
    // Two tiles: the default book and Bob's.
    ASSERT_TRUE(waitFor([&] { return list->grid()->model()->rowCount() == 2; }))
        << list->grid()->model()->rowCount();
    ASSERT_NO_FATAL_FAILURE(chooseTile(list, shared));
    // The first list page closed when its tile was chosen, so the pointer is fetched again.
    list = openBookList();
    ASSERT_TRUE(list);
    ASSERT_NO_FATAL_FAILURE(chooseTile(list, -1));
    // The bill the server made in her default book reaches this device there.
    ASSERT_TRUE(waitFor([] { return !DataSyncerV2::instance().isRunning(); }, 20000));
    // Started once no other sync is running, so the run awaited here begins after the server made
    // the bill.
    ASSERT_TRUE(awaitTask(DataSyncerV2::instance().startSync(true), 30000));
    // The bill is looked up locally by the id the server gave it, so a match cannot be some other
    // bill of 40.
    const qint64 made = real.bills(userId)[0].value("id", qint64(0));
    const auto here = awaitTask(LocalRecords::bill(made, false, false));
    ASSERT_TRUE(here.ok() && here.value());
    EXPECT_EQ(here.value()->bookId, -1);
    EXPECT_EQ(here.value()->money, 40);
}

} // namespace
