#include "modules/accounts.h"
#include "server/server_fixture.h"
#include "util/secrets.h"
#include "util/server_log.h"

#include "common/time/clock.h"

#include <gtest/gtest.h>

#include <sodium.h>

namespace {

constexpr qint64 kStartMs = 1'800'000'000'000;

class AccountTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        if (GetParam() == Backend::Postgres && !postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL cluster given (DOVANE_TEST_PG)";
        Clock::setInstance(clock);
        fixture = std::make_unique<ServerFixture>(GetParam());
        ASSERT_TRUE(fixture->start());
    }
    void TearDown() override
    {
        fixture.reset();
        Clock::setInstance(nullptr);
    }
    TestClient client() const { return fixture->client(); }
    TestClient::Answer askCode(const QString &address, int purpose = 1) const
    {
        return client().post(
            QStringLiteral("account/getverifycode"), { { "v", address }, { "t", QString::number(purpose) } });
    }
    TestClient::Answer registerWith(
        const QString &address, const QString &code, const QString &password = QStringLiteral("pw1")) const
    {
        const Json v { { "name", "Ann" }, { "gender", "0" }, { "pwd", toStd(Security::md5Hex(password)) },
            { "code", toStd(code) }, { "account", toStd(address) }, { "avatar", nullptr } };
        return client().post(QStringLiteral("account/register"), { { "v", dumpJsonText(v) } });
    }
    TestClient::Answer login(const QString &address, const QString &password) const
    {
        return client().post(
            QStringLiteral("account/login"), { { "v", address }, { "pwd", Security::md5Hex(password) } });
    }
    void advance(qint64 seconds) { clock->advanceMs(seconds * 1000); }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(kStartMs);
    std::unique_ptr<ServerFixture> fixture;
};

TEST_P(AccountTest, RegistersWithTheOutboxCodeAndSignsInWithThePassword)
{
    const QString address = QStringLiteral("ann@example.org");
    const auto sent = askCode(address);
    ASSERT_EQ(sent.ec(), 200);
    const QString code = fixture->outboxCode(address);
    ASSERT_EQ(code.size(), AccountRules::kCodeLength);
    // The digest the client checks a typed code against.
    EXPECT_EQ(fromStd(sent.data().value("v", std::string())),
        Security::md5Hex(address + QStringLiteral("#d$") + code));

    const auto reg = registerWith(address, code);
    ASSERT_EQ(reg.ec(), 200) << dumpJsonText(reg.envelope).toStdString();
    const Json &d = reg.data();
    EXPECT_EQ(d["user"].value("email", std::string()), "ann@example.org");
    EXPECT_EQ(d["user"].value("name", std::string()), "Ann");
    EXPECT_TRUE(d["books"].is_array());
    EXPECT_TRUE(d["userconfigs"].is_object());
    const QString token = fromStd(d.value("token", std::string()));
    EXPECT_GE(token.size(), 32);

    TestClient signedIn = client();
    signedIn.setToken(token);
    const auto init = signedIn.post(QStringLiteral("client/init"));
    EXPECT_EQ(init.data()["userinfo"].value("id", std::string()), d["user"].value("id", std::string()));

    EXPECT_EQ(login(QStringLiteral("ANN@example.org "), QStringLiteral("pw1")).ec(), 200);
    EXPECT_EQ(login(address, QStringLiteral("pw2")).innerCode(), ErrorCode::kWrongPassword);
    EXPECT_EQ(login(QStringLiteral("nobody@example.org"), QStringLiteral("pw1")).innerCode(),
        ErrorCode::kWrongPassword);

    // Only digests are stored: neither the token nor the client's password digest.
    Sql sql = fixture->server().context().store.plain();
    for (const Row &r : sql.select(QStringLiteral("SELECT token_digest FROM tokens")))
        EXPECT_NE(r.value(QStringLiteral("token_digest")).toString(), token);
    const auto user = sql.one(QStringLiteral("SELECT password_hash FROM users WHERE email = ?"), { address });
    ASSERT_TRUE(user);
    const QString hash = user->value(QStringLiteral("password_hash")).toString();
    EXPECT_TRUE(hash.startsWith(QStringLiteral("$argon2id$"))) << hash.toStdString();
    EXPECT_FALSE(hash.contains(Security::md5Hex(QStringLiteral("pw1"))));
    EXPECT_FALSE(sql.one(QStringLiteral("SELECT 1 AS x FROM verify_codes WHERE code_digest = ?"), { code }));

    // Nothing secret reached the log.
    for (const QString &line : ServerLog::recentForTest()) {
        EXPECT_FALSE(line.contains(code)) << line.toStdString();
        EXPECT_FALSE(line.contains(token)) << line.toStdString();
        EXPECT_FALSE(line.contains(Security::md5Hex(QStringLiteral("pw1")))) << line.toStdString();
    }
}

