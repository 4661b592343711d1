// With DOVANE_SHOT_DIR set, saves pictures of the batch panel over a bill
// list and of the reimbursement page with a selection, light and dark.
#include "core/baoxiao/baoxiao_upgrade.h"
#include "core/kv/kv.h"
#include "core/routes/route_names.h"
#include "ui/baoxiao/bx_manage_page.h"
#include "ui/batch/batch_ui_fixture.h"
#include "ui/batch/bill_batch_list_hook.h"
#include "ui/batch/bill_batch_operation_panel.h"
#include "ui/billfilter/plain_bill_rows_model.h"
#include "ui/billlist/bill_list_delegate.h"

#include <QDir>
#include <QListView>

#include <gtest/gtest.h>

namespace {

// Produces pictures for a person to look at. Beyond the checks that the page loads and the files
// are written, nothing about the look is asserted.
class BatchScreensPicturesTest : public BatchUiFixture {
protected:
    QString shotDir() const { return qEnvironmentVariable("DOVANE_SHOT_DIR"); }
    // Events are pumped first so that pending layout and painting reach the picture. A missing
    // target directory makes save() return false and the test fail.
    void save(QWidget *w, const QString &name)
    {
        pumpEvents(50);
        EXPECT_TRUE(w->grab().save(QDir(shotDir()).filePath(name)));
    }
};

TEST_F(BatchScreensPicturesTest, PanelAndReimbursementPage)
{
    if (shotDir().isEmpty())
        GTEST_SKIP() << "DOVANE_SHOT_DIR not set";
    addAccount(1, 1000);
    const qint64 book = SessionContext::instance().currentBookId();
    QList<Bill> bills;
    const double amounts[] = { 32.5, 18, 120, 46.8, 9.9 };
    for (int i = 0; i < 5; ++i) {
        // Five bills on successive days (86400 seconds apart) with ids 100 to 104. The third is an
        // income among reimbursable ones, so the list shows both kinds.
        Bill b = bill(
            100 + i, i == 2 ? Bill::Income : Bill::Baoxiao, amounts[i], 1714550400 + i * 86400, 1, book);
        b.remark = QStringLiteral("Taxi %1").arg(i + 1);
        bills << entered(b);
    }
    // Without this flag the reimbursement page would show its upgrade step in place of the list.
    KV::saveUserBool(QString::fromLatin1(BaoxiaoUpgrade::kUpgradedKey), true);
    for (const QString &theme : { kThemeIdLight, QStringLiteral("dblack") }) {
        ThemeState::instance().setThemeId(theme);
        const QString suffix = theme == kThemeIdLight ? QStringLiteral("light") : QStringLiteral("dark");

        auto *page = new QWidget();
        auto *view = new QListView(page);
        view->setGeometry(0, 0, 420, 760);
        auto *model = new PlainBillRowsModel({ .showDate = true }, view);
        model->setBills(bills);
        // The delegate and hook work on the view, while the proxy sits between the plain rows and
        // the view. All of them have the view as parent and are deleted with it.
        auto *proxy = new BillBatchRowsProxy(view);
        proxy->setSourceModel(model);
        view->setModel(proxy);
        view->setItemDelegate(new BillListDelegate(view));
        new BillBatchListHook(view);
        nav->pushPage(page, QStringLiteral("list"));
        billBatchProvider().enterSelectionMode(bills[0]);
        billBatchProvider().toggleSelection(bills[3]);
        save(host.get(), QStringLiteral("batch_panel_%1.png").arg(suffix));
        // The provider outlives this page, so the selection has to end here or it would still be
        // on in the dark pass.
        billBatchProvider().exitSelectionMode();
        nav->pop();
        pumpEvents(400);

        auto *bx = new BxManagePage();
        nav->pushPage(bx, Routes::kBxManage);
        ASSERT_TRUE(waitFor([&] { return bx->loaded(); }));
        bx->toggleBillSelect(bx->bills().first());
        bx->toggleBillSelect(bx->bills().last());
        save(host.get(), QStringLiteral("bx_manage_selection_%1.png").arg(suffix));
        nav->pop();
        pumpEvents(400);
    }
    // The theme is process-wide state, so later tests in the same program get the light one back.
    ThemeState::instance().setThemeId(kThemeIdLight);
}

} // namespace
