// Bills typed on the home and then changed by the server's own operations
// through their pages: batch modify and delete, and a refund, against
// dovane-server; the server's copies and the device's agree.
#include "core/book/book_list_presenter.h"
#include "core/records/local_records.h"
#include "core/routes/route_names.h"
#include "real_server_app_fixture.h"
#include "ui/batch/bill_batch_delete_page.h"
#include "ui/batch/bill_batch_modify_page.h"
#include "ui/batch/bill_batch_route_observer.h"
#include "ui/category/choose/category_choose_model.h"
#include "ui/category/choose/choose_category_sheet_v2.h"
#include "ui/navigator/named_routes.h"
#include "ui/refund/refund_submit_page.h"

#include <QLineEdit>

namespace {

// Types bills into the app with key presses, lets them reach the server, and then changes them
// through the batch and refund pages. The usual path is addBillByKeys, then pushed for the
// server's copies by id, then locals, which turns those ids into the device's bills to hand to a
// page as route arguments. pushed has to come before any page is opened, because the operations
// run on the server and can only touch bills it already holds. Afterwards each test compares the
// server's bills with the device's copies under the same ids.
class BillOpsServerFlowTest : public RealServerAppFixture {
protected:
    // The assertions make this a void helper that ends early on failure, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    void addBillByKeys(const QList<Qt::Key> &amount)
    {
        // The home's bar is built again after the sign-in.
        QWidget *add = nullptr;
        // The button is looked up again on each poll; a pointer taken once could belong to the bar
        // that is being replaced.
        ASSERT_TRUE(waitFor([&] {
            add = find(QStringLiteral("add_transaction_button"));
            return add && add->isVisible();
        }));
        tap(add);
        ASSERT_NO_FATAL_FAILURE(saveEntry(amount));
        // Depth 1 means that the entry page has gone and the home is on top, which a second call
        // needs in order to find the button.
        ASSERT_TRUE(waitFor([&] { return nav()->depth() == 1; })) << topName().toStdString();
    }
    // Once every bill typed here is on the server: the server's live bills by id.
    std::map<qint64, Json> pushed(size_t count)
    {
        std::map<qint64, Json> out;
        // The result of the wait is not checked here. After a timeout the map holds whatever the
        // server has, and the callers' check of its size then stops the test.
        waitFor(
            [&] {
                // Both conditions are needed: the count shows that the server has the bills, and
                // zero unsynced shows that the device knows it too, so no later push interferes
                // with the operation under test.
                const Result<int> waiting = awaitTask(LocalRecords::unsyncedBillCount());
                return waiting.ok() && waiting.value() == 0 && real.bills(userId).size() == count;
            },
            20000);
        for (const Json &b : real.bills(userId))
            out[b.value("id", qint64(0))] = b;
        return out;
    }
    Bill local(qint64 id)
    {
        // A failed read and a missing bill both give a default Bill, so callers look at its fields
        // instead of at an error.
        const auto b = awaitTask(LocalRecords::bill(id, true, false));
        return b.ok() && b.value() ? *b.value() : Bill();
    }
    // The order is that of the map, by ascending id. An id the device does not have still takes a
    // place, as a default Bill.
    QList<Bill> locals(const std::map<qint64, Json> &bills)
    {
        QList<Bill> out;
        for (const auto &[id, body] : bills)
            out << local(id);
        return out;
    }
};

TEST_F(BillOpsServerFlowTest, BatchModifyAndDeleteThroughTheirPagesChangeTheServersBills)
{
    ASSERT_NO_FATAL_FAILURE(signUpAndStart(QStringLiteral("amy@example.com")));
    ASSERT_NO_FATAL_FAILURE(addBillByKeys(amount12_5()));
    ASSERT_NO_FATAL_FAILURE(addBillByKeys(amount30()));
    std::map<qint64, Json> bills = pushed(2);
    ASSERT_EQ(bills.size(), 2u);

    // The count is passed beside the list and has to agree with it: two bills, selectedCount 2.
    NamedRoutes::push(Routes::kBatchModify,
        { { QStringLiteral("selectedCount"), 2 },
            { QStringLiteral("bills"), QVariant::fromValue(locals(bills)) } });
    ASSERT_TRUE(onTopRoute(Routes::kBatchModify));
    auto *modify = qobject_cast<BillBatchModifyPage *>(nav()->top()->content());
    ASSERT_TRUE(modify);
    modify->remarkInput()->setFocus();
    // Real key events reach the input as they would from a person, instead of the text being set
    // from outside.
    QTest::keyClicks(modify->remarkInput(), QStringLiteral("gift"));
    // The page is destroyed once the change has gone through, and `modify` then dangles. Only the
    // guarded pointer is used from here on, and its turning null is the sign of success.
    QPointer<BillBatchModifyPage> heldModify = modify;
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("batch_modify_save")));
    ASSERT_NO_FATAL_FAILURE(typeConfirmCode());
    ASSERT_TRUE(waitFor([&] { return !heldModify; }, 15000)) << toasts.join('|').toStdString();
    for (const Json &b : real.bills(userId))
        EXPECT_EQ(b.value("remark", std::string()), "gift") << b.dump();
    // The ids are those from before the change, so the same bills must now carry the remark on the
    // device.
    for (const auto &[id, body] : bills)
        EXPECT_EQ(local(id).remark.value_or(QString()), QStringLiteral("gift")) << id;

    // locals is called again so that the delete page gets the bills as they are now, with the
    // remark, and not the copies from before.
    NamedRoutes::push(
        Routes::kBillBatchDelete, { { QStringLiteral("bills"), QVariant::fromValue(locals(bills)) } });
    BillBatchDeletePage *remove = nullptr;
    // The page has to finish loading before its button is tapped. The assignment inside the
    // condition looks the page up afresh on each poll.
    ASSERT_TRUE(
        waitFor([&] { return (remove = window->findChild<BillBatchDeletePage *>()) && !remove->loading(); }));
    QPointer<BillBatchDeletePage> heldRemove = remove;
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("batch_delete_confirm")));
    ASSERT_NO_FATAL_FAILURE(typeConfirmCode());
    ASSERT_TRUE(waitFor([&] { return !heldRemove; }, 15000)) << toasts.join('|').toStdString();
    EXPECT_TRUE(real.bills(userId).empty());
    // Two states count as gone on the device: no row at all, or a row still kept but marked
    // StatusDeleted.
    for (const auto &[id, body] : bills)
        EXPECT_FALSE(local(id).id > 0 && local(id).status != Bill::StatusDeleted) << id;
}

