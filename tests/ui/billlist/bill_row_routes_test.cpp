#include "common/records/record_services.h"
#include "core/bill/bill_preview_content.h"
#include "core/routes/route_names.h"
#include "core/startup/service_wiring.h"
#include "generated/l10n/s.h"
#include "support/presenter_fixture.h"
#include "ui/base/animations.h"
#include "ui/billlist/bill_item_widget.h"
#include "ui/billpreview/v2/bill_preview_sheet_v2.h"
#include "ui/navigator/nav_host.h"

#include <QAccessible>
#include <QTest>

namespace {

// Bill rows inside the app's navigator and routes.
class BillRowRoutesTest : public NavHost<PresenterFixture> {
protected:
    void SetUp() override
    {
        NavHost<PresenterFixture>::SetUp();
        Animations::setInstant(true);
        RecordServices::instance().text = [](const QString &key) { return ServiceWiring::messageText(key); };
        RecordServices::instance().generateId = [] { return qint64(71); };
    }
    void TearDown() override
    {
        // Back to the test binary's default: later suites in this process expect it.
        Animations::setInstant(true);
        RecordServices::reset();
        NavHost<PresenterFixture>::TearDown();
    }
    Bill record(qint64 id) const
    {
        Bill r;
        r.id = id;
        r.userid = uid;
        r.bookId = 1;
        r.type = Bill::BaoxiaoRecord;
        r.money = 10;
        r.status = Bill::StatusSynced;
        r.packId = 9;
        return r;
    }
    // The stand-in row a list folds records of one pack into.
    Bill pack(int records) const
    {
        Bill p;
        p.id = -1;
        p.userid = uid;
        p.type = Bill::BaoxiaoPack;
        p.packId = 9;
        p.status = Bill::StatusSynced;
        QList<Bill> inside;
        for (int i = 0; i < records; ++i)
            inside << record(60 + i);
        p.packBills = inside;
        return p;
    }
    QString tapRow(const Bill &bill)
    {
        auto *row = new BillItemWidget(0, bill, {}, home);
        row->resize(360, row->sizeHint().height());
        row->show();
        const int depth = nav->depth();
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(200, row->height() / 2));
        waitFor([&] { return nav->depth() > depth; }, 2000);
        return nav->depth() > depth ? topName() : QString();
    }
};

TEST_F(BillRowRoutesTest, APackOfOneActsAsItsRecordAndALargerPackOpensItsPage)
{
    EXPECT_EQ(tapRow(pack(1)), Routes::kBillPreviewSheetV2);
    // Neither class carries a meta-object of its own: found by their names.
    auto *sheet = static_cast<BillPreviewSheetV2 *>(
        nav->top()->findChild<QWidget *>(QStringLiteral("bill_preview_sheet_v2")));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->bill().id, 60) << "the record, not the stand-in pack";
    nav->pop();
    ASSERT_TRUE(waitFor([&] { return nav->depth() == 1; }));

    EXPECT_EQ(tapRow(pack(3)), Routes::kBaoxiaoPackDetail);
    EXPECT_NE(nav->top()->findChild<QWidget *>(QStringLiteral("baoxiao_pack_detail_page")), nullptr);
    // A pack is no bill of its own: its detail would offer nothing to change.
    EXPECT_TRUE(BillPreviewContent::actionsFor(pack(3)).isEmpty());
    EXPECT_FALSE(BillPreviewContent::actionsFor(record(60)).isEmpty());
}

// A row's spoken Edit and Delete do what the detail sheet's buttons do, as
// the app's routes install them.
TEST_F(BillRowRoutesTest, SpokenEditAndDeleteOpenTheEditorAndTheConfirmation)
{
    Bill spend = Bill::newInstance(uid, Bill::Spend, QStringLiteral("tea"), 1700000000, 12);
    spend.id = 71;
    spend.status = Bill::StatusSynced;
    struct Case {
        QString action;
        const char *route;
    } cases[] = { { S::common_edit(), "SubmitBillPage" }, { S::common_delete(), "bill_delete_dialog" } };
    for (const Case &c : cases) {
        auto *row = new BillItemWidget(0, spend, {}, home);
        row->show();
        // As a screen reader asks: through the row's accessible actions.
        QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(row);
        ASSERT_TRUE(spoken && spoken->actionInterface());
        ASSERT_TRUE(spoken->actionInterface()->actionNames().contains(c.action));
        const int depth = nav->depth();
        spoken->actionInterface()->doAction(c.action);
        ASSERT_TRUE(waitFor([&] { return nav->depth() > depth; })) << c.action.toStdString();
        EXPECT_EQ(topName(), QString::fromLatin1(c.route));
        nav->pop();
        ASSERT_TRUE(waitFor([&] { return nav->depth() == depth; }));
        delete row;
    }
}

} // namespace
