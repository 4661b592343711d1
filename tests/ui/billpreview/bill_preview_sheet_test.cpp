#include "core/routes/route_names.h"
#include "ui/billpreview/bill_preview_sheet.h"

#include "bean/billlist/range_bill_list_day.h"
#include "bill_preview_fixture.h"
#include "core/bill/bill_handler_rules.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "ui/billfilter/plain_bill_rows_model.h"
#include "ui/billlist/bill_list_delegate.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/billpreview/bill_preview_bind_bills_layout.h"
#include "ui/billpreview/bill_preview_rows.h"
#include "ui/navigator/overlay.h"
#include "ui/v2/components/dialog_v2.h"
#include "utils/date_utils.h"

#include <QLabel>
#include <QListView>

namespace {

class BillPreviewSheetTest : public BillPreviewFixture {
protected:
    void SetUp() override
    {
        BillPreviewFixture::SetUp();
        model = new BillListModel(std::make_unique<RangeBillListDay>(false), home);
        view = new QListView(home);
        view->setObjectName(QStringLiteral("test_bill_list"));
        view->setModel(model);
        view->setItemDelegate(new BillListDelegate(view));
        view->setGeometry(0, 0, 900, 700);
        view->show();
        QObject::connect(view, &QListView::clicked, view, [this](const QModelIndex &i) {
            if (const auto bill = billAtIndex(i))
                BillPreviewSheet::open(view, *bill);
        });
    }

    // Taps the list row of the bill and gives the sheet that opened.
    BillPreviewSheet *openFromList(qint64 id)
    {
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex i = model->index(row);
            if (model->data(i, BillListModel::BillIdRole).toLongLong() != id)
                continue;
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(i).center());
            return find<BillPreviewSheet>(QStringLiteral("bill_preview_sheet"));
        }
        ADD_FAILURE() << "no row for bill " << id;
        return nullptr;
    }

    BillListModel *model = nullptr;
    QListView *view = nullptr;
};

TEST_F(BillPreviewSheetTest, FromTheListABillIsPreviewedEditedWithANewAmountAndDeleted)
{
    std::optional<Bill> bill;
    ASSERT_NO_FATAL_FAILURE(enterExpenseOf30(&bill));
    model->refresh({ *bill });

    BillPreviewSheet *sheet = openFromList(bill->id);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(nav->top()->name(), Routes::kBillPreviewSheet);
    for (const char *name :
        { "bill_preview_copy", "bill_preview_refund", "bill_preview_edit", "bill_preview_delete" })
        EXPECT_NE(find(QString::fromLatin1(name)), nullptr) << name;
    auto *money = find<BillPreviewRow>(QStringLiteral("bill_preview_row_money"));
    ASSERT_NE(money, nullptr);
    EXPECT_EQ(money->row().value, formatMoney(30, Bill::Spend));

    // Edit: the sheet closes and the entry page is asked for with the bill.
    tap(find(QStringLiteral("bill_preview_edit")));
    ASSERT_TRUE(waitFor([&] { return !find(QStringLiteral("bill_preview_sheet")); }));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].page, Routes::kSubmitBill);
    EXPECT_FALSE(opened[0].params.value(QStringLiteral("isCopy")).toBool());
    const Bill passed = opened[0].params.value(QStringLiteral("editBill")).value<Bill>();
    EXPECT_EQ(passed.id, bill->id);
    EXPECT_EQ(nav->top()->name(), Routes::kSubmitBill);
    nav->pop();

    // The entry page opens in edit mode with it; a new amount is saved over the old one.
    auto edit = open(BillHandlerRules::editArgs(passed));
    ASSERT_TRUE(edit->isEdit());
    amount(*edit, QStringLiteral("50"));
    ASSERT_TRUE(edit->onSave(false));
    ASSERT_TRUE(finish(*edit));
    EXPECT_DOUBLE_EQ(balance(A), 50) << "the edit moves the balance by the difference";
    auto edited = awaitTask(BillDao().findById(bill->id, true, true));
    ASSERT_TRUE(edited.has_value());
    EXPECT_DOUBLE_EQ(edited->money, 50);
    model->refresh({ *edited });

    // Delete: confirmed, the balance comes back, the event goes out, the sheet closes.
    QList<Bill> deleted;
    auto l = eventBus().addListener(
        QStringLiteral("bill.delete"), [&](const QVariant &v) { deleted << v.value<Bill>(); });
    sheet = openFromList(bill->id);
    ASSERT_NE(sheet, nullptr);
    tap(find(QStringLiteral("bill_preview_delete")));
    confirmDelete();
    ASSERT_TRUE(waitFor([&] { return !deleted.isEmpty(); }));
    eventBus().removeListener(QStringLiteral("bill.delete"), l);
    EXPECT_EQ(deleted[0].id, bill->id);
    EXPECT_DOUBLE_EQ(balance(A), 100);
    EXPECT_TRUE(waitFor([&] { return !find(QStringLiteral("bill_preview_sheet")); }));
    const auto row = stored(bill->id);
    EXPECT_TRUE(!row || row->status == Bill::StatusDeleted);
    EXPECT_TRUE(waitFor([&] { return nav->depth() == 1; })) << "the loading overlay closed too";
}

