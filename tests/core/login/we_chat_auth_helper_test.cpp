/*
 * Drives the WeChat sign-in down its two routes: through the installed kit, and through a QR page
 * when the kit cannot be used. A fake kit records what it is asked and answers when a test tells
 * it to, while the fixture collects the codes and counts the errors that the helper reports. Both
 * routes depend on a state value that startAuth creates anew, and an answer counts only if it
 * carries the latest one. The last tests check the address of the QR page and how the redirect
 * back is recognised.
 */
#include "core/login/we_chat_auth_helper.h"
#include "core/platform/social/social_kits.h"
#include "support/await.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

// A WeChat kit that is installed and hands back what the test says.
class FakeWeChatKit : public WeChatKit {
public:
    bool registerApp(const QString &, const QString &) override { return true; }
    // Throwing stands for a kit that fails to answer at all, which the helper has to survive as
    // well as a plain false.
    bool isInstalled() override
    {
        if (throws)
            throw std::runtime_error("kit gone");
        return installed;
    }
    // Only records the request and reports it as sent. No response follows by itself, so a test
    // can start a second authorisation before the first is answered.
    bool sendAuth(const QString &scope, const QString &state, bool) override
    {
        scopes << scope;
        states << state;
        return true;
    }
    void setResponseHandler(ResponseHandler h) override { handler = std::move(h); }
    // Calls the handler that was set last, so the helper has to have registered one before a test
    // responds.
    void respond(int error, const QString &code, const QString &state) { handler({ error, code, state }); }

    bool installed = true;
    bool throws = false;
    QStringList scopes;
    QStringList states;
    ResponseHandler handler;
};

class WeChatAuthHelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kit = std::make_shared<FakeWeChatKit>();
        SocialKits::setWeChat(kit);
        helper = std::make_unique<WeChatAuthHelper>();
        // The suffix shows which route a code came by, so one list is enough to check both the
        // code and its route.
        helper->init([this](const QString &code, bool web) { codes << (code + (web ? "/web" : "/kit")); },
            [this] { ++errors; });
    }
    void TearDown() override
    {
        // The reverse of the set-up: the helper goes first, then the kit it was created with is
        // taken out of the registry.
        helper.reset();
        SocialKits::resetForTest();
    }

    std::shared_ptr<FakeWeChatKit> kit;
    std::unique_ptr<WeChatAuthHelper> helper;
    QStringList codes;
    int errors = 0;
};

TEST_F(WeChatAuthHelperTest, KitResponsesCountOnlyWithTheCurrentState)
{
    awaitTask(helper->startAuth());
    ASSERT_EQ(kit->states.size(), 1);
    EXPECT_EQ(kit->scopes, QStringList { "snsapi_userinfo" });
    // The state is read from what the kit was sent, the same value that a real answer would bring
    // back.
    const QString first = kit->states.first();
    awaitTask(helper->startAuth());
    const QString second = kit->states.last();
    EXPECT_NE(first, second);

    kit->respond(0, QStringLiteral("c1"), first);
    EXPECT_TRUE(codes.isEmpty()) << "a code for the older authorisation is refused";
    EXPECT_EQ(errors, 1);
    // The state is current here, so the error code alone causes the refusal. It does not use the
    // state up: the next response carries the same state and is accepted.
    kit->respond(-2, QStringLiteral("c2"), second);
    EXPECT_EQ(errors, 2) << "a kit error ends in the error callback";
    kit->respond(0, QStringLiteral("c3"), second);
    EXPECT_EQ(codes, QStringList { "c3/kit" });
}

TEST_F(WeChatAuthHelperTest, WebCallbacksNeedACodeAndTheCurrentState)
{
    // Never started: no state, so nothing is accepted.
    helper->onWebAuthCallback(QStringLiteral("c0"), QStringLiteral("anything"));
    EXPECT_EQ(errors, 1);
    awaitTask(helper->startAuth());
    const QString state = *helper->currentState();
    // An empty code and a missing one are both errors even with the right state, which takes the
    // count from 1 to 3.
    helper->onWebAuthCallback(QString(), state);
    helper->onWebAuthCallback(std::nullopt, state);
    EXPECT_EQ(errors, 3);
    helper->onWebAuthCallback(QStringLiteral("c1"), QStringLiteral("other"));
    EXPECT_EQ(errors, 4);
    // The refused callbacks before this one left the state valid, so the right pair still gets
    // through.
    helper->onWebAuthCallback(QStringLiteral("c2"), state);
    EXPECT_EQ(codes, QStringList { "c2/web" });
}

