#include "server/server_fixture.h"
#include "server/shelf_test_support.h"
#include "support/await.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <chrono>
#include <future>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Connections that hold on without sending a whole request, against the
// real server on loopback. Every loop is bounded in count and in time.
namespace {

using Clock = std::chrono::steady_clock;

// A raw TCP connection from a loopback address of its own choosing, so one
// test can stand for many client addresses (all of 127.0.0.0/8 is local).
class RawConnection {
public:
    RawConnection(quint16 port, const char *from)
    {
        _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local {};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        if (_fd < 0 || ::bind(_fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0
            || ::connect(_fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) {
            if (_fd >= 0)
                ::close(_fd);
            _fd = -1;
        }
    }
    ~RawConnection()
    {
        if (_fd >= 0)
            ::close(_fd);
    }
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    bool connected() const { return _fd >= 0; }
    bool send(const QByteArray &bytes) const
    {
        return _fd >= 0 && ::send(_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }
    // One whole answer (headers and a Content-Length body), empty when the
    // server closed the connection first or `wait` passed.
    QByteArray answer(std::chrono::milliseconds wait) const
    {
        const auto until = Clock::now() + wait;
        QByteArray got;
        char buf[4096];
        while (Clock::now() < until) {
            const int end = got.indexOf("\r\n\r\n");
            if (end >= 0) {
                const QByteArray head = got.left(end).toLower();
                const int at = head.indexOf("\r\ncontent-length:");
                const int length = at < 0 ? 0 : head.mid(at + 17).split('\r').first().trimmed().toInt();
                if (got.size() >= end + 4 + length)
                    return got;
            }
            pollfd p { _fd, POLLIN, 0 };
            if (::poll(&p, 1, 100) > 0) {
                const ssize_t n = ::recv(_fd, buf, sizeof buf, MSG_DONTWAIT);
                if (n <= 0)
                    return {};
                got.append(buf, n);
            }
        }
        return {};
    }
    // Whether the server has closed its side by now, without waiting.
    bool closedNow() const
    {
        pollfd p { _fd, POLLIN, 0 };
        if (::poll(&p, 1, 0) <= 0)
            return false;
        char b;
        return ::recv(_fd, &b, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
    }
    // True once the server has closed its side (or reset it) within `wait`;
    // what it sent before is kept in `got`.
    bool closedWithin(std::chrono::milliseconds wait, QByteArray *got = nullptr) const
    {
        const auto until = Clock::now() + wait;
        char buf[4096];
        while (Clock::now() < until) {
            pollfd p { _fd, POLLIN, 0 };
            if (::poll(&p, 1, 100) > 0) {
                const ssize_t n = ::recv(_fd, buf, sizeof buf, MSG_DONTWAIT);
                if (n <= 0)
                    return true;
                if (got)
                    got->append(buf, n);
            }
        }
        return false;
    }

private:
    int _fd = -1;
};

QByteArray headerStart()
{
    return "POST /client/init HTTP/1.1\r\nHost: 127.0.0.1\r\n";
}

class SlowClientsTest : public ::testing::Test {
protected:
    void start(int deadlineSec)
    {
        fixture.config().requestDeadlineSec = deadlineSec;
        ASSERT_TRUE(fixture.start());
        port = fixture.server().port();
    }
    // An ordinary request from 127.0.0.1, answered within a wait far past
    // its usual time but short of what the held connections used to cost
    // (15 s for 1,000 idle ones, for ever for trickling ones).
    bool answered() const
    {
        httplib::Client cli("127.0.0.1", port);
        cli.set_connection_timeout(15, 0);
        cli.set_read_timeout(15, 0);
        const auto res = cli.Post("/client/init", "", "application/x-www-form-urlencoded");
        return res && res->status == 200;
    }
    ServerFixture fixture;
    quint16 port = 0;
};

// Each trickling or idle connection comes from an address of its own
// range, under the cap per address, so only the workers are at stake.
std::string clientAddress(int i)
{
    return "127.0.1." + std::to_string(2 + i / 30);
}

TEST_F(SlowClientsTest, IdleAndTricklingConnectionsLeaveWorkersForOthers)
{
    start(60); // longer than the test: the connections are not cut meanwhile
    constexpr int kIdle = 1000;
    constexpr int kTrickling = 80;
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < kIdle + kTrickling; ++i) {
        const std::string from = i < kIdle ? clientAddress(i) : "127.0.2." + std::to_string(2 + i % 4);
        held.push_back(std::make_unique<RawConnection>(port, from.c_str()));
        ASSERT_TRUE(held.back()->connected()) << i;
    }
    // The trickling ones have begun their headers and go on, a byte at a time.
    for (int i = kIdle; i < kIdle + kTrickling; ++i)
        held[size_t(i)]->send(headerStart());
    for (int round = 0; round < 3; ++round) {
        for (int i = kIdle; i < kIdle + kTrickling; ++i)
            held[size_t(i)]->send("X");
        EXPECT_TRUE(answered()) << round;
    }
}

TEST_F(SlowClientsTest, ARequestNotInByTheDeadlineIsCutOff)
{
    start(2);
    struct Case {
        const char *what;
        QByteArray first; // sent at once; then a byte at a time
    };
    const Case cases[] = {
        { "headers trickling", headerStart() },
        { "body trickling after its first part",
            headerStart() + "Content-Length: 200000\r\n\r\n" + QByteArray(70 * 1024, 'x') },
        { "nothing sent", QByteArray() },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        RawConnection c(port, "127.0.3.2");
        ASSERT_TRUE(c.connected());
        if (!k.first.isEmpty()) {
            ASSERT_TRUE(c.send(k.first));
        }
        bool closed = false;
        // Bytes keep coming, well within any read time-out, for at most 40 s.
        for (int i = 0; i < 80 && !closed; ++i) {
            c.send("x");
            closed = c.closedWithin(std::chrono::milliseconds(500));
        }
        EXPECT_TRUE(closed);
    }
    EXPECT_TRUE(answered());
}

TEST_F(SlowClientsTest, OneClientAddressHoldsABoundedNumberOfConnections)
{
    start(60);
    const int cap = fixture.config().connectionsPerClient;
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < cap + 5; ++i) {
        held.push_back(std::make_unique<RawConnection>(port, "127.0.4.2"));
        ASSERT_TRUE(held.back()->connected());
    }
    // The first `cap` are kept; those past it are closed by the server.
    for (int i = cap; i < cap + 5; ++i)
        EXPECT_TRUE(held[size_t(i)]->closedWithin(std::chrono::seconds(20))) << i;
    EXPECT_FALSE(held[0]->closedWithin(std::chrono::milliseconds(200)));
    // Another address is not touched.
    EXPECT_TRUE(answered());
    held.clear();
    // Closed ones are counted off again: the address is served once the
    // server has seen them go (tried for at most 20 s).
    QByteArray reply;
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (!reply.startsWith("HTTP/1.1 200") && Clock::now() < until) {
        reply.clear();
        RawConnection again(port, "127.0.4.2");
        ASSERT_TRUE(again.connected());
        again.send(headerStart() + "Content-Length: 0\r\nConnection: close\r\n\r\n");
        again.closedWithin(std::chrono::seconds(10), &reply);
    }
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 200")) << reply.left(40).toStdString();
}

// Devices that keep their connection after a request, as the app does
// between the requests of a synchronisation.
class KeptConnectionsTest : public ::testing::TestWithParam<Backend> {
protected:
    void start(int keepAliveSec)
    {
        if (GetParam() == Backend::Postgres && !postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL cluster given (DOVANE_TEST_PG)";
        fixture = std::make_unique<ServerFixture>(GetParam());
        fixture->config().keepAliveSec = keepAliveSec;
        ASSERT_TRUE(fixture->start());
        port = fixture->server().port();
    }
    static QByteArray request() { return headerStart() + "Content-Length: 0\r\n\r\n"; }
    // A connection from `from` that has made one request and had its answer.
    std::unique_ptr<RawConnection> kept(const std::string &from) const
    {
        auto c = std::make_unique<RawConnection>(port, from.c_str());
        if (!c->connected() || !c->send(request()))
            return nullptr;
        return c;
    }
    static bool ok(const QByteArray &answer) { return answer.startsWith("HTTP/1.1 200"); }
    static std::chrono::milliseconds wait(int quietMs)
    {
        return std::chrono::milliseconds(scaledDeadlineMs(quietMs));
    }

    std::unique_ptr<ServerFixture> fixture;
    quint16 port = 0;
};

TEST_P(KeptConnectionsTest, AFreshDeviceIsServedWhileMoreConnectionsIdleThanThereAreWorkers)
{
    start(600); // longer than the test: no kept connection times out meanwhile
    const ShelfUser device = makeShelfUser(*fixture, QStringLiteral("fresh"));
    constexpr int kKept = 100; // the server has 64 workers
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < kKept; ++i) {
        idle.push_back(kept(clientAddress(i)));
        ASSERT_TRUE(idle.back()) << i;
    }
    for (int i = 0; i < kKept; ++i)
        ASSERT_TRUE(ok(idle[size_t(i)]->answer(wait(15000)))) << i;

    // A device on a new connection pushes and pulls while they sit idle.
    auto sync = std::async(std::launch::async, [&] {
        const Json pushed = device.push({ shelfBill(7001, -1, 1700000100, QStringLiteral("咖啡")) });
        const ShelfUser::Pulled pulled = device.pullAll();
        return pushed.value("new_ids", Json()) == Json::array({ 7001 }) && pulled.changes.count(7001) == 1;
    });
    ASSERT_EQ(sync.wait_for(wait(5000)), std::future_status::ready);
    EXPECT_TRUE(sync.get());
    // Served without closing any of them to free a worker...
    for (int i = 0; i < kKept; ++i)
        EXPECT_FALSE(idle[size_t(i)]->closedNow()) << i;
    // ...and each answers its next request on the same connection.
    for (int i = 0; i < kKept; ++i) {
        ASSERT_TRUE(idle[size_t(i)]->send(request())) << i;
        EXPECT_TRUE(ok(idle[size_t(i)]->answer(wait(15000)))) << i;
    }
}

TEST_P(KeptConnectionsTest, IdleConnectionsGoFirstWhenTheyFillTheRoom)
{
    start(600);
    // A client address at its cap of kept connections opens one more: its
    // oldest idle one is closed for it, not the new one.
    const int cap = fixture->config().connectionsPerClient;
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < cap; ++i) {
        idle.push_back(kept("127.0.5.2"));
        ASSERT_TRUE(idle.back()) << i;
        ASSERT_TRUE(ok(idle.back()->answer(wait(15000)))) << i;
    }
    const auto fresh = kept("127.0.5.2");
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(ok(fresh->answer(wait(15000))));
    EXPECT_TRUE(idle[0]->closedWithin(wait(5000)));
    for (int i = 1; i < cap; ++i)
        EXPECT_FALSE(idle[size_t(i)]->closedNow()) << i;

    // One that is still sending its request is not an idle one: with the
    // rest busy too, the new connection is refused.
    for (int i = 1; i < cap; ++i)
        ASSERT_TRUE(idle[size_t(i)]->send(headerStart())) << i;
    ASSERT_TRUE(fresh->send(headerStart()));
    RawConnection over(port, "127.0.5.2");
    ASSERT_TRUE(over.connected());
    EXPECT_TRUE(over.closedWithin(wait(5000)));
}

TEST_P(KeptConnectionsTest, AnIdleConnectionIsClosedAfterItsTime)
{
    start(1);
    const auto c = kept("127.0.5.3");
    ASSERT_TRUE(c);
    ASSERT_TRUE(ok(c->answer(wait(15000))));
    EXPECT_TRUE(c->closedWithin(wait(15000)));
}

INSTANTIATE_TEST_SUITE_P(Backends, KeptConnectionsTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
    [](const auto &info) { return std::string(backendName(info.param)); });

} // namespace
