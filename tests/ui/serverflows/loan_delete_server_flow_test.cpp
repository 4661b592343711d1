// A loan account deleted from its details page, against dovane-server: the
// bills that go with it leave the server too, so the next sync does not bring
// them back, and no other account's balance moves on either side. And the
// refresh of balances after a sync: a bill the server will never take does
// not keep it from writing, a bill not sent yet does.
#include "../chooser/account_sheet_pick.h"
#include "asset/asset_list_presenter.h"
#include "core/asset/account_refresh.h"
#include "core/asset/asset_data_helper.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "core/records/local_records.h"
#include "core/routes/route_names.h"
#include "core/session/session_context.h"
#include "database/bill_entry_dao.h"
#include "real_server_app_fixture.h"
#include "ui/asset/asset_helper.h"
#include "ui/asset/debtloan/pay_debt_page.h"
#include "ui/navigator/named_routes.h"

#include <set>

namespace {

class LoanDeleteServerFlowTest : public RealServerAppFixture {
protected:
    qint64 makeAccount(const Json &record)
    {
        Json made;
        EXPECT_EQ(
            real.ask(elsewhere, QStringLiteral("asset/submit"), { { "v", dumpJsonText(record) } }, &made),
            200);
        return made["asset"].value("id", qint64(0));
    }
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
    double localBalance(qint64 id)
    {
        const auto a = awaitTask(LocalRecords::account(id));
        return a.ok() && a.value() ? a.value()->money : -1;
    }
    std::set<int> serverTypes()
    {
        std::set<int> out;
        for (const Json &b : real.bills(userId))
            out.insert(b.value("type", -1));
        return out;
    }
    std::set<int> localTypes(qint64 account)
    {
        std::set<int> out;
        const auto bills = awaitTask(LocalRecords::billsOfAccount(account));
        EXPECT_TRUE(bills.ok());
        if (bills.ok())
            for (const Bill &b : bills.value())
                out.insert(b.type);
        return out;
    }
    // A bill of the entry page's kinds, stored with the moves the entry page
    // gives it (debt acts have their own pages and moves: `collect`).
    qint64 save(int type, double money, qint64 assetId, qint64 fromId, qint64 targetId,
        std::optional<qint64> book = std::nullopt)
    {
        Bill b;
        b.id = generateId();
        b.userid = userId;
        b.bookId = book.value_or(BookManager::instance().getCurrentBookId());
        b.type = type;
        b.money = money;
        b.assetid = assetId;
        b.fromid = fromId;
        b.targetid = targetId;
        b.time = QDateTime::currentSecsSinceEpoch();
        b.createtime = b.updatetime = Bill::editTimeAfter(0);
        b.status = Bill::StatusChanged;
        BillSaveRequest request;
        request.bill = b;
        request.changes = AssetDataHelper::entryEffect(b);
        request.baseCurrency = SessionContext::instance().baseCurrency();
        awaitTask(BillEntryDao().saveWithBalances(std::move(request)));
        return b.id;
    }
    // Collects `money` and `interest` on the loan into `into` on the pay page
    // its details open; the page closes once the server took the bills.
    void collect(qint64 loan, qint64 into, const QString &money, const QString &interest)
    {
        const auto held = awaitTask(LocalRecords::account(loan));
        ASSERT_TRUE(held.ok() && held.value());
        KV::saveUserInt(ChooseAssetSheetV2::modeKey(), ChooseAssetSheetV2::kModeList);
        NamedRoutes::push(
            Routes::kDebtAssetDetail, { { QStringLiteral("asset"), QVariant::fromValue(*held.value()) } });
        ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("debt_detail_pay")));
        QPointer<PayDebtPage> page;
        ASSERT_TRUE(waitFor([&] {
            page = topName() == Routes::kPayDebt ? qobject_cast<PayDebtPage *>(nav()->top()->content())
                                                 : nullptr;
            return page && page->isVisible();
        })) << topName().toStdString();
        for (const auto &[field, text] :
            { std::pair { "debt_money_input", money }, { "debt_interest_input", interest } }) {
            auto *edit = page->findChild<QLineEdit *>(QString::fromLatin1(field));
            ASSERT_TRUE(edit) << field;
            edit->setFocus();
            QTest::keyClicks(edit, text);
        }
        ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("debt_account_row")));
        ASSERT_NO_FATAL_FAILURE(pickAccountInSheet(nav(), into));
        ASSERT_TRUE(waitFor([&] { return page && page->rows()->account.has_value(); }));
        ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("debt_save_button")));
        ASSERT_TRUE(waitFor([&] { return !page; }, 20000)) << toasts.join('|').toStdString();
        nav()->popUntil([](Route *) { return false; });
        ASSERT_TRUE(waitFor([&] { return nav()->depth() == 1; })) << topName().toStdString();
    }
    // startSync's argument forces past the throttle (the sign-in's own sync
    // has just run); a reset first forgets the pull positions.
    bool sync(bool reset)
    {
        waitFor([] { return !DataSyncerV2::instance().isRunning(); }, 20000);
        if (reset)
            DataSyncerV2::instance().reset();
        return awaitTask(DataSyncerV2::instance().startSync(true), 30000);
    }
};

