// A saving plan's deposit with its transfer bill, made through the client's
// own account form, plan editor rules and writes against dovane-server, and
// the bill and balances it moves on every device of the user.
#include "bean/user_log.h"
#include "core/asset/asset_form.h"
#include "core/savingplan/saving_plan_form.h"
#include "core/savingplan/saving_plan_writes.h"
#include "database/asset_dao.h"
#include "server_flow_fixture.h"

namespace {

// Each helper works on the device last passed to `use`, so the same call gives another device's
// accounts once the test switches.
class SavingPlanServerFlowTest : public ServerFlowFixture {
protected:
    // An everyday account made as the account form saves one.
    Asset accountHere(const QString &name, double balance)
    {
        // The form's rules are applied to a blank Asset of the signed-in user, as for an account
        // that does not exist yet, and the log sent along records its balance going from 0 to
        // `balance`.
        AssetFormInput in;
        in.name = name;
        in.entered = balance;
        in.type.type = Asset::typeCommon;
        in.type.stype = Asset::stypeDefault;
        in.type.icon = QStringLiteral("ic");
        const Asset record = AssetFormRules::apply(Asset(userHere()), in, balance);
        AssetSubmitPresenter presenter;
        EXPECT_TRUE(awaitTask(presenter.submit(record, std::nullopt,
                                  UserLog::newAssetDiffLog(record.name, record.assetId, false, 0, balance)))
                        .ok());
        // Read again by name, so the test works with the row as this device stored it. When
        // nothing was stored the result is a blank Asset, which is why the test checks assetId
        // before it goes on.
        return byName(name).value_or(Asset(userHere()));
    }

    std::optional<Asset> byName(const QString &name)
    {
        // The list is read from the database at each call, so a balance is never one remembered
        // from before a write or a sync. The first match wins, so a test must give its accounts
        // different names.
        for (const Asset &a : awaitTask(AssetDao().listAllAssets(userHere(), -1)))
            if (a.name == name)
                return a;
        return std::nullopt;
    }

    // An account that is not found reads as the money of a blank Asset, so a missing row shows up
    // as a wrong balance and not as an error.
    double balanceHere(const QString &name) { return byName(name).value_or(Asset(userHere())).money; }
};

TEST_F(SavingPlanServerFlowTest, ADepositWithABillMovesTheMoneyOnEveryDevice)
{
    Device &phone = device(QStringLiteral("phone"));
    Device &laptop = device(QStringLiteral("laptop"));
    use(phone);
    ASSERT_TRUE(
        registerHere(QStringLiteral("amy@example.com"), QStringLiteral("pass word"), QStringLiteral("Amy")));
    const Asset wallet = accountHere(QStringLiteral("Wallet"), 500);
    const Asset savings = accountHere(QStringLiteral("Savings"), 0.1);
    ASSERT_GT(wallet.assetId, 0);
    ASSERT_GT(savings.assetId, 0);

    // A flexible plan of 1000 from today, as its editor builds it.
    const qint64 start = SavingPlanForm::dayStart(QDate::currentDate());
    // The target goes in as text, as a user types it. `rule.rule` holds a value to build the plan
    // from only when the check passed, hence the assertion before it is dereferenced.
    const SavingPlanForm::RuleCheck rule
        = SavingPlanForm::checkCustom(QStringLiteral("1000"), start, std::nullopt);
    ASSERT_TRUE(rule.ok()) << rule.refusal.toStdString();
    SavingPlanForm::PlanInput in;
    in.userId = userHere();
    in.name = QStringLiteral("Holiday");
    in.colorHex = QStringLiteral("FF8800");
    in.currency = SessionContext::instance().baseCurrency();
    in.mode = SavingsMode::custom;
    const Result<SavingPlan> plan
        = awaitTask(SavingPlanWrites::submit(userHere(), SavingPlanForm::buildPlan(in, *rule.rule)));
    ASSERT_TRUE(plan.ok());
    ASSERT_FALSE(plan.value().planid.isEmpty());

    // 0.1 + 0.2 in the money rule, not in floating point.
    SavingPlanWrites::Deposit d;
    // The deposit refers to the plan by the id in the server's reply, so the plan has to be
    // submitted, and its id found not empty, first.
    d.planId = plan.value().planid;
    d.amount = 0.2;
    d.time = start + 3600;
    // billsHere files bills under their remark, so this text is the key by which the bill is found
    // on both devices.
    d.remark = QStringLiteral("first deposit");
    // These two accounts become the ends of the transfer: `outAssetId` is expected as the bill's
    // fromid and `inAssetId` as its targetid. The bookId of -1 is the default book.
    d.billInfo = Json { { "images", nullptr }, { "outAssetId", wallet.assetId },
        { "inAssetId", savings.assetId }, { "bookId", -1 } };
    const Result<SavingPlanDepositResult> deposited = awaitTask(SavingPlanWrites::deposit(userHere(), d));
    ASSERT_TRUE(deposited.ok());
    ASSERT_TRUE(deposited.value().bill.has_value());
    const qint64 billId = deposited.value().bill->id;

    // Stored here from the reply, and kept as it is by the next sync.
    for (int pass = 0; pass < 2; ++pass) {
        // The first pass sees only what the deposit call stored, as the sync comes at the end of
        // the body. Wallet goes from 500 to 499.8 and Savings from 0.1 to 0.3. Were the sync to
        // apply the bill once more, the second pass would find 499.6 and 0.5.
        SCOPED_TRACE(pass == 0 ? "from the reply" : "after a sync");
        const std::map<QString, Bill> here = billsHere();
        ASSERT_EQ(here.count("first deposit"), 1u);
        const Bill &b = here.at("first deposit");
        EXPECT_EQ(b.id, billId);
        EXPECT_EQ(b.type, Bill::Transfer);
        EXPECT_DOUBLE_EQ(b.money, 0.2);
        EXPECT_EQ(b.fromid, wallet.assetId);
        EXPECT_EQ(b.targetid, savings.assetId);
        EXPECT_DOUBLE_EQ(balanceHere(QStringLiteral("Wallet")), 499.8);
        EXPECT_DOUBLE_EQ(balanceHere(QStringLiteral("Savings")), 0.3);
        ASSERT_EQ(syncHere(), SyncStartResult::completed);
    }

    // The laptop has a database of its own that has not seen the deposit, so the bill found there
    // must have come from the server. The equal id shows that it is the same record and not a
    // second bill with the same remark.
    use(laptop);
    ASSERT_TRUE(signInHere(QStringLiteral("amy@example.com"), QStringLiteral("pass word")));
    ASSERT_EQ(syncHere(), SyncStartResult::completed);
    const std::map<QString, Bill> there = billsHere();
    ASSERT_EQ(there.count("first deposit"), 1u);
    EXPECT_EQ(there.at("first deposit").id, billId);
    EXPECT_DOUBLE_EQ(there.at("first deposit").money, 0.2);
}

} // namespace
