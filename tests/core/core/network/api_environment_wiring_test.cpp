/*
 * Checks that the environment built for the request layer reads the account holder, the deploy
 * settings, the toast sink and the texts, and that hooks from the caller take the place of its
 * defaults. The first fixture calls the built functions directly. The second installs them
 * globally and posts to a local server, so a reply travels through the request layer to the
 * account holder. Both change process-wide state, which TearDown has to put back.
 */
#include "core/network/api_environment_wiring.h"

#include "account/account_manager.h"
#include "common/deploy/deploy_settings.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "core/network/api_http_client.h"
#include "core/network/common_request.h"
#include "core/network/parser/value_parsers.h"
#include "generated/l10n/s/network.h"
#include "peer/api_peer.h"
#include "support/await.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ApiEnvironmentWiringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AccountManager::resetForTest();
        // The sink captures this, so TearDown has to remove it before the fixture is destroyed; a
        // later toast would otherwise write into a dead list.
        setToastSink([this](const ToastRequest &r) { toasts << r.text; });
    }
    void TearDown() override
    {
        setToastSink(nullptr);
        AccountManager::resetForTest();
        // Undoes the api_host_china override of the host test, which would otherwise stay in force
        // for later tests.
        DeploySettings::resetForTest();
    }
    QStringList toasts;
};

TEST_F(ApiEnvironmentWiringTest, FollowsTheAccountHolder)
{
    const ApiEnvironment env = ApiEnvironmentWiring::build();
    EXPECT_FALSE(env.signedIn());
    ASSERT_TRUE(AccountManager::instance().onPreLogin(Json { { "id", "u42" } }, QStringLiteral("tok")));
    // Read at each request, not copied at start-up.
    EXPECT_TRUE(env.signedIn());
    EXPECT_EQ(env.loginUserId(), QStringLiteral("u42"));
    EXPECT_EQ(env.heldToken(), QStringLiteral("tok"));
    // Removing the token alone ends the signed-in state; the user id set by the login is not
    // touched here.
    AccountManager::instance()._setToken(std::nullopt);
    EXPECT_FALSE(env.signedIn());
}

TEST_F(ApiEnvironmentWiringTest, ToastsAndTexts)
{
    const ApiEnvironment env = ApiEnvironmentWiring::build();
    env.toast(QStringLiteral("Request failed"));
    EXPECT_EQ(toasts, QStringList { "Request failed" });
    for (const char *key : { "network_error_retry", "network_error_timeout", "network_error_common",
             "network_error_connection" })
        EXPECT_FALSE(env.text(QString::fromLatin1(key)).isEmpty()) << key;
    EXPECT_EQ(env.text(QStringLiteral("network_error_timeout")), S::network_error_timeout());
}

TEST_F(ApiEnvironmentWiringTest, HostProxyAndSignOutHooks)
{
    DeploySettings::overrideForTest(QStringLiteral("api_host_china"), QStringLiteral("https://api.test/"));
    // Built without hooks, the host falls back to the deploy setting and the proxy is the empty
    // string.
    const ApiEnvironment fallback = ApiEnvironmentWiring::build();
    EXPECT_EQ(fallback.apiHost(), QStringLiteral("https://api.test/"));
    EXPECT_EQ(fallback.serverProxy(), QString());

    QString host = QStringLiteral("https://a.test/");
    int signOuts = 0;
    ApiEnvironmentHooks hooks;
    hooks.apiHost = [&] { return host; };
    hooks.serverProxy = [] { return QStringLiteral("127.0.0.1:8888"); };
    hooks.signOut = [&] { ++signOuts; };
    const ApiEnvironment env = ApiEnvironmentWiring::build(hooks);
    // Changed after build: the hook captures host by reference, so getting b.test rather than
    // a.test shows that apiHost() calls the hook when it is used.
    host = QStringLiteral("https://b.test/");
    EXPECT_EQ(env.apiHost(), QStringLiteral("https://b.test/"));
    EXPECT_EQ(env.serverProxy(), QStringLiteral("127.0.0.1:8888"));
    env.signOut();
    EXPECT_EQ(signOuts, 1);
}

