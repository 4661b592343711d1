// The app's own request layer and reply parsers against the real server
// for saving plans, refunds, reimbursements and batch changes: what the
// client sends is what the server reads, and every reply reads back into
// the records the pages store.
#include "server/shelf_test_support.h"

#include "common/deploy/security.h"
#include "core/network/api/asset_api.h"
#include "core/network/api/baoxiao_api.h"
#include "core/network/api/bill_api.h"
#include "core/network/api/bill_batch_api.h"
#include "core/network/api/saving_plan_api.h"
#include "core/network/api_environment.h"
#include "core/network/api_http_client.h"
#include "core/session/session_context.h"
#include "support/fixture_alive.h"
#include "support/test_signing.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

namespace {

template<typename T> T await(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

class ClientBillOpsTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        installTestSigning();
        fixture = std::make_unique<ServerFixture>(GetParam());
        // The server checks what the app signs with its deployment settings.
        fixture->config().signing = SigningConstants::fromDeploySettings();
        fixture->config().packageNames = QStringList { testDeviceFacts().packageName };
        ASSERT_TRUE(fixture->start());
        const QString base = fixture->server().baseUrl();
        ApiEnvironment env;
        env.apiHost = [base] { return base; };
        env.serverProxy = [] { return QString(); };
        env.signOut = [] {};
        env.toast = alive.guard([this](const QString &t) { toasts << t; });
        env.device = [] { return testDeviceFacts(); };
        env.languageCode = [] { return QStringLiteral("zh"); };
        env.countryCode = [] { return QStringLiteral("CN"); };
        env.timeZoneOffsetSec = [] { return qint64(28800); };
        ApiEnvironment::install(env);
        ApiHttpClient::dropShared();
        const ShelfUser user = makeShelfUser(*fixture, QStringLiteral("amy"));
        uid = user.id;
        SessionContext::instance().setAccount(uid, user.client.token());
    }
    void TearDown() override
    {
        alive.end();
        SessionContext::instance().setAccount(QString(), std::nullopt);
        ApiHttpClient::dropShared();
        ApiEnvironment::install(ApiEnvironment::defaults());
        fixture.reset();
        DeploySettings::resetForTest();
    }

    qint64 account(const char *name, double money) const
    {
        Asset a(uid);
        a.name = QString::fromLatin1(name);
        a.money = money;
        a.currency = QStringLiteral("CNY");
        const auto saved = await(AssetAPI().submit(uid, a, std::nullopt, std::nullopt));
        EXPECT_EQ(saved.ec, 200);
        return saved.data ? saved.data->asset.assetId : -1;
    }
    double balance(qint64 id) const
    {
        const auto a = await(AssetAPI().info(uid, id));
        return a.data ? a.data->money : -1;
    }
    Bill bill(qint64 id, int type, double money) const
    {
        Bill b;
        b.id = id;
        b.userid = uid;
        b.type = type;
        b.money = money;
        b.time = 1700000000;
        b.createtime = 1700000000;
        b.updatetime = 1700000000;
        b.status = Bill::StatusChanged;
        return b;
    }

    std::unique_ptr<ServerFixture> fixture;
    QString uid;
    QStringList toasts;
    FixtureAlive alive;
};

TEST_P(ClientBillOpsTest, SavingPlanDepositAndItsBillReadBackAsTheClientStoresThem)
{
    const qint64 cash = account("Cash", 100);
    const qint64 jar = account("Jar", 0);
    SavingPlan plan;
    plan.userid = uid;
    plan.name = QStringLiteral("Car");
    plan.color = QStringLiteral("326beb");
    plan.currency = QStringLiteral("CNY");
    plan.mode = SavingsMode::weekly52;
    plan.rule
        = Json { { "initialAmount", 100 }, { "increment", 1 }, { "period", 52 }, { "start", 1741132800 } };
    const auto saved = await(SavingPlanAPI().submit(uid, plan));
    ASSERT_EQ(saved.ec, 200) << toasts.join(u'|').toStdString();
    ASSERT_TRUE(saved.data);
    const QString planId = saved.data->planid;
    ASSERT_FALSE(planId.isEmpty());
    EXPECT_EQ(saved.data->mode, SavingsMode::weekly52);

    // The bill information as the deposit page builds it.
    const Json info { { "images", nullptr }, { "tags", { "t1" } }, { "outAssetId", cash },
        { "inAssetId", jar }, { "bookId", -1 } };
    const auto made
        = await(SavingPlanAPI().deposit(uid, planId, QStringLiteral("first"), 1741132800, info, 100));
    ASSERT_EQ(made.ec, 200) << toasts.join(u'|').toStdString();
    ASSERT_TRUE(made.data);
    EXPECT_TRUE(made.data->transaction.hasRecord());
    ASSERT_TRUE(made.data->bill);
    EXPECT_EQ(made.data->bill->type, Bill::Transfer);
    EXPECT_EQ(made.data->bill->fromid, cash);
    EXPECT_EQ(made.data->bill->targetid, jar);
    EXPECT_EQ(made.data->transaction.billid, made.data->bill->id);
    EXPECT_EQ(balance(cash), 0);
    EXPECT_EQ(balance(jar), 100);
    const auto plain
        = await(SavingPlanAPI().deposit(uid, planId, std::nullopt, 1741737600, Json::object(), 101));
    ASSERT_EQ(plain.ec, 200);
    EXPECT_FALSE(plain.data->bill);

    const auto listed = await(SavingPlanAPI().list(uid));
    ASSERT_TRUE(listed.data);
    ASSERT_EQ(listed.data->size(), 1);
    EXPECT_EQ(listed.data->first().transactions.size(), 2);

    ASSERT_EQ(await(SavingPlanAPI().cancelDeposit(uid, *made.data->transaction.transid)).ec, 200);
    EXPECT_EQ(balance(cash), 100);
    const auto gone = await(SavingPlanAPI().deleteSavingPlan(uid, planId, true));
    ASSERT_EQ(gone.ec, 200);
    EXPECT_EQ(gone.data, 1);
    EXPECT_TRUE(await(SavingPlanAPI().list(uid)).data->isEmpty());
}