TEST_F(LoanDeleteServerFlowTest, ItsCollectionsAndInterestLeaveTheServerAndStayGoneAfterASync)
{
    ASSERT_NO_FATAL_FAILURE(signUpAndStart(QStringLiteral("amy@example.com")));
    const qint64 wallet = makeAccount(Json { { "id", -1 }, { "name", "Wallet" }, { "icon", "asset_cash" },
        { "money", 100 }, { "incount", 1 }, { "type", 1 }, { "stype", 11 } });
    const qint64 loan = makeAccount(Json { { "id", -1 }, { "name", "To Dan" }, { "icon", "asset_loan" },
        { "money", 300 }, { "incount", 0 }, { "type", 5 }, { "stype", 52 } });
    ASSERT_GT(wallet, 0);
    ASSERT_GT(loan, 0);
    AssetListPresenter accounts;
    ASSERT_TRUE(awaitTask(accounts.fetchServer()).ok());

    // Dan pays back 100 into the wallet with 20 of interest, collected on the
    // loan's own page as a person does; a lunch of 10 is the wallet's alone.
    ASSERT_NO_FATAL_FAILURE(collect(loan, wallet, QStringLiteral("100"), QStringLiteral("20")));
    ASSERT_NO_FATAL_FAILURE(save(Bill::Spend, 10, wallet, -1, -1));
    ASSERT_TRUE(sync(false));
    ASSERT_EQ(serverTypes(), (std::set<int> { Bill::Spend, Bill::DebtReceive, Bill::InterestIncome }));
    // 100 + 100 + 20 - 10 on both sides; the loan owes 200 more.
    EXPECT_DOUBLE_EQ(serverBalance(wallet), 210);
    EXPECT_DOUBLE_EQ(localBalance(wallet), 210);
    EXPECT_DOUBLE_EQ(serverBalance(loan), 200);
    EXPECT_DOUBLE_EQ(localBalance(loan), 200);

    const auto held = awaitTask(LocalRecords::account(loan));
    ASSERT_TRUE(held.ok() && held.value());
    NamedRoutes::push(
        Routes::kDebtAssetDetail, { { QStringLiteral("asset"), QVariant::fromValue(*held.value()) } });
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("debt_detail_delete")));
    ASSERT_TRUE(waitFor([&] { return dialogMessage() == AssetHelper::deleteMessage(*held.value()); }))
        << topName().toStdString();
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("confirm_delete_button")));
    ASSERT_NO_FATAL_FAILURE(typeConfirmCode());
    ASSERT_TRUE(waitFor(
        [&] {
            const auto a = awaitTask(LocalRecords::account(loan));
            return a.ok() && !a.value();
        },
        20000))
        << toasts.join('|').toStdString();

    EXPECT_EQ(serverTypes(), std::set<int> { Bill::Spend });
    EXPECT_EQ(serverBalance(loan), -1) << "the account is gone on the server";
    // The deletion gives nothing back to the wallet ("Account balance will
    // not be returned"), on either side, through a plain sync and a reset
    // that pulls everything again.
    EXPECT_DOUBLE_EQ(serverBalance(wallet), 210);
    EXPECT_DOUBLE_EQ(localBalance(wallet), 210);
    for (const bool reset : { false, true }) {
        ASSERT_TRUE(sync(reset)) << reset;
        EXPECT_EQ(localTypes(wallet), std::set<int> { Bill::Spend }) << reset;
        EXPECT_EQ(serverTypes(), std::set<int> { Bill::Spend }) << reset;
        EXPECT_DOUBLE_EQ(serverBalance(wallet), 210) << reset;
        EXPECT_DOUBLE_EQ(localBalance(wallet), 210) << reset;
    }
}

