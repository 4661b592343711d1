/*
 * Runs the account, user, client and common API classes against a simulated peer and checks both
 * the form fields sent and the result, toast or sign-out that a reply leads to. Calls are run to
 * their end with awaitTask() or run(), then last() gives the recorded request. Order matters,
 * because the peer keeps accounts, codes, tokens and device records between the calls of a test. A
 * server refusal reaches the caller as ec 8888.
 */
#include "core/network/api/account_api.h"
#include "core/network/api/client_api.h"
#include "core/network/api/common_api.h"
#include "core/network/api/user_api.h"
#include "core/network/api_request_helper.h"
#include "support/wire_cases.h"

namespace {

class AccountApiTest : public ApiFixture { };

// Expected "pwd" when bindAccount() gets std::nullopt for the password: the field is still sent,
// holding a digest.
const QString kEmptyDigest = QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");

TEST_F(AccountApiTest, RegisterWithServerCheckedCodeThenSignIn)
{
    const QString account = QStringLiteral("new@example.com");
    // The second argument is the kind of code. The peer's lookup below takes account and kind, so
    // it must use the same 1 that goes out as "t".
    ASSERT_EQ(awaitTask(AccountAPI().getVerifyCode(account, 1)).ec, 200);
    EXPECT_EQ(last("account/getverifycode").formField("t"), "1");
    const QString code = peer->verificationCode(account, 1);
    ASSERT_FALSE(code.isEmpty());

    // A wrong code is refused by the server.
    const auto refused = awaitTask(AccountAPI().registerAccount(AccountAPI::registrationJson(
        QStringLiteral("Amy"), 1, QStringLiteral("pw"), QStringLiteral("000000"), account, std::nullopt)));
    // The refusal does not use up the real code, which is accepted in the registration below.
    EXPECT_EQ(refused.ec, 8888);
    EXPECT_EQ(toasts.last(), QStringLiteral("验证码错误"));

    // The padding tests trimming: the password must be trimmed before it is hashed, or the later
    // sign-in with "pw" would not match.
    const Json v = AccountAPI::registrationJson(
        QStringLiteral("  Amy "), 1, QStringLiteral(" pw "), code, account, std::nullopt);
    const auto registered = awaitTask(AccountAPI().registerAccount(v));
    ASSERT_EQ(registered.ec, 200);
    ASSERT_TRUE(registered.data->user.has_value());
    EXPECT_FALSE(registered.data->token->isEmpty());
    const Json sent = Json::parse(last("account/register").formField("v").toStdString());
    // Parsing and dumping both sides removes spacing differences. The int gender 1 goes out as the
    // string "1", a missing avatar as null.
    EXPECT_EQ(sent.dump(),
        Json::parse(R"({"name":"Amy","gender":"1","pwd":")"
            + Security::md5Hex(QStringLiteral("pw")).toStdString() + R"(","code":")" + code.toStdString()
            + R"(","account":"new@example.com","avatar":null})")
            .dump());

    const auto wrong = awaitTask(AccountAPI().login(account, QStringLiteral("nope")));
    EXPECT_EQ(wrong.ec, 8888);
    const auto ok = awaitTask(AccountAPI().login(account, QStringLiteral("pw")));
    ASSERT_EQ(ok.ec, 200);
    EXPECT_EQ(ok.data->user->id, registered.data->user->id);
    // The password never travels in clear.
    const QString pwd = last("account/login").formField("pwd");
    EXPECT_EQ(pwd, Security::md5Hex(QStringLiteral("pw")));
    // Hex digits need no percent-encoding, so the digest appears unchanged in the raw body.
    EXPECT_NE(last("account/login").body.indexOf("pwd=" + pwd.toLatin1()), -1);
}

TEST_F(AccountApiTest, SignInFieldsAndLoginErrorCallback)
{
    peer->addUser(QStringLiteral("a@b.c"), QStringLiteral("pw"));
    int taken = 0;
    // The handler takes over server code 40002: it runs once and no toast appears, yet the awaited
    // result still reports 8888.
    const auto result = awaitTask(AccountAPI().login(QStringLiteral("a@b.c"), QStringLiteral("bad"),
        buildOnRequestErrorWithExtraMsg(40002, [&](const QString &) { ++taken; })));
    EXPECT_EQ(result.ec, 8888);
    EXPECT_EQ(taken, 1);
    EXPECT_TRUE(toasts.isEmpty());
    // No "fr" here, as nobody is signed in.
    EXPECT_EQ(fieldNames(last("account/login")), (QStringList { "v", "pwd" }));
}