// The request layer wired to the real account holder, over HTTP against the
// stand-in: a dead token signs the holder out.
class ForcedSignOutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KV::resetForTest(dir.filePath(QStringLiteral("settings.json")));
        KV::clearHooksForTest();
        KV::setCipher([](const QString &p) { return p; }, [](const QString &c) { return c; });
        KV::init();
        AccountManager::resetForTest();
        AccountManager::SessionHooks session;
        // Counts sign-outs through the session hook of the account holder, not through a hook of
        // the environment, so the test sees the holder's own sign-out.
        session.resetUserSwitches = [this] { ++signOuts; };
        AccountManager::setSessionHooks(session);
        setToastSink([this](const ToastRequest &r) { toasts << r.text; });

        ASSERT_TRUE(server.start());
        peer = std::make_unique<ApiPeer>(
            server, SigningConstants::fromDeploySettings(), QStringLiteral("com.test.pkg"));
        ApiEnvironmentHooks hooks;
        hooks.apiHost = [this] { return server.baseUrl(); };
        hooks.device = [] {
            ApiDeviceFacts facts;
            facts.packageName = QStringLiteral("com.test.pkg");
            facts.buildNumber = QStringLiteral("42");
            return facts;
        };
        ApiEnvironmentWiring::install(hooks);
        // Drops a shared client left from earlier, so the next request starts with one made under
        // this environment.
        ApiHttpClient::dropShared();
    }
    void TearDown() override
    {
        ApiHttpClient::dropShared();
        ApiEnvironment::install(ApiEnvironment::defaults());
        // Stopping the server first means no request can reach the peer while it is being
        // destroyed.
        server.stop();
        peer.reset();
        setToastSink(nullptr);
        AccountManager::setSessionHooks({});
        AccountManager::resetForTest();
        KV::resetForTest();
        KV::clearHooksForTest();
    }

    QString signIn(const QString &account)
    {
        const QString user = peer->addUser(account, QStringLiteral("secret"));
        const QString token = peer->issueToken(user);
        // Goes straight to the account holder with a token the peer issued, so no login request is
        // sent.
        EXPECT_TRUE(AccountManager::instance().onPreLogin(Json { { "id", toStd(user) } }, token));
        return token;
    }

    QTemporaryDir dir;
    StandInServer server;
    std::unique_ptr<ApiPeer> peer;
    QStringList toasts;
    int signOuts = 0;
};

TEST_F(ForcedSignOutTest, SeveralDeadTokenRepliesSignOutOnce)
{
    const QString token = signIn(QStringLiteral("amy@example.com"));
    peer->killToken(token);
    std::vector<QCoro::Task<APIResult<EmptyValue>>> pending;
    // All three are posted before the first is awaited, so they are under way together and each
    // gets its own 8888 reply.
    for (int i = 0; i < 3; ++i)
        pending.push_back(CommonRequest(QStringLiteral("book"), QStringLiteral("list")).post(EmptyParser()));
    for (auto &task : pending)
        EXPECT_EQ(awaitTask(std::move(task)).ec, 8888);
    // Leaves time for a queued second sign-out to run, so the count of 1 is not just read too
    // early.
    pumpEvents(50);
    EXPECT_EQ(signOuts, 1);
    EXPECT_FALSE(AccountManager::instance().isSignedIn());
    EXPECT_FALSE(AccountManager::instance().token().has_value());
    EXPECT_EQ(toasts.size(), 3); // each reply still shows its message

    // A later session with a live token stays signed in.
    signIn(QStringLiteral("ben@example.com"));
    EXPECT_EQ(
        awaitTask(CommonRequest(QStringLiteral("book"), QStringLiteral("list")).post(EmptyParser())).ec, 200);
    EXPECT_TRUE(AccountManager::instance().isSignedIn());
    EXPECT_EQ(signOuts, 1);
}

TEST_F(ForcedSignOutTest, OtherRefusalsKeepTheUserSignedIn)
{
    signIn(QStringLiteral("amy@example.com"));
    // A failure with another code, 500 here instead of 8888, must leave the session alone.
    peer->failNext("book/list", ApiFault::EmptyMessage);
    EXPECT_EQ(
        awaitTask(CommonRequest(QStringLiteral("book"), QStringLiteral("list")).post(EmptyParser())).ec, 500);
    EXPECT_TRUE(AccountManager::instance().isSignedIn());
    EXPECT_EQ(signOuts, 0);
}

} // namespace
