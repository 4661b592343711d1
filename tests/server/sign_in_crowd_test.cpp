#include "server/shelf_test_support.h"
#include "support/await.h"
#include "util/secrets.h"

#include "common/deploy/security.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

// More sign-ins at once than the server has workers, their password checks
// held busy: the pushes and pulls of devices already signed in are still
// answered, and every sign-in goes through once the checks go on.
namespace {

constexpr int kCrowd = 80; // more than the 64 workers

// Holds every password check until opened.
class CheckGate {
public:
    void hold()
    {
        std::unique_lock<std::mutex> lock(_mutex);
        _wake.wait(lock, [this] { return _open; });
    }
    void open()
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _open = true;
        }
        _wake.notify_all();
    }

private:
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _open = false;
};

class SignInCrowdTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        if (GetParam() == Backend::Postgres && !postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL cluster given (DOVANE_TEST_PG)";
        fixture = std::make_unique<ServerFixture>(GetParam());
        // One check at a time: the rest of the crowd waits for its turn.
        fixture->config().passwordChecksAtOnce = 1;
        ASSERT_TRUE(fixture->start());
    }
    void TearDown() override
    {
        gate.open();
        Secrets::setPasswordCheckGateForTest({});
        fixture.reset();
    }

    // A request from a loopback address of its own, as a crowd of devices;
    // its ec.
    int postFrom(int i, const QString &path, const QList<QPair<QString, QString>> &fields) const
    {
        const TestClient c = fixture->client();
        httplib::Client cli("127.0.0.1", fixture->server().port());
        cli.set_interface("127.0.4." + std::to_string(2 + i));
        cli.set_read_timeout(120, 0);
        httplib::Headers h;
        for (const auto &[k, v] : c.signedHeaders(path))
            if (k.compare("Content-Type", Qt::CaseInsensitive) != 0)
                h.emplace(k.toStdString(), v.toStdString());
        const auto res = cli.Post(("/" + path).toStdString(), h, TestClient::formBody(fields).toStdString(),
            "application/x-www-form-urlencoded");
        return res ? parseJsonOrDiscarded(QByteArray::fromStdString(res->body)).value("ec", -1) : -1;
    }
    int signIn(int i, const QString &address, const QString &password) const
    {
        return postFrom(
            i, QStringLiteral("account/login"), { { "v", address }, { "pwd", Security::md5Hex(password) } });
    }

    // Holds the checks of the crowd's requests (`crowd(i)`, each answered
    // 200 once the checks go on) while `device` pushes and pulls: answered
    // before the checks go on.
    void syncWhileChecksWait(const ShelfUser &device, const std::function<int(int)> &crowd)
    {
        Secrets::setPasswordCheckGateForTest([this] { gate.hold(); });
        std::vector<std::future<int>> waiting;
        for (int i = 0; i < kCrowd; ++i)
            waiting.push_back(std::async(std::launch::async, crowd, i));
        const Opens crowdGoesOn { gate };
        // One check holds its turn, the rest of the crowd waits for one.
        for (ScaledDeadline d(20000); Secrets::passwordChecksWaiting() < kCrowd - 1 && !d.passed();)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(Secrets::passwordChecksWaiting(), kCrowd - 1);

        auto sync = std::async(std::launch::async, [&] {
            const Json pushed = device.push({ shelfBill(7001, -1, 1700000100, QStringLiteral("咖啡")) });
            const ShelfUser::Pulled pulled = device.pullAll();
            return pushed.value("new_ids", Json()) == Json::array({ 7001 })
                && pulled.changes.count(7001) == 1;
        });
        const Opens syncGoesOn { gate };
        // Without workers left, or behind a check inside a write, it would
        // wait until the gate opens.
        ASSERT_EQ(
            sync.wait_for(std::chrono::milliseconds(scaledDeadlineMs(15000))), std::future_status::ready)
            << "the push and pull waited behind the crowd's password checks";
        EXPECT_TRUE(sync.get());

        gate.open();
        for (int i = 0; i < kCrowd; ++i)
            EXPECT_EQ(waiting[size_t(i)].get(), 200) << i;
    }

    // Opens the gate when a test leaves early, before its waiting requests
    // are joined.
    struct Opens {
        CheckGate &gate;
        ~Opens() { gate.open(); }
    };

    CheckGate gate;
    std::unique_ptr<ServerFixture> fixture;
};

TEST_P(SignInCrowdTest, PushesAndPullsAreAnsweredWhileSignInsWaitForTheirChecks)
{
    const QString address = QStringLiteral("crowd@example.com");
    fixture->registerUser(address, QStringLiteral("secret"));
    const ShelfUser device = makeShelfUser(*fixture, QStringLiteral("pusher"));
    syncWhileChecksWait(device, [&](int i) { return signIn(i, address, "secret"); });
}

// Registrations hash the password before their write: a check held busy
// holds no write lock the push needs.
TEST_P(SignInCrowdTest, PushesAndPullsAreAnsweredWhileRegistrationsWaitForTheirChecks)
{
    const ShelfUser device = makeShelfUser(*fixture, QStringLiteral("pusher"));
    std::vector<QString> addresses;
    std::vector<QString> codes;
    for (int i = 0; i < kCrowd; ++i) {
        addresses.push_back(QStringLiteral("new%1@example.com").arg(i));
        ASSERT_EQ(
            postFrom(i, QStringLiteral("account/getverifycode"), { { "v", addresses.back() }, { "t", "1" } }),
            200);
        codes.push_back(fixture->outboxCode(addresses.back()));
    }
    syncWhileChecksWait(device, [&](int i) {
        const Json v { { "name", "New" }, { "pwd", toStd(Security::md5Hex(QStringLiteral("secret"))) },
            { "code", toStd(codes[size_t(i)]) }, { "account", toStd(addresses[size_t(i)]) },
            { "avatar", nullptr } };
        return postFrom(i, QStringLiteral("account/register"), { { "v", dumpJsonText(v) } });
    });
}

INSTANTIATE_TEST_SUITE_P(Backends, SignInCrowdTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
    [](const auto &info) { return std::string(backendName(info.param)); });

} // namespace
