// A credit card with an instalment plan, made through the client's own
// account form, instalment rules and writes against dovane-server: the
// billed periods move the card on the server, and the device's card, plan
// and totals follow the server's after the save, a restart, a refresh and a
// sync from the start.
#include "bean/user_log.h"
#include "core/asset/account_refresh.h"
#include "core/asset/asset_form.h"
#include "core/category/manage_presenter.h"
#include "core/cycle/installment/installment_amounts_rules.h"
#include "core/cycle/installment/installment_writes.h"
#include "core/network/api/asset_api.h"
#include "core/settings/labs/sync_reset.h"
#include "database/asset_dao.h"
#include "database/category_dao.h"
#include "server_flow_fixture.h"

namespace {

class CardInstalmentFlowTest : public ServerFlowFixture {
protected:
    qint64 cardHere(const QString &name, double balance)
    {
        AssetFormInput in;
        in.name = name;
        in.entered = balance;
        in.type.type = Asset::typeCredit;
        in.type.stype = Asset::stypeDefault;
        in.type.icon = QStringLiteral("ic");
        const Asset record = AssetFormRules::apply(Asset(userHere()), in, balance);
        AssetSubmitPresenter presenter;
        EXPECT_TRUE(awaitTask(presenter.submit(record, std::nullopt,
                                  UserLog::newAssetDiffLog(record.name, record.assetId, false, 0, balance)))
                        .ok());
        for (const Asset &a : awaitTask(AssetDao().listAllAssets(userHere(), -1)))
            if (a.name == name)
                return a.assetId;
        return -1;
    }

    // The card as the device stores it, with its plans.
    Asset cardOnDevice(qint64 id)
    {
        const std::optional<Asset> a = awaitTask(AssetDao().findById(id));
        EXPECT_TRUE(a.has_value());
        return a.value_or(Asset(userHere()));
    }

    double cardOnServer(qint64 id)
    {
        const APIResult<Asset> r = awaitTask(AssetAPI().info(userHere(), id), 30000);
        EXPECT_TRUE(r.isSuccess() && r.data);
        return r.data ? r.data->money : -1;
    }

    // What the accounts page, its credit group and the pickers show.
    struct Figures {
        double card = 0;
        double owed = 0;
        double withPlans = 0;
        bool operator==(const Figures &) const = default;
    };
    Figures figuresHere(qint64 id)
    {
        const Asset a = cardOnDevice(id);
        return { a.money, a.getInstallMoney(), a.getMoneyWithInstalment() };
    }
};

TEST_F(CardInstalmentFlowTest, BilledPeriodsMoveTheCardOnBothSidesAndARefreshKeepsThemTogether)
{
    Device &phone = device(QStringLiteral("phone"));
    use(phone);
    ASSERT_TRUE(
        registerHere(QStringLiteral("amy@example.com"), QStringLiteral("pass word"), QStringLiteral("Amy")));
    ASSERT_EQ(syncHere(), SyncStartResult::completed);
    EXPECT_TRUE(awaitTask(ManagePresenter().refresh(-1, 0)).ok());
    const std::optional<Category> food = awaitTask(CategoryDao().findDefaultCategory(userHere(), -1, 0));
    ASSERT_TRUE(food && food->id);
    const qint64 card = cardHere(QStringLiteral("Visa"), 1200);
    ASSERT_GT(card, 0);
    EXPECT_EQ(cardOnServer(card), 1200);

    // 6,000 over 12 periods with 120 of interest, from today: the first
    // period (500 + 10) is billed at once. The plan counts into the card's
    // debt, its interest does not.
    const QDate today = QDate::currentDate();
    Installment plan = Installment::newInstance();
    plan.name = QStringLiteral("Phone");
    plan.assetid = card;
    plan.data->asset = QStringLiteral("Visa");
    plan.data->cateid = food->id;
    plan.data->category = *food;
    InstallmentAmountsRules::AmountsInput in;
    in.start = QDateTime(today, QTime(0, 0));
    in.principal = QStringLiteral("6000");
    in.periods = QStringLiteral("12");
    in.fee = QStringLiteral("120");
    ASSERT_EQ(InstallmentAmountsRules::preCheck(plan, in, today), std::nullopt);
    InstallmentAmountsRules::applySubmission(plan, userHere(), true, false);
    const Result<InstallmentSubmitBean> saved = awaitTask(InstallmentWrites::submit(plan), 30000);
    ASSERT_TRUE(saved.ok());

    const Figures expected { 690, 5500, -4810 };
    EXPECT_EQ(cardOnServer(card), 690);
    EXPECT_EQ(figuresHere(card), expected) << "after the save";

    // A restart reads the device's own rows.
    use(device(QStringLiteral("laptop")));
    use(phone);
    EXPECT_EQ(figuresHere(card), expected) << "after a restart";

    // A balance the device got wrong is put right by a refresh.
    awaitTask(AssetDao().change(card, [](Asset &a) {
        a.money = 1200;
        return true;
    }));
    ASSERT_TRUE(awaitTask(AccountRefresh::takeServerAccounts(), 30000));
    EXPECT_EQ(figuresHere(card), expected) << "after a refresh";

    // And by a sync from the start: the pulled bills move nothing on the
    // device, the server's balances come with them.
    awaitTask(AssetDao().change(card, [](Asset &a) {
        a.money = 1200;
        return true;
    }));
    pumpUntil([] { return !DataSyncerV2::instance().isRunning(); }, 20000);
    ASSERT_TRUE(awaitTask(SyncReset::run(), 60000).ok());
    EXPECT_EQ(figuresHere(card), expected) << "after a sync reset";
    EXPECT_EQ(cardOnServer(card), 690);
}

} // namespace