TEST_F(WeChatAuthHelperTest, WithoutTheAppTheQrPageRunsAndItsResultIsChecked)
{
    kit->throws = true; // a kit that cannot answer counts as not installed
    QString shownUrl;
    std::optional<QStringList> answer;
    // The runner reads answer by reference, and it is still unset during the first run, which is
    // what closing the page without a result looks like.
    helper->setQrPageRunner([&](QString url, QString) -> QCoro::Task<std::optional<QStringList>> {
        shownUrl = url;
        co_return answer;
    });
    awaitTask(helper->startAuth());
    // The kit was never asked to authorise; only the page was opened.
    EXPECT_TRUE(kit->states.isEmpty());
    EXPECT_TRUE(codes.isEmpty()) << "a page closed without a result does nothing";
    EXPECT_EQ(errors, 0);
    const QString state = *helper->currentState();
    EXPECT_TRUE(shownUrl.contains(QStringLiteral("state=") + state + QStringLiteral("#wechat_redirect")));

    answer = QStringList { QStringLiteral("qr1"), state };
    // The page's answer names the state of the authorisation it was opened for.
    helper->setQrPageRunner([&](QString url, QString) -> QCoro::Task<std::optional<QStringList>> {
        // Each startAuth makes a new state before it opens the page, so the one read above is out
        // of date by now. Taking it from the address is the way to answer with the current one.
        const QString s = QUrlQuery(QUrl(url).query()).queryItemValue(QStringLiteral("state"));
        co_return QStringList { QStringLiteral("qr1"), s };
    });
    awaitTask(helper->startAuth());
    EXPECT_EQ(codes, QStringList { "qr1/web" });
}

TEST(WeChatAuthUrlTest, QrUrlCarriesTheAppTheEncodedRedirectAndTheState)
{
    // A state is 32 lower-case hex digits, and two calls in a row must differ, since the state is
    // what tells one authorisation from another.
    const QString state = WeChatAuthHelper::newState();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(state).hasMatch())
        << state.toStdString();
    EXPECT_NE(state, WeChatAuthHelper::newState());
    const QString url = WeChatAuthHelper::qrConnectUrl(state);
    const QString redirect = WeChatAuthHelper::redirectPage();
    EXPECT_TRUE(redirect.startsWith(QStringLiteral("https://")));
    EXPECT_TRUE(redirect.endsWith(QStringLiteral("/service/wechatauth.html")));
    EXPECT_TRUE(url.startsWith(QStringLiteral("https://open.weixin.qq.com/connect/qrconnect?appid=wx")));
    EXPECT_TRUE(
        url.contains(QStringLiteral("&redirect_uri=") + QString::fromLatin1(QUrl::toPercentEncoding(redirect))
            + QStringLiteral("&response_type=code&scope=snsapi_login&state=") + state
            + QStringLiteral("#wechat_redirect")));
    // Encoding turns the colon and slashes of the redirect into %3A and %2F, so the plain form
    // must not appear anywhere in the address.
    EXPECT_FALSE(url.contains(redirect)) << "the redirect goes encoded as one query value";
}

TEST(WeChatAuthUrlTest, RedirectIsTakenOnlyAtTheStartWithBothValues)
{
    const QString page = WeChatAuthHelper::redirectPage();
    struct Case {
        QString url;
        std::optional<QStringList> expect;
    };
    // The order of the parameters does not matter, %2B is decoded to a plus sign, and an empty
    // state counts as a missing one. The redirect page inside another address's query is not a
    // match, because only the beginning of the address counts.
    const Case cases[] = {
        { page + QStringLiteral("?code=C1&state=S1"), QStringList { "C1", "S1" } },
        { page + QStringLiteral("?state=S1&code=C%2B1"), QStringList { "C+1", "S1" } },
        { page + QStringLiteral("?code=C1&state="), std::nullopt },
        { page + QStringLiteral("?code=C1"), std::nullopt },
        { page + QStringLiteral("?state=S1"), std::nullopt },
        { QStringLiteral("https://evil.example/?next=") + page + QStringLiteral("?code=C1&state=S1"),
            std::nullopt },
        { QStringLiteral("https://open.weixin.qq.com/connect/qrconnect?code=C1&state=S1"), std::nullopt },
    };
    for (const Case &c : cases)
        EXPECT_EQ(WeChatAuthHelper::redirectResult(c.url), c.expect) << c.url.toStdString();
}

} // namespace
