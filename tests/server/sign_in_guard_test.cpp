#include "modules/accounts.h"
#include "server/server_fixture.h"

#include "common/deploy/security.h"
#include "common/time/clock.h"

#include <QDateTime>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <httplib.h>

// Wrong passwords and codes sent by someone other than the owner: counted
// per client address, so the guesser is stopped and the owner is not.
namespace {

class SignInGuardTest : public ::testing::TestWithParam<Backend> {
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

    // The operation as the app sends it, from a loopback address of the
    // test's choosing (all of 127.0.0.0/8 is this machine).
    TestClient::Answer postFrom(const char *from, const QString &path, const TestClient::Fields &fields) const
    {
        const TestClient c = fixture->client();
        httplib::Client cli("127.0.0.1", fixture->server().port());
        cli.set_interface(from);
        cli.set_read_timeout(60, 0);
        httplib::Headers h;
        for (const auto &[k, v] : c.signedHeaders(path))
            if (k.compare("Content-Type", Qt::CaseInsensitive) != 0)
                h.emplace(k.toStdString(), v.toStdString());
        const auto res = cli.Post(("/" + path).toStdString(), h, TestClient::formBody(fields).toStdString(),
            "application/x-www-form-urlencoded");
        TestClient::Answer a;
        if (res) {
            a.status = res->status;
            a.envelope = parseJsonOrDiscarded(QByteArray::fromStdString(res->body));
        }
        return a;
    }
    TestClient::Answer login(const char *from, const QString &address, const QString &password) const
    {
        return postFrom(from, QStringLiteral("account/login"),
            { { "v", address }, { "pwd", Security::md5Hex(password) } });
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(QDateTime::currentMSecsSinceEpoch());
    std::unique_ptr<ServerFixture> fixture;
};

TEST_P(SignInGuardTest, AGuesserIsStoppedWhileTheOwnerSignsInAndKeepsTheirCode)
{
    const QString ann = QStringLiteral("ann@example.org");
    fixture->registerUser(ann, QStringLiteral("right"));
    clock->setMs(clock->nowMs() + AccountRules::kCodeGapSec * 1000 + 1000);
    // The owner asked for a reset code before the guessing began.
    ASSERT_EQ(postFrom("127.0.0.1", QStringLiteral("account/getverifycode"),
                  { { "v", ann }, { "t", QString::number(AccountRules::ResetPassword) } })
                  .ec(),
        200);
    const QString code = fixture->outboxCode(ann);

    for (int i = 0; i < AccountRules::kFailuresBeforeLock; ++i)
        EXPECT_EQ(
            login("127.0.6.2", ann, QStringLiteral("guess%1").arg(i)).innerCode(), ErrorCode::kWrongPassword);
    // The guesser is refused even the right password now.
    EXPECT_EQ(login("127.0.6.2", ann, QStringLiteral("right")).innerCode(), ErrorCode::kLocked);
    EXPECT_EQ(postFrom("127.0.6.2", QStringLiteral("account/setpwd"),
                  { { "account", ann }, { "code", code }, { "pwd", Security::md5Hex(QStringLiteral("x")) } })
                  .innerCode(),
        ErrorCode::kLocked);

    // The owner is not.
    EXPECT_EQ(login("127.0.0.1", ann, QStringLiteral("right")).ec(), 200);
    EXPECT_EQ(
        postFrom("127.0.0.1", QStringLiteral("account/setpwd"),
            { { "account", ann }, { "code", code }, { "pwd", Security::md5Hex(QStringLiteral("new")) } })
            .ec(),
        200);
    EXPECT_EQ(login("127.0.0.1", ann, QStringLiteral("new")).ec(), 200);
}

TEST_P(SignInGuardTest, OneClientAddressGuessingOverManyAddressesIsStopped)
{
    int refusedWrong = 0;
    for (int i = 0; i < AccountRules::kClientFailuresBeforeLock; ++i)
        refusedWrong
            += login("127.0.6.3", QStringLiteral("u%1@example.org").arg(i), QStringLiteral("pw")).innerCode()
            == ErrorCode::kWrongPassword;
    EXPECT_EQ(refusedWrong, AccountRules::kClientFailuresBeforeLock);
    EXPECT_EQ(login("127.0.6.3", QStringLiteral("fresh@example.org"), QStringLiteral("pw")).innerCode(),
        ErrorCode::kLocked);
    EXPECT_EQ(login("127.0.6.4", QStringLiteral("fresh@example.org"), QStringLiteral("pw")).innerCode(),
        ErrorCode::kWrongPassword);
}

// A code the outbox could not take is reported, not answered as sent.
TEST_P(SignInGuardTest, ACodeTheOutboxCannotTakeIsAnError)
{
    const QString outbox = fixture->config().outboxPath();
    QFile::remove(outbox);
    ASSERT_TRUE(QDir().mkpath(outbox)); // a folder where the file should be
    const auto a = postFrom("127.0.0.1", QStringLiteral("account/getverifycode"),
        { { "v", QStringLiteral("bea@example.org") }, { "t", QString::number(AccountRules::Register) } });
    EXPECT_EQ(a.ec(), ErrorCode::kServer);
}

INSTANTIATE_TEST_SUITE_P(Backends, SignInGuardTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
    [](const auto &info) { return std::string(backendName(info.param)); });

} // namespace