TEST_F(BillOpsServerFlowTest, ARefundSavedOnItsPageIsListedOnItsSourceOnTheServer)
{
    ASSERT_NO_FATAL_FAILURE(signUpAndStart(QStringLiteral("amy@example.com")));
    ASSERT_NO_FATAL_FAILURE(addBillByKeys(amount30()));
    const std::map<qint64, Json> bills = pushed(1);
    ASSERT_EQ(bills.size(), 1u);
    // The map holds exactly one bill, so its first key is the bill to refund.
    const qint64 source = bills.begin()->first;

    NamedRoutes::push(
        Routes::kRefundSubmit, { { QStringLiteral("newRefund"), QVariant::fromValue(local(source)) } });
    ASSERT_TRUE(onTopRoute(Routes::kRefundSubmit));
    auto *amount = qobject_cast<QLineEdit *>(onTop(QStringLiteral("refund_money_input")));
    ASSERT_TRUE(amount);
    amount->setFocus();
    // With everything selected the typed 7.25 replaces what the field holds; without it the keys
    // would be added to that text.
    amount->selectAll();
    QTest::keyClicks(amount, QStringLiteral("7.25"));
    // Held so that the wait below can see the page go, which happens after the refund is saved.
    QPointer<QWidget> page = nav()->top()->content();
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("refund_save")));
    ASSERT_TRUE(waitFor([&] { return !page; }, 15000)) << toasts.join('|').toStdString();

    // The server made the refund and listed it on its source; the device stored both.
    const std::vector<Json> onServer = real.bills(userId);
    ASSERT_EQ(onServer.size(), 2u);
    // The order of the two bills is not relied on: the one whose id is not the source's must be
    // the refund.
    const Json &refund = onServer[0].value("id", qint64(0)) == source ? onServer[1] : onServer[0];
    EXPECT_EQ(refund.value("type", -1), 20);
    EXPECT_DOUBLE_EQ(refund.value("money", 0.0), 7.25);
    // Read by the server's id, so the device must have stored the refund under that same id and
    // not one of its own.
    const Bill refundHere = local(refund.value("id", qint64(0)));
    EXPECT_EQ(refundHere.type, Bill::Refund);
    EXPECT_DOUBLE_EQ(refundHere.money, 7.25);
    const Bill sourceHere = local(source);
    // Checked one level at a time, because each of these is dereferenced by the line after it.
    ASSERT_TRUE(sourceHere.extra);
    ASSERT_TRUE(sourceHere.extra->rfds) << "the source lists its refund";
    EXPECT_TRUE(sourceHere.extra->rfds->contains(refundHere.id));
}