TEST_F(AccountApiTest, BindingsAndDevices)
{
    const QString uid = signIn();
    ASSERT_EQ(awaitTask(AccountAPI().getVerifyCode(QStringLiteral("amy@new.com"), 3)).ec, 200);
    const QString code = peer->verificationCode(QStringLiteral("amy@new.com"), 3);
    const auto bound
        = awaitTask(AccountAPI().bindAccount(uid, QStringLiteral("amy@new.com"), code, std::nullopt));
    ASSERT_EQ(bound.ec, 200);
    EXPECT_EQ(bound.data->id, uid); // read under "user"
    EXPECT_EQ(bound.json->value("bound", std::string()), "account");
    // QList equality compares order as well as values, so this fixes the whole form, with "fr"
    // last.
    EXPECT_EQ(last("account/bindaccount").formFields(),
        (QList<F> { { "uid", uid }, { "account", "amy@new.com" }, { "code", code }, { "pwd", kEmptyDigest },
            { "fr", uid } }));

    // WeChat identity already bound to someone else: the page's tips, no toast.
    const QString other = peer->addUser(QStringLiteral("other@x.y"), QStringLiteral("pw"));
    // The other user must hold the session while binding wx-1, so that the identity is taken when
    // uid tries it. The session then returns to uid with a newly issued token.
    holdAccount(other, peer->issueToken(other));
    ASSERT_EQ(awaitTask(AccountAPI().bindWX(heldUser(), QStringLiteral("wx-1"), false)).ec, 200);
    holdAccount(uid, peer->issueToken(uid));
    QString tips;
    const auto clash = awaitTask(AccountAPI().bindWX(uid, QStringLiteral("wx-1"), true,
        buildOnRequestErrorWithExtraMsg(40006, [&](const QString &m) { tips = m; })));
    EXPECT_EQ(clash.ec, 8888);
    EXPECT_EQ(tips, QStringLiteral("该微信已绑定其他账号"));
    EXPECT_FALSE(toasts.contains(tips));
    EXPECT_EQ(last("account/bindwx").formField("webauth"), "1");

    // Devices: each sign-in is recorded; one can be removed.
    ASSERT_EQ(awaitTask(AccountAPI().login(QStringLiteral("amy@new.com"), QString())).ec, 200);
    const auto records = awaitTask(AccountAPI().getLoginRecords(uid));
    // One record, from the sign-in just above: signIn() and issueToken() leave none. The ASSERT
    // also guards the [0] accesses.
    ASSERT_EQ(records.data->size(), 1);
    const qint64 id = (*records.data)[0].id;
    EXPECT_TRUE((*records.data)[0].iscurrent);
    EXPECT_EQ(awaitTask(AccountAPI().removeLoginRecord(uid, id, QStringLiteral("dev-1"))).ec, 200);
    EXPECT_EQ(last("account/removelogin").formFields(),
        (QList<F> { { "uid", uid }, { "did", QString::number(id) }, { "v", "dev-1" }, { "fr", uid } }));
    EXPECT_TRUE(awaitTask(AccountAPI().getLoginRecords(uid)).data->isEmpty());
}

TEST_F(AccountApiTest, LogoutKillsTheTokenAndTheNextReplySignsOut)
{
    const QString uid = signIn();
    ASSERT_EQ(awaitTask(AccountAPI().logout(uid)).ec, 200);
    // logout() itself does not count as a sign-out. The client reacts only to the next reply:
    // updateConfig() is refused and the count rises to 1.
    EXPECT_EQ(signOuts, 0);
    EXPECT_EQ(awaitTask(UserAPI().updateConfig(uid, Json { { "tagon", 1 } })).ec, 8888);
    EXPECT_EQ(signOuts, 1);
}