TEST_F(BillPreviewSheetTest, DeletingAnExpenseTakesItsRefundsAndTheirBalancesAlong)
{
    // An expense of 10 from A refunded 4 into B; balances as those bills left them.
    putAccount(A, 90);
    putAccount(B, 54);
    Bill expense = bill(10);
    expense.assetid = A;
    expense.fromact = QStringLiteral("acct101");
    expense.money = 10;
    expense.extra = BillExtra();
    expense.extra->rfds = IdAmounts();
    expense.extra->rfds->set(20, 4);
    Bill refund = bill(20);
    refund.type = Bill::Refund;
    refund.assetid = B;
    refund.money = 4;
    refund.extra = BillExtra();
    refund.extra->refundsid = 10;
    saveLocal(expense);
    saveLocal(refund);

    // The refund's sheet shows its source; the expense's sheet lists the refund.
    auto *refundSheet
        = BillPreviewSheet::open(home, refund) ? find<BillPreviewSheet>("bill_preview_sheet") : nullptr;
    ASSERT_NE(refundSheet, nullptr);
    QPointer<BillPreviewSheet> refundHeld = refundSheet;
    auto *source = static_cast<BillLinkedSection *>(
        refundSheet->findChild<QWidget *>(QStringLiteral("bill_preview_source_bill")));
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(waitFor([&] { return source->state() == BillLinkedSection::State::Done; }));
    EXPECT_EQ(source->list()->model()->rowCount(), 1);

    model->refresh({ expense });
    BillPreviewSheet::open(home, expense);
    BillPreviewSheet *sheet = nullptr;
    // The classes carry no meta-object of their own: find them by name.
    for (QWidget *w : nav->findChildren<QWidget *>(QStringLiteral("bill_preview_sheet")))
        if (static_cast<BillPreviewSheet *>(w)->bill().id == 10)
            sheet = static_cast<BillPreviewSheet *>(w);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->content().recordsTitle, S::refund_title_records());
    auto *records = static_cast<BillLinkedSection *>(
        sheet->findChild<QWidget *>(QStringLiteral("bill_preview_bind_bills")));
    ASSERT_NE(records, nullptr);
    ASSERT_TRUE(waitFor([&] { return records->state() == BillLinkedSection::State::Done; }));
    EXPECT_EQ(records->list()->model()->rowCount(), 1);

    tap(sheet->action(BillPreviewContent::Action::Delete));
    ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("confirm_delete_button")) != nullptr; }));
    EXPECT_EQ(find<QLabel>(QStringLiteral("dialog_v2_message"))->text(),
        S::delete_bill_msg_with_refund_prefix() + " 1 " + S::delete_bill_msg_with_refund_suffix());
    tap(find(QStringLiteral("confirm_delete_button")));
    ASSERT_TRUE(waitFor([&] { return balance(A) == 100; })) << balance(A);
    EXPECT_DOUBLE_EQ(balance(B), 50) << "the refund's amount leaves its account";
    const auto gone = stored(20);
    EXPECT_TRUE(!gone || gone->status == Bill::StatusDeleted);
    // The refund's own sheet closes once its source is deleted.
    EXPECT_TRUE(waitFor([&] { return refundHeld.isNull(); }));
}