// In a shared book the chooser offers that book's categories, so the bills
// take one of them and stay where they are, on the server and here.
TEST_F(BillOpsServerFlowTest, BatchCategoryChangeInASharedBookKeepsTheBillsInIt)
{
    ASSERT_NO_FATAL_FAILURE(signUpAndStart(QStringLiteral("amy@example.com")));
    // Made by her other client, so the app does not know this book until the refresh below.
    const qint64 shared = real.createBook(elsewhere, QStringLiteral("Family"));
    ASSERT_GT(shared, 0);
    const RealServer::User bob
        = real.registerUser(QStringLiteral("bob@example.com"), QStringLiteral("bob pass"));
    Json invite;
    // The code comes back in "v" and is handed on as "v" when Bob joins. His joining is what gives
    // the book a second member.
    ASSERT_EQ(real.ask(elsewhere, QStringLiteral("book/invitecode"),
                  { { "bookid", QString::number(shared) } }, &invite),
        200);
    ASSERT_EQ(real.ask(bob, QStringLiteral("book/addbycode"),
                  { { "v", QString::fromStdString(invite.value("v", std::string())) } }),
        200);
    BookListPresenterImpl books;
    // Brings the book to the device; the local lookup and switchBook after it depend on that.
    ASSERT_TRUE(awaitTask(books.refresh(BookVisibility::kAll, true)).ok());
    const auto family = awaitTask(LocalRecords::book(shared));
    ASSERT_TRUE(family.ok() && family.value());
    // The switch has to come before the typing, since new bills go into the current book. The
    // check of "bookid" further down confirms that they did.
    ASSERT_TRUE(BookManager::instance().switchBook(*family.value(), false));
    ASSERT_NO_FATAL_FAILURE(addBillByKeys(amount12_5()));
    ASSERT_NO_FATAL_FAILURE(addBillByKeys(amount30()));
    const std::map<qint64, Json> bills = pushed(2);
    ASSERT_EQ(bills.size(), 2u);
    for (const auto &[id, body] : bills)
        ASSERT_EQ(body.value("bookid", qint64(0)), shared) << body.dump();

    NamedRoutes::push(Routes::kBatchModify,
        { { QStringLiteral("selectedCount"), 2 },
            { QStringLiteral("bills"), QVariant::fromValue(locals(bills)) } });
    ASSERT_TRUE(onTopRoute(Routes::kBatchModify));
    QPointer<BillBatchModifyPage> modify = qobject_cast<BillBatchModifyPage *>(nav()->top()->content());
    ASSERT_TRUE(modify);
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("batch_form_category")));
    ChooseCategorySheetV2 *sheet = nullptr;
    ASSERT_TRUE(waitFor([&] {
        // The sheet is the route's content.
        sheet = qobject_cast<ChooseCategorySheetV2 *>(nav()->top()->content());
        // More than one row is required, because the test needs a category other than the one the
        // bills already have.
        return sheet && !sheet->loading() && sheet->list()->categoryModel()->rowCount() > 1;
    })) << topName().toStdString();
    // The model belongs to the sheet and is not to be used once the sheet closes. That is why the
    // chosen id is copied out before Return is pressed.
    const CategoryChooseModel *offered = sheet->list()->categoryModel();
    for (const Category &c : offered->categories())
        EXPECT_EQ(c.bookId, shared) << c.name.value_or(QString()).toStdString();
    // Another category than the one the entry page gave them.
    const qint64 before = bills.begin()->second.value("cateid", qint64(0));
    int row = 0;
    // Skips the category the bills have now: if row 0 holds it, the loop stops at row 1. Should
    // all rows hold it, row equals rowCount and the assertion below stops the test before at(row)
    // reads past the end.
    while (row < offered->rowCount() && offered->at(row).id.value_or(0) == before)
        ++row;
    ASSERT_LT(row, offered->rowCount());
    const qint64 chosen = offered->at(row).id.value_or(0);
    sheet->list()->setFocus();
    sheet->list()->setCurrentIndex(offered->index(row, 0));
    QTest::keyClick(sheet->list(), Qt::Key_Return);
    ASSERT_TRUE(onTopRoute(Routes::kBatchModify));
    // The form takes the category once the sheet has gone, as a person sees.
    ASSERT_TRUE(waitFor([&] {
        // The category is empty until the form has taken one, so it is tested before its id is
        // read.
        return modify && modify->choice().category && modify->choice().category->id.value_or(0) == chosen;
    }));
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("batch_modify_save")));
    ASSERT_NO_FATAL_FAILURE(typeConfirmCode());
    ASSERT_TRUE(waitFor([&] { return !modify; }, 15000)) << toasts.join('|').toStdString();

    const std::vector<Json> onServer = real.bills(userId);
    ASSERT_EQ(onServer.size(), 2u);
    for (const Json &b : onServer) {
        // The book is checked together with the category, since a category of another book could
        // have moved the bill there.
        EXPECT_EQ(b.value("bookid", qint64(0)), shared) << b.dump();
        EXPECT_EQ(b.value("cateid", qint64(0)), chosen) << b.dump();
    }
    // The same two facts on the device, read by the ids the bills had before the change.
    for (const auto &[id, body] : bills) {
        EXPECT_EQ(local(id).bookId, shared) << id;
        EXPECT_EQ(local(id).cateid.value_or(0), chosen) << id;
    }
}

} // namespace