// A lunch saved into a book she is not a member of (one she was taken out
// of) is never taken by the server. Her other device's income still reaches
// this device's wallet through the refresh that ends the next sync; a bill
// not sent yet keeps a refresh from writing, as before.
TEST_F(LoanDeleteServerFlowTest, ABillTheServerNeverTakesKeepsNoRefreshFromWriting)
{
    ASSERT_NO_FATAL_FAILURE(signUpAndStart(QStringLiteral("una@example.com")));
    const qint64 wallet = makeAccount(Json { { "id", -1 }, { "name", "Wallet" }, { "icon", "asset_cash" },
        { "money", 100 }, { "incount", 1 }, { "type", 1 }, { "stype", 11 } });
    ASSERT_GT(wallet, 0);
    AssetListPresenter accounts;
    ASSERT_TRUE(awaitTask(accounts.fetchServer()).ok());

    const qint64 refused = save(Bill::Spend, 10, wallet, -1, -1, qint64(424242));
    EXPECT_DOUBLE_EQ(localBalance(wallet), 90);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const Json income { { "id", generateId() }, { "bookid", -1 }, { "type", Bill::Income }, { "money", 50 },
        { "time", now }, { "assetid", wallet }, { "cateid", -1 }, { "userid", toStd(userId) },
        { "remark", "" }, { "createtime", now }, { "updatetime", now }, { "status", 2 } };
    const Json v { { "bills",
        Json { { "changelist", dumpJsonText(Json::array({ income })).toStdString() } } } };
    ASSERT_EQ(real.ask(elsewhere, QStringLiteral("bill/syncall"), { { "v", dumpJsonText(v) } }), 200);
    EXPECT_DOUBLE_EQ(serverBalance(wallet), 150);

    ASSERT_TRUE(sync(false));
    EXPECT_TRUE(waitFor([&] { return localBalance(wallet) == 150; })) << localBalance(wallet);
    for (const Json &b : real.bills(userId))
        EXPECT_NE(b.value("id", qint64(0)), refused) << "the server took the bill";
    const std::optional<Bill> kept = awaitTask(BillDao().findById(QVariant(refused)));
    ASSERT_TRUE(kept.has_value()) << "the refused bill stays on the device";
    EXPECT_EQ(kept->status, Bill::StatusChanged);

    // A bill not sent yet: the refresh leaves her balance alone until the
    // sync has sent it.
    save(Bill::Spend, 5, wallet, -1, -1);
    EXPECT_DOUBLE_EQ(localBalance(wallet), 145);
    EXPECT_FALSE(awaitTask(AccountRefresh::takeServerAccounts(), 30000));
    EXPECT_DOUBLE_EQ(localBalance(wallet), 145);
    ASSERT_TRUE(sync(false));
    EXPECT_DOUBLE_EQ(serverBalance(wallet), 145);
    EXPECT_TRUE(waitFor([&] { return localBalance(wallet) == 145; })) << localBalance(wallet);
}

} // namespace