TEST_F(BillPreviewSheetTest, RefusalsAndAFailedDeleteChangeNothingAndSaySo)
{
    Bill other = bill(30);
    other.userid = QStringLiteral("someone-else");
    auto *sheet = new BillPreviewSheet(other);
    pushOverlay(home, OverlayKind::Sheet, sheet);
    tap(sheet->action(BillPreviewContent::Action::Copy));
    EXPECT_EQ(shown.value(0), S::error_can_not_option_other_bill());
    EXPECT_NE(find(QStringLiteral("bill_preview_sheet")), nullptr) << "a refused copy keeps the sheet";
    tap(sheet->action(BillPreviewContent::Action::Delete));
    EXPECT_EQ(shown.value(1), S::error_can_not_option_other_bill());
    EXPECT_EQ(find(QStringLiteral("confirm_delete_button")), nullptr) << "refused before any dialog";
    nav->pop();

    // A debt receipt offers only edit and delete, and edit is refused.
    Bill debt = bill(31);
    debt.type = Bill::DebtReceive;
    auto *debtSheet = new BillPreviewSheet(debt);
    pushOverlay(home, OverlayKind::Sheet, debtSheet);
    EXPECT_EQ(debtSheet->action(BillPreviewContent::Action::Copy), nullptr);
    EXPECT_EQ(debtSheet->action(BillPreviewContent::Action::Refund), nullptr);
    tap(debtSheet->action(BillPreviewContent::Action::Edit));
    EXPECT_EQ(shown.last(), S::zhaiwu_can_not_edit());
    EXPECT_TRUE(opened.empty());

    // The database refuses the change-log row: nothing is deleted and the user is told.
    Bill mine = bill(32);
    mine.assetid = A;
    saveLocal(mine);
    awaitTask(DBProvider::db().run<void>([](SqlConnection &c) {
        c.execute(QStringLiteral(
            "CREATE TRIGGER no_log BEFORE INSERT ON user_log BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    }));
    auto *mineSheet = new BillPreviewSheet(mine);
    pushOverlay(home, OverlayKind::Sheet, mineSheet);
    tap(mineSheet->action(BillPreviewContent::Action::Delete));
    ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("confirm_delete_button")) != nullptr; }));
    tap(find(QStringLiteral("confirm_delete_button")));
    ASSERT_TRUE(waitFor([&] { return shown.contains(S::common_error_failed()); }));
    EXPECT_EQ(stored(32)->status, Bill::StatusChanged);
    EXPECT_DOUBLE_EQ(balance(A), 100);
    EXPECT_TRUE(waitFor([&] { return nav->depth() == 1 || nav->top()->name() != "loading_dialog"; }));
}

TEST_F(BillPreviewSheetTest, DeleteEventsCloseTheSheetOnlyForItsLinkedBills)
{
    Bill expense = bill(40);
    expense.extra = BillExtra();
    expense.extra->rfds = IdAmounts();
    expense.extra->rfds->set(41, 2);
    QPointer<BillPreviewSheet> sheet = new BillPreviewSheet(expense);
    pushOverlay(home, OverlayKind::Sheet, sheet);
    eventBus().sendEvent(QStringLiteral("bill.delete"));
    eventBus().sendEvent(QStringLiteral("bill.delete"), QVariant::fromValue(bill(99)));
    pumpEvents(20);
    EXPECT_FALSE(sheet.isNull()) << "an event without a bill or for another bill keeps it";
    eventBus().sendEvent(QStringLiteral("bill.delete"), QVariant::fromValue(bill(41)));
    EXPECT_TRUE(waitFor([&] { return sheet.isNull(); }));
}

} // namespace