// A digest stored with older, costlier settings (libsodium's 64 MiB
// "interactive" ones) still signs its owner in, and is then stored afresh
// with the current ones; the password stays the only one that works.
TEST_P(AccountTest, ADigestOfOlderSettingsSignsInAndIsStoredAfresh)
{
    const QString address = QStringLiteral("old@example.org");
    ASSERT_EQ(askCode(address).ec(), 200);
    ASSERT_EQ(registerWith(address, fixture->outboxCode(address)).ec(), 200);
    const QByteArray pw = Security::md5Hex(QStringLiteral("pw1")).toLatin1();
    char old[crypto_pwhash_STRBYTES];
    ASSERT_EQ(
        crypto_pwhash_str_alg(old, pw.constData(), size_t(pw.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13),
        0);
    Sql sql = fixture->server().context().store.plain();
    sql.exec(QStringLiteral("UPDATE users SET password_hash = ? WHERE email = ?"),
        { QString::fromLatin1(old), address });
    auto stored = [&] {
        const auto r
            = sql.one(QStringLiteral("SELECT password_hash FROM users WHERE email = ?"), { address });
        return r ? r->value(QStringLiteral("password_hash")).toString() : QString();
    };
    EXPECT_TRUE(Secrets::passwordDigestIsOld(stored()));

    EXPECT_EQ(login(address, QStringLiteral("pw2")).innerCode(), ErrorCode::kWrongPassword);
    EXPECT_EQ(stored(), QString::fromLatin1(old)); // a wrong password changes nothing
    EXPECT_EQ(login(address, QStringLiteral("pw1")).ec(), 200);
    const QString fresh = stored();
    EXPECT_NE(fresh, QString::fromLatin1(old));
    EXPECT_TRUE(fresh.startsWith(QStringLiteral("$argon2id$"))) << fresh.toStdString();
    EXPECT_FALSE(Secrets::passwordDigestIsOld(fresh)) << fresh.toStdString();

    EXPECT_EQ(login(address, QStringLiteral("pw1")).ec(), 200);
    EXPECT_EQ(stored(), fresh);
    EXPECT_EQ(login(address, QStringLiteral("pw2")).innerCode(), ErrorCode::kWrongPassword);
}

// The default book's categories exist from registration on, in the
// language the app registered in, and listing them adds none.
TEST_P(AccountTest, RegistrationGivesTheDefaultBookItsCatalogueOnce)
{
    auto registerIn = [&](const QString &address, const QByteArray &language, const QByteArray &region = {}) {
        EXPECT_EQ(askCode(address).ec(), 200);
        const Json v { { "name", "Ann" }, { "gender", "0" }, { "pwd", toStd(Security::md5Hex("pw")) },
            { "code", toStd(fixture->outboxCode(address)) }, { "account", toStd(address) },
            { "avatar", nullptr } };
        const auto a = client().postRaw(QStringLiteral("account/register"),
            TestClient::formBody({ { "v", dumpJsonText(v) } }), [&](QList<QPair<QByteArray, QByteArray>> &h) {
                h.append({ "Clang", language });
                if (!region.isEmpty())
                    h.append({ "CRegion", region });
            });
        EXPECT_EQ(a.ec(), 200) << a.envelope.dump();
        TestClient c = client();
        c.setToken(fromStd(a.data().value("token", std::string())));
        return std::make_pair(fromStd(a.data()["user"].value("id", std::string())), c);
    };
    const auto [enId, en] = registerIn(QStringLiteral("en@example.org"), "en");
    const QString zhId = registerIn(QStringLiteral("zh@example.org"), "zh_CN").first;
    Sql sql = fixture->server().context().store.plain();
    auto stored = [&](const QString &userId) {
        std::vector<QString> names;
        for (const Row &r : sql.select(
                 QStringLiteral("SELECT name FROM category WHERE bookid = -1 AND userid = ? ORDER BY id"),
                 { userId }))
            names.push_back(r.value(QStringLiteral("name")).toString());
        return names;
    };
    const std::vector<QString> enNames = stored(enId);
    ASSERT_FALSE(enNames.empty());
    EXPECT_EQ(enNames.size(), stored(zhId).size());
    EXPECT_NE(enNames.front(), stored(zhId).front()) << "each in the language it registered in";
    // Hong Kong sends the language "zh" and the region "HK": traditional names.
    const QString hkId = registerIn(QStringLiteral("hk@example.org"), "zh", "HK").first;
    ASSERT_EQ(stored(hkId).size(), enNames.size());
    EXPECT_NE(stored(hkId), stored(zhId)) << "traditional, not simplified";
    EXPECT_EQ(stored(registerIn(QStringLiteral("cn@example.org"), "zh", "CN").first), stored(zhId));

    size_t listed = 0;
    for (int i = 0; i < 2; ++i) {
        const auto a = en.post(QStringLiteral("category/listv2"), { { "uid", enId }, { "bookid", "-1" } });
        ASSERT_EQ(a.ec(), 200);
        listed = 0;
        for (const Json &root : a.data()["list"])
            listed += 1 + (root.contains("sublist") ? root["sublist"].size() : 0);
    }
    EXPECT_EQ(listed, enNames.size());
    EXPECT_EQ(stored(enId), enNames);
}

TEST_P(AccountTest, CodesAreSingleUseExpireAndBelongToTheirPurpose)
{
    const QString address = QStringLiteral("bob@example.org");
    ASSERT_EQ(askCode(address).ec(), 200);
    const QString first = fixture->outboxCode(address);
    advance(AccountRules::kCodeLifetimeSec + 1);
    EXPECT_EQ(registerWith(address, first).innerCode(), ErrorCode::kCodeExpired);

    ASSERT_EQ(askCode(address).ec(), 200);
    const QString second = fixture->outboxCode(address);
    EXPECT_NE(second, first);
    EXPECT_EQ(registerWith(address, first).innerCode(), ErrorCode::kWrongCode);
    ASSERT_EQ(registerWith(address, second).ec(), 200);
    // Used up, and the address is taken now.
    EXPECT_NE(registerWith(address, second).ec(), 200);
    EXPECT_EQ(askCode(address).innerCode(), ErrorCode::kAccountExists);

    // A password reset takes a code of its own purpose and signs the old sessions out.
    advance(AccountRules::kCodeGapSec + 1);
    ASSERT_EQ(askCode(address, AccountRules::ResetPassword).ec(), 200);
    const QString reset = fixture->outboxCode(address);
    const auto oldSession = login(address, QStringLiteral("pw1"));
    TestClient old = client();
    old.setToken(fromStd(oldSession.data().value("token", std::string())));
    const TestClient::Fields fields { { "account", address }, { "code", reset },
        { "pwd", Security::md5Hex(QStringLiteral("new")) } };
    ASSERT_EQ(client().post(QStringLiteral("account/setpwd"), fields).ec(), 200);
    EXPECT_EQ(client().post(QStringLiteral("account/setpwd"), fields).innerCode(), ErrorCode::kWrongCode);
    EXPECT_EQ(old.post(QStringLiteral("account/loginrecords2")).innerCode(), ErrorCode::kSignedOut);
    EXPECT_EQ(login(address, QStringLiteral("new")).ec(), 200);
}

TEST_P(AccountTest, FiveWrongCodesLockTheAddressForAWhile)
{
    const QString address = QStringLiteral("cat@example.org");
    ASSERT_EQ(askCode(address).ec(), 200);
    for (int i = 0; i < AccountRules::kFailuresBeforeLock; ++i)
        EXPECT_EQ(registerWith(address, QStringLiteral("wrong%1").arg(i)).innerCode(), ErrorCode::kWrongCode);
    // Even the right code is refused now, and no new one is sent.
    EXPECT_EQ(registerWith(address, fixture->outboxCode(address)).innerCode(), ErrorCode::kLocked);
    EXPECT_EQ(askCode(address).innerCode(), ErrorCode::kLocked);
    // Another address is not touched.
    EXPECT_EQ(askCode(QStringLiteral("dan@example.org")).ec(), 200);

    advance(AccountRules::kLockSec + 1);
    ASSERT_EQ(askCode(address).ec(), 200);
    EXPECT_EQ(registerWith(address, fixture->outboxCode(address)).ec(), 200);
}

TEST_P(AccountTest, CodesAreLimitedPerAddressAndPerClient)
{
    const QString address = QStringLiteral("eve@example.org");
    ASSERT_EQ(askCode(address).ec(), 200);
    EXPECT_EQ(askCode(address).ec(), ErrorCode::kTooMany);
    for (int i = 1; i < AccountRules::kCodesPerAddressPerHour; ++i) {
        advance(AccountRules::kCodeGapSec + 1);
        EXPECT_EQ(askCode(address).ec(), 200) << i;
    }
    advance(AccountRules::kCodeGapSec + 1);
    EXPECT_EQ(askCode(address).ec(), ErrorCode::kTooMany);

    // One client asking for many addresses is held back too.
    int sent = AccountRules::kCodesPerAddressPerHour;
    int i = 0;
    while (sent < AccountRules::kCodesPerClientPerHour)
        if (askCode(QStringLiteral("x%1@example.org").arg(i++)).ec() == 200)
            ++sent;
    EXPECT_EQ(askCode(QStringLiteral("y@example.org")).ec(), ErrorCode::kTooMany);
}

TEST_P(AccountTest, TokensRunOutUnusedLiveOnInUseAndEndWithLogout)
{
    const QString token = fixture->registerUser(QStringLiteral("fay@example.org"), QStringLiteral("pw"));
    ASSERT_FALSE(token.isEmpty());
    TestClient c = client();
    c.setToken(token);
    const QString records = QStringLiteral("account/loginrecords2");
    advance(50 * 24 * 3600);
    ASSERT_EQ(c.post(records).ec(), 200); // renews it
    advance(80 * 24 * 3600);
    ASSERT_EQ(c.post(records).ec(), 200);
    advance(AccountRules::kTokenLifetimeSec + 1);
    EXPECT_EQ(c.post(records).innerCode(), ErrorCode::kSignedOut);

    c.setToken(fromStd(
        login(QStringLiteral("fay@example.org"), QStringLiteral("pw")).data().value("token", std::string())));
    const auto list = c.post(records);
    ASSERT_EQ(list.ec(), 200);
    ASSERT_EQ(list.data()["list"].size(), 1u);
    EXPECT_EQ(list.data()["list"][0].value("iscurrent", 0), 1);
    EXPECT_EQ(list.data()["list"][0].value("deviceid", std::string()), "test-device");
    ASSERT_EQ(c.post(QStringLiteral("account/logout")).ec(), 200);
    EXPECT_EQ(c.post(records).innerCode(), ErrorCode::kSignedOut);
}

// The desktop app names itself "Windows" on any system; the signed-in devices
// list names the system it reports instead, or the name when none is sent.
TEST_P(AccountTest, SignInRecordsNameTheSystemTheDeviceReports)
{
    fixture->registerUser(QStringLiteral("dee@example.org"), QStringLiteral("pw"));
    struct Case {
        QByteArray osvs;
        QString shown;
    };
    const Case cases[] = {
        { "Debian%20GNU%2FLinux%2012%20(bookworm)", QStringLiteral("Debian GNU/Linux 12 (bookworm)") },
        { "", QStringLiteral("Windows") },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.shown.toStdString());
        TestClient c = client();
        const auto signedIn = c.postRaw(QStringLiteral("account/login"),
            TestClient::formBody(
                { { "v", "dee@example.org" }, { "pwd", Security::md5Hex(QStringLiteral("pw")) } }),
            [&k](QList<QPair<QByteArray, QByteArray>> &h) {
                h.append(qMakePair(QByteArray("Devname"), QByteArray("Windows")));
                if (!k.osvs.isEmpty())
                    h.append(qMakePair(QByteArray("osvs"), k.osvs));
            });
        ASSERT_EQ(signedIn.ec(), 200);
        c.setToken(fromStd(signedIn.data().value("token", std::string())));
        const Json list = c.post(QStringLiteral("account/loginrecords2")).data()["list"];
        const auto current = std::find_if(
            list.begin(), list.end(), [](const Json &r) { return r.value("iscurrent", 0) == 1; });
        ASSERT_NE(current, list.end());
        EXPECT_EQ(fromStd(current->value("name", std::string())), k.shown);
    }
}

