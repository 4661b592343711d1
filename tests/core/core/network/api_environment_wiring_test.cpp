#include "core/network/api_environment_wiring.h"

#include "account/account_manager.h"
#include "core/config/deploy_settings.h"
#include "core/functions.h"
#include "generated/l10n/s.h"

#include <gtest/gtest.h>

namespace {

class ApiEnvironmentWiringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AccountManager::resetForTest();
        setToastSink([this](const ToastRequest &r) { toasts << r.text; });
    }
    void TearDown() override
    {
        setToastSink(nullptr);
        AccountManager::resetForTest();
        DeploySettings::resetForTest();
    }
    QStringList toasts;
};

TEST_F(ApiEnvironmentWiringTest, FollowsTheAccountHolder)
{
    const ApiEnvironment env = ApiEnvironmentWiring::build();
    EXPECT_FALSE(env.signedIn());
    ASSERT_TRUE(AccountManager::instance().onPreLogin(Json{{"id", "u42"}}, QStringLiteral("tok")));
    // Read at each request, not copied at start-up.
    EXPECT_TRUE(env.signedIn());
    EXPECT_EQ(env.loginUserId(), QStringLiteral("u42"));
    EXPECT_EQ(env.heldToken(), QStringLiteral("tok"));
    AccountManager::instance()._setToken(std::nullopt);
    EXPECT_FALSE(env.signedIn());
}

TEST_F(ApiEnvironmentWiringTest, ToastsAndTexts)
{
    const ApiEnvironment env = ApiEnvironmentWiring::build();
    env.toast(QStringLiteral("Request failed"));
    EXPECT_EQ(toasts, QStringList{"Request failed"});
    for (const char *key : {"network_error_retry", "network_error_timeout", "network_error_common",
                            "network_error_connection"})
        EXPECT_FALSE(env.text(QString::fromLatin1(key)).isEmpty()) << key;
    EXPECT_EQ(env.text(QStringLiteral("network_error_timeout")), S::network_error_timeout());
}

TEST_F(ApiEnvironmentWiringTest, HostProxyAndSignOutHooks)
{
    DeploySettings::overrideForTest(QStringLiteral("api_host_china"), QStringLiteral("https://api.test/"));
    const ApiEnvironment fallback = ApiEnvironmentWiring::build();
    EXPECT_EQ(fallback.apiHost(), QStringLiteral("https://api.test/"));
    EXPECT_EQ(fallback.serverProxy(), QString());
    fallback.signOut(); // logged, harmless

    QString host = QStringLiteral("https://a.test/");
    int signOuts = 0;
    ApiEnvironmentHooks hooks;
    hooks.apiHost = [&] { return host; };
    hooks.serverProxy = [] { return QStringLiteral("127.0.0.1:8888"); };
    hooks.signOut = [&] { ++signOuts; };
    const ApiEnvironment env = ApiEnvironmentWiring::build(hooks);
    host = QStringLiteral("https://b.test/");
    EXPECT_EQ(env.apiHost(), QStringLiteral("https://b.test/"));
    EXPECT_EQ(env.serverProxy(), QStringLiteral("127.0.0.1:8888"));
    env.signOut();
    EXPECT_EQ(signOuts, 1);
}

} // namespace
