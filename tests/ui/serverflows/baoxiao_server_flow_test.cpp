// A reimbursable expense reimbursed on the reimbursement page and the
// reimbursement cancelled again, against dovane-server: the server makes and
// removes the record and moves the receiving account, and the device follows.
#include "asset/asset_list_presenter.h"
#include "core/asset/asset_data_helper.h"
#include "core/functions.h"
#include "core/records/local_records.h"
#include "core/routes/route_names.h"
#include "core/session/session_context.h"
#include "database/bill_entry_dao.h"
#include "real_server_app_fixture.h"
#include "ui/baoxiao/baoxiao_action_panel.h"
#include "ui/baoxiao/boxiao_finish_sheet.h"
#include "ui/baoxiao/bx_manage_page.h"
#include "ui/billfilter/baoxiao_pack_detail_page.h"
#include "ui/navigator/named_routes.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/dialog_v2.h"

namespace {

// Takes one reimbursable expense through saving, reimbursement and cancellation in the running
// app, and checks the wallet after each step. Every balance is read twice: serverBalance asks the
// server through the second client `elsewhere`, and localBalance reads the device's own store, so
// an error on one side cannot hide behind the other. The steps build on each other: the wallet
// goes 100, 70, 100, 95, 65, and each figure is right only if the earlier ones were reached. The
// bills must be synced before the reimbursement page is opened, since the server does the
// reimbursing.
class BaoxiaoServerFlowTest : public RealServerAppFixture {
protected:
    // Asks for the whole account list and picks the id from it. The answer is -1 both for an
    // account not listed and for one without a "money" field; the wallet here stays above zero, so
    // -1 is never an expected figure.
    double serverBalance(qint64 id)
    {
        Json data;
        EXPECT_EQ(
            real.ask(elsewhere, QStringLiteral("asset/list"), { { QStringLiteral("status"), "-1" } }, &data),
            200);
        for (const Json &a : data.value("list", Json::array()))
            if (a.value("id", qint64(0)) == id)
                return a.value("money", -1.0);
        return -1;
    }
    // A failed read and a missing account both give -1, so a waitFor around this simply polls on
    // until the stored row holds the awaited figure.
    double localBalance(qint64 id)
    {
        const auto a = awaitTask(LocalRecords::account(id));
        return a.ok() && a.value() ? a.value()->money : -1;
    }
    // A bill without a "type" counts as -1 and so matches none of the types asked for here.
    size_t serverBillsOfType(int type)
    {
        size_t n = 0;
        for (const Json &b : real.bills(userId))
            n += b.value("type", -1) == type ? 1 : 0;
        return n;
    }
};

TEST_F(BaoxiaoServerFlowTest, AReimbursementAndItsCancellationMoveTheReceivingAccountOnTheServer)
{
    // A fatal failure inside a helper returns only from that helper; the wrapper is what ends the
    // test as well.
    ASSERT_NO_FATAL_FAILURE(signUpAndStart(QStringLiteral("amy@example.com")));
    // Her wallet of 100, made on her other device and brought here as the accounts page brings it.
    const Json wallet { { "id", -1 }, { "name", "Wallet" }, { "icon", "asset_cash" }, { "money", 100 },
        { "incount", 1 }, { "type", 1 }, { "stype", 11 } };
    Json made;
    ASSERT_EQ(
        real.ask(elsewhere, QStringLiteral("asset/submit"), { { "v", dumpJsonText(wallet) } }, &made), 200);
    const qint64 walletId = made["asset"].value("id", qint64(0));
    ASSERT_GT(walletId, 0);
    AssetListPresenter accounts;
    // The other client made the wallet, so it is fetched to the device before a bill here refers
    // to it.
    ASSERT_TRUE(awaitTask(accounts.fetchServer()).ok());

    // A reimbursable expense of 30 from it, as the entry page saves it, pushed.
    Bill b;
    b.id = generateId();
    b.userid = userId;
    b.bookId = BookManager::instance().getCurrentBookId();
    b.type = Bill::Baoxiao;
    b.money = 30;
    b.assetid = walletId;
    b.time = QDateTime::currentSecsSinceEpoch();
    b.createtime = b.updatetime = Bill::editTimeAfter(0);
    b.status = Bill::StatusChanged;
    BillSaveRequest save;
    save.bill = b;
    // The balance change travels in the same save as the bill: 30 leaves the wallet of 100, hence
    // the 70 expected on both sides after the sync.
    save.changes = AssetDataHelper::entryEffect(b);
    save.baseCurrency = SessionContext::instance().baseCurrency();
    awaitTask(BillEntryDao().saveWithBalances(std::move(save)));
    // A sync already under way may have begun before the save. Waiting for it to end makes the
    // sync awaited next one that starts with the bill already stored.
    ASSERT_TRUE(waitFor([] { return !DataSyncerV2::instance().isRunning(); }, 20000));
    ASSERT_TRUE(awaitTask(DataSyncerV2::instance().startSync(true), 30000));
    ASSERT_EQ(real.bills(userId).size(), 1u);
    EXPECT_DOUBLE_EQ(serverBalance(walletId), 70);
    EXPECT_DOUBLE_EQ(localBalance(walletId), 70);

    // Reimbursed in full into the wallet.
    NamedRoutes::push(Routes::kBxManage);
    ASSERT_TRUE(onTopRoute(Routes::kBxManage));
    // The pointer turns null when the page is destroyed, so the later waits can test it before
    // using it.
    QPointer<BxManagePage> page = window->findChild<BxManagePage *>();
    ASSERT_TRUE(page);
    // A first visit asks the server to bring the records to the current form.
    ASSERT_FALSE(page->upgraded());
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("baoxiao_upgrade_button")));
    ASSERT_TRUE(waitFor([&] { return page->upgraded(); }, 15000)) << toasts.join('|').toStdString();
    // Exactly one bill must be listed before first() is called below; on an empty list there would
    // be nothing to take.
    ASSERT_TRUE(waitFor([&] { return page->loaded() && page->bills().size() == 1; }))
        << toasts.join('|').toStdString();
    page->toggleBillSelect(page->bills().first());
    ASSERT_TRUE(page->actionPanel() && page->actionPanel()->finishForm());
    BoxiaoFinishSheet *form = page->actionPanel()->finishForm();
    const auto target = awaitTask(LocalRecords::account(walletId));
    ASSERT_TRUE(target.ok() && target.value());
    form->setTargetAccount(*target.value());
    // The form works out the amount from the selection: one bill of 30, so 30 in full.
    EXPECT_DOUBLE_EQ(form->finalMoney(), 30);
    form->doneButton()->click();
    ASSERT_TRUE(onTopRoute(QStringLiteral("baoxiao_confirm")));
    // static_cast checks nothing itself; the route name asserted just above is the ground for this
    // type.
    auto *dialog = static_cast<DVDialogV2 *>(nav()->top()->content());
    ASSERT_TRUE(dialog->confirmButton());
    dialog->confirmButton()->click();
    // The page empties its selection when the reimbursement is done, so this is the signal that
    // the server can be asked.
    ASSERT_TRUE(waitFor([&] { return page && page->selection().length() == 0; }, 15000))
        << toasts.join('|').toStdString();
    EXPECT_EQ(serverBillsOfType(21), 1u) << "the server made the record";
    EXPECT_DOUBLE_EQ(serverBalance(walletId), 100);
    // The server is read once, as its request has finished, but the device's copy is polled
    // because it may follow a little later.
    EXPECT_TRUE(waitFor([&] { return localBalance(walletId) == 100; })) << localBalance(walletId);

    // A lunch of 5 from the wallet, in no batch; the reimbursement's pack
    // page lists its own record alone.
    Bill lunch = b;
    // The copy keeps the expense's wallet, book and user. It needs its own id, or it would be
    // saved as the same bill.
    lunch.id = generateId();
    lunch.type = Bill::Spend;
    lunch.money = 5;
    lunch.createtime = lunch.updatetime = Bill::editTimeAfter(0);
    BillSaveRequest saveLunch;
    saveLunch.bill = lunch;
    saveLunch.changes = AssetDataHelper::entryEffect(lunch);
    saveLunch.baseCurrency = SessionContext::instance().baseCurrency();
    awaitTask(BillEntryDao().saveWithBalances(std::move(saveLunch)));
    ASSERT_TRUE(waitFor([] { return !DataSyncerV2::instance().isRunning(); }, 20000));
    ASSERT_TRUE(awaitTask(DataSyncerV2::instance().startSync(true), 30000));
    EXPECT_DOUBLE_EQ(serverBalance(walletId), 95);
    EXPECT_DOUBLE_EQ(localBalance(walletId), 95);
    std::optional<Bill> record;
    // The server chose the record's id, so the id is looked up there first and the device's copy
    // is then read by it.
    for (const Json &j : real.bills(userId))
        if (j.value("type", -1) == Bill::BaoxiaoRecord)
            record = awaitTask(LocalRecords::bill(j.value("id", qint64(0)), true, false)).value();
    ASSERT_TRUE(record);
    EXPECT_GT(record->packId, 0) << "the server gives the reimbursement's records a pack";
    // The row the grouped list folds the record into.
    Bill packRow;
    // This row is built in memory and handed to the page; the test does not save it.
    packRow.type = Bill::BaoxiaoPack;
    packRow.packId = record->packId;
    packRow.assetid = record->assetid;
    packRow.userid = record->userid;
    packRow.addPackBill(*record);
    NamedRoutes::push(
        Routes::kBaoxiaoPackDetail, { { QStringLiteral("bill"), QVariant::fromValue(packRow) } });
    ASSERT_TRUE(onTopRoute(Routes::kBaoxiaoPackDetail));
    QPointer<BaoxiaoPackDetailPage> pack = window->findChild<BaoxiaoPackDetailPage *>();
    ASSERT_TRUE(pack);
    ASSERT_TRUE(waitFor([&] { return pack && !pack->records().isEmpty(); }));
    // The lunch shares the wallet but not the pack, so a single entry shows that the page does not
    // go by account.
    ASSERT_EQ(pack->records().size(), 1);
    EXPECT_EQ(pack->records()[0].id, record->id);
    nav()->pop();
    ASSERT_TRUE(waitFor([&] { return !pack; }));

    // Cancelled: the record goes and the wallet gives the 30 back.
    page->onFilterTypeChanged(BXFilterType::All);
    // With the filter on All the expense is listed although it is reimbursed by now, and it can be
    // selected again.
    ASSERT_TRUE(waitFor([&] { return page->loaded() && !page->bills().isEmpty(); }));
    page->toggleBillSelect(page->bills().first());
    ASSERT_TRUE(awaitTask(page->onCancel(), 15000)) << toasts.join('|').toStdString();
    EXPECT_EQ(serverBillsOfType(21), 0u);
    // 95 less the 30 taken back is 65, which is also 100 less the expense of 30 and the lunch of
    // 5.
    EXPECT_DOUBLE_EQ(serverBalance(walletId), 65);
    EXPECT_TRUE(waitFor([&] { return localBalance(walletId) == 65; })) << localBalance(walletId);
}

} // namespace