TEST_P(ClientBillOpsTest, RefundReimbursementAndBatchRepliesReadAsThePagesExpect)
{
    const qint64 cash = account("Cash", 0);
    ASSERT_EQ(
        await(BillAPI().syncAll(uid, { bill(1, Bill::Spend, 100), bill(2, Bill::Baoxiao, 40) }, {})).ec, 200);

    const auto refunded = await(BillAPI().refund(uid, 1,
        BillAPI::refundValues(30.05, 1700000100, QStringLiteral(" back "), std::nullopt, cash, {},
            std::nullopt, QStringList { QStringLiteral("t1") })));
    ASSERT_EQ(refunded.ec, 200) << toasts.join(u'|').toStdString();
    ASSERT_EQ(refunded.data->size(), 2);
    const Bill &source = refunded.data->at(0);
    const Bill &refund = refunded.data->at(1);
    EXPECT_EQ(refund.type, Bill::Refund);
    EXPECT_EQ(refund.remark, QStringLiteral("back"));
    ASSERT_TRUE(source.extra && source.extra->rfds);
    EXPECT_TRUE(source.extra->rfds->contains(refund.id));
    EXPECT_DOUBLE_EQ(source.extra->getTotalRefundMoney(), 30.05);
    EXPECT_EQ(balance(cash), 30.05);

    const auto reimbursed = await(BaoxiaoAPI().baoxiao(
        uid, cash, 1700000200, {}, Json { { "2", { { "money", 40 } } } }, QString(), std::nullopt));
    ASSERT_EQ(reimbursed.ec, 200) << toasts.join(u'|').toStdString();
    ASSERT_TRUE(reimbursed.data && reimbursed.data->asset);
    EXPECT_EQ(reimbursed.data->asset->money, 70.05);
    ASSERT_EQ(reimbursed.data->bills.size(), 2);
    EXPECT_TRUE(reimbursed.data->bills.at(0).extra->hasBaoXiaoEdV2());
    EXPECT_EQ(reimbursed.data->bills.at(1).type, Bill::BaoxiaoRecord);
    const auto cancelled = await(BaoxiaoAPI().cancelBaoXiao(uid, QStringLiteral("[2]")));
    ASSERT_EQ(cancelled.ec, 200);
    EXPECT_EQ(cancelled.data, (QList<qint64> { 2 }));
    EXPECT_EQ(balance(cash), 30.05);

    ASSERT_EQ(await(BillBatchAPI().modify(uid, { 1, 2 },
                        BillBatchAPI::modifyValues(std::nullopt, std::nullopt, QStringLiteral("batch"),
                            std::nullopt, QStringList {}, 1)))
                  .ec,
        200);
    ASSERT_EQ(await(BillBatchAPI().deleteV2(uid, { 1 })).ec, 200);
    EXPECT_EQ(balance(cash), 0); // the refund went with its bill
    // The bill is gone from the server: a refund of it is refused.
    EXPECT_EQ(await(BillAPI().refund(uid, 1,
                        BillAPI::refundValues(1, 1700000300, QString(), std::nullopt, std::nullopt, {},
                            std::nullopt, std::nullopt)))
                  .ec,
        404);
}

INSTANTIATE_TEST_SUITE_P(Backends, ClientBillOpsTest, ::testing::ValuesIn(testBackends()),
    [](const ::testing::TestParamInfo<Backend> &info) { return std::string(backendName(info.param)); });

} // namespace
