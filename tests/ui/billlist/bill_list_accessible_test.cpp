#include "bean/billlist/range_bill_list_day.h"
#include "core/routes/route_names.h"
#include "core/startup/service_wiring.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "support/presenter_fixture.h"
#include "ui/base/animations.h"
#include "ui/billlist/bill_list_delegate.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/navigator/nav_host.h"
#include "ui/settings/unsync_bill_list_page.h"

#include <QAccessible>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The rows the bill lists draw, as assistive tools see them.
class BillListAccessibleTest : public NavHost<PresenterFixture> {
protected:
    BillListAccessibleTest() { hostSize = QSize(480, 800); }
    void SetUp() override
    {
        NavHost<PresenterFixture>::SetUp();
        Animations::setInstant(true);
        // Bill rows name their kind through the record texts, as in the app.
        ServiceWiring::install();
    }
    Bill tea() const
    {
        Bill b = Bill::newInstance(uid, Bill::Spend, QStringLiteral("tea"), 1700000000, 12);
        b.id = 71;
        b.bookId = 1;
        b.status = Bill::StatusChanged;
        return b;
    }
    // The accessible row that says `spoken`, among the list's rows.
    static QAccessibleInterface *rowSaying(QAccessibleInterface *list, const QString &spoken)
    {
        for (int i = 0; i < list->childCount(); ++i)
            if (QAccessibleInterface *row = list->child(i); row && row->text(QAccessible::Name) == spoken)
                return row;
        return nullptr;
    }
};

// On the unsynced bills page, as a screen reader asks: the row speaks the
// bill's summary, and its Edit and Delete open the editor and the
// confirmation, as the detail sheet's buttons do.
TEST_F(BillListAccessibleTest, ARowOfARealListSpeaksItsSummaryAndItsActionsOpenTheEditorAndTheConfirmation)
{
    awaitTask(BillDao().insertOrReplace(tea()));
    NamedRoutes::push(Routes::kUnSyncBillList, {}, home);
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kUnSyncBillList; }));
    auto *page = qobject_cast<UnSyncBillListPage *>(nav->top()->content());
    ASSERT_TRUE(page && waitFor([&] { return page->loaded(); }));
    auto *view = page->findChild<QListView *>(QStringLiteral("unsync_bill_list"));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitFor([&] { return view->isVisible() && view->model()->rowCount() >= 2; }));
    int billRow = -1;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        if (!view->model()->index(r, 0).data(BillListModel::IsGroupRole).toBool())
            billRow = r;
    ASSERT_GE(billRow, 0);
    const BillRowData data
        = view->model()->index(billRow, 0).data(BillListModel::RowRole).value<BillRowData>();
    ASSERT_FALSE(data.a11yLabel.isEmpty());
    EXPECT_TRUE(data.a11yLabel.contains(QStringLiteral("tea"))) << data.a11yLabel.toStdString();

    struct Case {
        QString action;
        const char *route;
    } cases[] = { { S::common_edit(), "SubmitBillPage" }, { S::common_delete(), "bill_delete_dialog" } };
    for (const Case &c : cases) {
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->role(), QAccessible::List);
        QAccessibleInterface *row = rowSaying(list, data.a11yLabel);
        ASSERT_NE(row, nullptr) << "no row speaks the summary";
        EXPECT_EQ(row->role(), QAccessible::ListItem);
        EXPECT_EQ(list->indexOfChild(row), billRow);
        EXPECT_TRUE(view->viewport()
                        ->rect()
                        .translated(view->viewport()->mapToGlobal(QPoint(0, 0)))
                        .intersects(row->rect()));
        ASSERT_NE(row->actionInterface(), nullptr);
        const QStringList names = row->actionInterface()->actionNames();
        EXPECT_EQ(names,
            (QStringList {
                QAccessibleActionInterface::pressAction(), S::common_edit(), S::common_delete() }));
        const int depth = nav->depth();
        row->actionInterface()->doAction(c.action);
        ASSERT_TRUE(waitFor([&] { return nav->depth() > depth; })) << c.action.toStdString();
        EXPECT_EQ(topName(), QString::fromLatin1(c.route));
        nav->pop();
        ASSERT_TRUE(waitFor([&] { return nav->depth() == depth; }));
    }

    // The press opens the bill's detail, as a click on the row does.
    QAccessibleInterface *row = rowSaying(QAccessible::queryAccessibleInterface(view), data.a11yLabel);
    ASSERT_NE(row, nullptr);
    const int depth = nav->depth();
    row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(waitFor([&] { return nav->depth() > depth; }));
    EXPECT_EQ(topName(), Routes::kBillPreviewSheetV2);
    if (const QString dir = qEnvironmentVariable("DOVANE_SHOT_DIR"); !dir.isEmpty()) {
        pumpEvents(20);
        host->grab().save(dir + QStringLiteral("/bill_row_detail.png"));
    }
}

// Rows in batch form are check boxes and offer nothing to change; a group
// header speaks its title and totals; a reset of the list ends the old rows.
TEST_F(BillListAccessibleTest, BatchRowsAreCheckableHeadersOfferNoActionsAndRowsFollowTheList)
{
    QListView view(home);
    view.resize(400, 500);
    auto *model = new BillListModel(std::make_unique<RangeBillListDay>(false), &view);
    view.setModel(model);
    view.setItemDelegate(new BillListDelegate(&view));
    model->refresh({ tea() });
    view.show();
    ASSERT_EQ(model->rowCount(), 2);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->childCount(), 2);
    QAccessibleInterface *header = list->child(0);
    EXPECT_EQ(
        header->actionInterface()->actionNames(), QStringList { QAccessibleActionInterface::pressAction() });
    EXPECT_FALSE(header->text(QAccessible::Name).isEmpty());
    EXPECT_EQ(header->text(QAccessible::Name), model->index(0).data(Qt::AccessibleTextRole).toString());
    EXPECT_FALSE(header->state().checkable);
    QAccessibleInterface *bill = list->child(1);
    EXPECT_TRUE(bill->actionInterface()->actionNames().contains(S::common_edit()));
    EXPECT_FALSE(bill->state().checkable);

    BillItemOptions batch;
    batch.onCheckClicked = [](const Bill &) {};
    batch.isChecked = true;
    model->setRowOptions(batch);
    EXPECT_FALSE(bill->isValid()) << "the reset ended the old row";
    QAccessibleInterface *checked = list->child(1);
    ASSERT_NE(checked, nullptr);
    EXPECT_TRUE(checked->isValid());
    EXPECT_TRUE(checked->state().checkable);
    EXPECT_TRUE(checked->state().checked);
    EXPECT_EQ(
        checked->actionInterface()->actionNames(), QStringList { QAccessibleActionInterface::pressAction() });
    EXPECT_EQ(list->child(2), nullptr);
}

} // namespace