TEST_P(AccountTest, AUserCannotReachAnotherUsersSessionsOrActForThem)
{
    QString annId;
    TestClient ann = client();
    ann.setToken(fixture->registerUser(QStringLiteral("ann@example.org"), QStringLiteral("pw"), &annId));
    TestClient bob = client();
    bob.setToken(fixture->registerUser(QStringLiteral("bob@example.org"), QStringLiteral("pw")));
    const qint64 annRecord
        = ann.post(QStringLiteral("account/loginrecords2")).data()["list"][0].value("id", qint64(0));

    EXPECT_EQ(bob.post(QStringLiteral("account/removelogin"), { { "did", QString::number(annRecord) } }).ec(),
        ErrorCode::kNotFound);
    EXPECT_EQ(ann.post(QStringLiteral("account/loginrecords2")).ec(), 200);
    for (const char *own : { "uid", "fr" })
        EXPECT_EQ(
            bob.post(QStringLiteral("user/update"), { { own, annId }, { "v", R"({"name":"Mallory"})" } })
                .innerCode(),
            ErrorCode::kForbidden);
    EXPECT_EQ(
        ann.post(QStringLiteral("client/init")).data()["userinfo"].value("name", std::string()), "Test");
}

TEST_P(AccountTest, SqlAndPathTextInFieldsIsRefusedOrKeptAsText)
{
    const QString hostile = QStringLiteral("x'); DROP TABLE users; --@example.org");
    EXPECT_EQ(askCode(hostile).ec(), ErrorCode::kBadRequest);
    EXPECT_EQ(askCode(QStringLiteral("../../etc/passwd")).ec(), ErrorCode::kBadRequest);
    EXPECT_EQ(
        login(QStringLiteral("' OR '1'='1"), QStringLiteral("x")).innerCode(), ErrorCode::kWrongPassword);

    TestClient c = client();
    c.setToken(fixture->registerUser(QStringLiteral("gus@example.org"), QStringLiteral("pw")));
    const QString name = QStringLiteral("Robert'); DROP TABLE users;--");
    ASSERT_EQ(
        c.post(QStringLiteral("user/update"), { { "v", dumpJsonText(Json { { "name", toStd(name) } }) } })
            .ec(),
        200);
    EXPECT_EQ(
        fromStd(c.post(QStringLiteral("client/init")).data()["userinfo"].value("name", std::string())), name);
    Sql sql = fixture->server().context().store.plain();
    EXPECT_EQ(
        sql.one(QStringLiteral("SELECT COUNT(*) AS n FROM users"))->value(QStringLiteral("n")).toInt(), 1);
}

TEST_P(AccountTest, SocialSignInIsNotSupported)
{
    for (const char *path : { "account/loginwx", "account/cancelthirdaccount" })
        EXPECT_EQ(client().post(QString::fromLatin1(path), { { "wxcode", "abc" } }).innerCode(),
            ErrorCode::kNotSupported)
            << path;
}

INSTANTIATE_TEST_SUITE_P(Backends, AccountTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
    [](const auto &info) { return std::string(backendName(info.param)); });

} // namespace
