// A loan account deleted from its details page, against dovane-server: the
// bills that go with it leave the server too, so the next sync does not bring
// them back, and no other account's balance moves on either side.
#include "asset/asset_list_presenter.h"
#include "core/asset/asset_data_helper.h"
#include "core/functions.h"
#include "core/records/local_records.h"
#include "core/routes/route_names.h"
#include "core/session/session_context.h"
#include "database/bill_entry_dao.h"
#include "real_server_app_fixture.h"
#include "ui/asset/asset_helper.h"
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
    void save(int type, double money, qint64 assetId, qint64 fromId, qint64 targetId)
    {
        Bill b;
        b.id = generateId();
        b.userid = userId;
        b.bookId = BookManager::instance().getCurrentBookId();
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

    // Dan pays back 100 into the wallet with 20 of interest; a lunch of 10 is
    // the wallet's alone.
    ASSERT_NO_FATAL_FAILURE(save(Bill::DebtReceive, 100, loan, -1, wallet));
    ASSERT_NO_FATAL_FAILURE(save(Bill::InterestIncome, 20, -1, loan, wallet));
    ASSERT_NO_FATAL_FAILURE(save(Bill::Spend, 10, wallet, -1, -1));
    ASSERT_TRUE(sync(false));
    ASSERT_EQ(serverTypes(), (std::set<int> { Bill::Spend, Bill::DebtReceive, Bill::InterestIncome }));
    // Each side keeps its own figure through the deletion (how the two
    // figure a collection is the balance rule's business, not this test's).
    const double walletBefore = serverBalance(wallet);
    const double walletHere = localBalance(wallet);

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
    // A plain sync and a reset that pulls everything again.
    for (const bool reset : { false, true }) {
        ASSERT_TRUE(sync(reset)) << reset;
        EXPECT_EQ(localTypes(wallet), std::set<int> { Bill::Spend }) << reset;
        EXPECT_EQ(serverTypes(), std::set<int> { Bill::Spend }) << reset;
        EXPECT_DOUBLE_EQ(serverBalance(wallet), walletBefore) << reset;
        EXPECT_DOUBLE_EQ(localBalance(wallet), walletHere) << reset;
    }
}

} // namespace