TEST_F(AccountApiTest, WireFormOfTheOtherOperations)
{
    const QString uid = signIn();
    const Json apple { { "userIdentifier", "a" }, { "authorizationCode", "b" }, { "identityToken", "c" },
        { "givenName", "d" } };
    // The lambdas capture by reference, which works because the loop below runs them while uid and
    // apple are alive. Rows leave out "fr". Enums go out as numbers, for example
    // LoginPlatform::WeChat as "7".
    const WireCase cases[] = {
        { "loginByWX", [&] { run(AccountAPI().loginByWX(QStringLiteral("wxc"), false)); }, "account/loginwx",
            { { "wxcode", "wxc" }, { "webauth", "0" } } },
        { "resetPassword",
            [&] {
                // Unlike login(), this sends the password as given, so the caller must hash it
                // first; the deleteAccount row passes a digest too.
                run(AccountAPI().resetPassword(
                    QStringLiteral("a@b"), QStringLiteral("md5"), QStringLiteral("123")));
            },
            "account/setpwd", { { "account", "a@b" }, { "code", "123" }, { "pwd", "md5" } } },
        { "bindApple", [&] { run(AccountAPI().bindApple(uid, apple)); }, "account/bindapple",
            { { "uid", uid }, { "v", QString::fromStdString(apple.dump()) } } },
        { "unbind", [&] { run(AccountAPI().unbind(uid, int(LoginPlatform::WeChat))); }, "account/unbind",
            { { "uid", uid }, { "pt", "7" } } },
        { "deleteThirdAccount",
            [&] { run(AccountAPI().deleteThirdAccount(7, QString(), QStringLiteral("tok"), true)); },
            "account/cancelthirdaccount",
            { { "pt", "7" }, { "ptuid", "" }, { "access_token", "tok" }, { "webauth", "1" } } },
        { "updateConfig",
            [&] {
                run(UserAPI().updateConfig(uid, Json { { "weekstart", "sun" } }));
            },
            "user/updateconfig", { { "uid", uid }, { "v", R"({"weekstart":"sun"})" } } },
        { "updateInfo",
            [&] {
                run(UserAPI().updateInfo(uid, Json { { "name", "新名字" } }));
            },
            "user/update", { { "uid", uid }, { "v", R"({"name":"新名字"})" } } },
        { "getUploadToken", [&] { run(CommonAPI().getUploadToken(uid, UploadFileType::importFile)); },
            "common/uploadtoken", { { "uid", uid }, { "dt", "3" } } },
        { "checkFeedback2", [&] { run(ClientAPI().checkFeedback2(uid)); }, "client/checkfeedback2",
            { { "uid", uid } } },
        { "deleteAccount",
            [&] { run(AccountAPI().deleteAccount(uid, Security::md5Hex(QStringLiteral("secret")))); },
            "account/cancelaccount",
            { { "uid", uid }, { "pwd", Security::md5Hex(QStringLiteral("secret")) } } },
    };
    for (const WireCase &c : cases) {
        c.call();
        expectWire(server, c);
    }
    // Goes past the wire form: the peer has also stored the value sent by the updateConfig row.
    EXPECT_EQ(peer->userConfigs(uid)["weekstart"], "sun");
}

TEST_F(AccountApiTest, ClientInitSendsNewInstallOnlyWhenAsked)
{
    const QString uid = signIn();
    const auto first = awaitTask(ClientAPI().init(uid, -1, true));
    ASSERT_EQ(first.ec, 200);
    // The flag goes out as "newinstall" 1; the second call below shows that false drops the field
    // instead of sending "0".
    EXPECT_EQ(last("client/init").formFields(),
        (QList<F> { { "uid", uid }, { "v", "-1" }, { "newinstall", "1" }, { "fr", uid } }));
    EXPECT_EQ((*first.json)["configs"]["version"], 7); // the caller reads the raw data
    run(ClientAPI().init(uid, 7, false));
    EXPECT_EQ(fieldNames(last("client/init")), (QStringList { "uid", "v", "fr" }));
}

TEST_F(AccountApiTest, HomeActivityFailureIsSilentAndNeverSignsOut)
{
    const QString uid = signIn();
    // A dead token signs the user out in the logout test. Here it may change nothing but the
    // result, so homeActivity() must stay clear of both toast and sign-out handling.
    peer->failNext("active/home", ApiFault::DeadToken);
    EXPECT_EQ(awaitTask(ClientAPI().homeActivity(uid)).ec, 8888);
    peer->failNext("active/home", ApiFault::EmptyMessage);
    EXPECT_EQ(awaitTask(ClientAPI().homeActivity(uid)).ec, 500);
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_EQ(signOuts, 0);
}

} // namespace
