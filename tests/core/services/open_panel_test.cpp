#include "services/openpanel/open_panel.h"

#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "peer/analytics_peer.h"
#include "support/await.h"

#include <QLoggingCategory>
#include <QMutex>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The log lines while it lives: the client's say when it posts and when it
// backs off.
class ClientLog {
public:
    // While this lives, messages go into the shared list and are not passed on to the previous
    // handler.
    ClientLog()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("dovane.debug=true"));
        _previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &line) {
            const QMutexLocker lock(&_mutex);
            _lines.append(line);
        });
    }
    ~ClientLog()
    {
        // The old handler goes back first, so that no new line is added to the list by this object
        // once it has been cleared.
        qInstallMessageHandler(_previous);
        QLoggingCategory::setFilterRules(QString());
        const QMutexLocker lock(&_mutex);
        _lines.clear();
    }
    bool saw(const QString &start) const
    {
        // Qt calls a message handler on whichever thread logs, so reads take the same lock as the
        // handler.
        const QMutexLocker lock(&_mutex);
        return std::any_of(
            _lines.begin(), _lines.end(), [&](const QString &l) { return l.startsWith(start); });
    }

private:
    // Static because Qt takes a plain function pointer: only a lambda without captures converts to
    // one, and that cannot reach an instance. Two ClientLogs alive at once would therefore share
    // these lines, and the first to go would clear them for both.
    static inline QMutex _mutex;
    static inline QStringList _lines;
    QtMessageHandler _previous = nullptr;
};

class OpenPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        // 09:05:07 local time plus 42 ms, which the track test expects as 2024-03-05T09:05:07.042.
        // The single-digit month, day, hour and minute and the two-digit milliseconds also show
        // the zero padding.
        clock = std::make_shared<ManualClock>(localSeconds(2024, 3, 5, 9, 5, 7) * 1000 + 42);
        Clock::setInstance(clock);
    }
    // The clock is set for the whole process, so the manual one must not stay behind for the next
    // test.
    void TearDown() override { Clock::setInstance(nullptr); }

    // The id and the good secret must equal those given to the peer below. The app and platform
    // values appear word for word in the JSON and user agent that the track test expects.
    openpanel::OpenPanelOptions options(bool goodSecret = true)
    {
        openpanel::OpenPanelOptions o;
        o.clientId = "0b6d3a5e-1111-2222-3333-444455556666";
        o.clientSecret = goodSecret ? "sec_0123456789abcdef0123" : "sec_wrong";
        o.apiUrl = server.baseUrl();
        o.appName = "Dovane";
        o.appVersion = "4.5.7";
        o.appBuildNumber = "1577";
        o.platform = "windows";
        o.platformVersion = "10.0";
        return o;
    }
    std::unique_ptr<openpanel::AppPanel> panel(openpanel::OpenPanelOptions o)
    {
        auto p = std::make_unique<openpanel::AppPanel>(std::move(o));
        // Three retries then wait about 5 + 10 + 20 = 35 ms in all, which keeps the failure tests
        // short.
        p->api().baseDelayMs = 5; // the back-off doubles from here
        return p;
    }

    // Declared before the peer, which takes it in its initializer, and so destroyed after it.
    StandInServer server;
    AnalyticsPeer peer { server, "0b6d3a5e-1111-2222-3333-444455556666", "sec_0123456789abcdef0123" };
    std::shared_ptr<ManualClock> clock;
};

TEST_F(OpenPanelTest, TrackSendsGlobalThenOwnPropertiesWithHeadersInOrder)
{
    auto p = panel(options());
    // The caller's "__platform" clashes with a global property: its value wins but keeps the
    // global one's place, while the new "n" goes to the end.
    EXPECT_TRUE(awaitTask(p->track("add_bill", Json { { "__platform", "mine" }, { "n", 1 } })));

    const auto events = peer.events();
    ASSERT_EQ(events.size(), 1);
    // Compared as text because the order of the keys is part of the check; comparing values alone
    // could miss a change of order.
    EXPECT_EQ(dumpJsonText(events[0]),
        R"({"type":"track","payload":{"name":"add_bill","properties":{"__app_name":"Dovane",)"
        R"("__app_version":"4.5.7","__platform":"mine","__platform_version":"10.0",)"
        R"("__app_build_number":"1577","n":1},"timestamp":"2024-03-05T09:05:07.042"}})");

    const PeerRequest req = server.requestsTo("/api/track").value(0);
    QList<QByteArray> names;
    // Headers that the network layer adds by itself, such as Host, are left out, so the list holds
    // the client's own in the order they arrived.
    for (const QByteArray &n : req.headerNames())
        if (n.startsWith("openpanel-") || n == "Content-Type" || n == "User-Agent")
            names << n;
    EXPECT_EQ(names,
        (QList<QByteArray> { "openpanel-client-id", "openpanel-client-secret", "Content-Type",
            "openpanel-sdk-name", "openpanel-sdk-version", "User-Agent" }));
    EXPECT_EQ(req.header("openpanel-sdk-version"), "0.2.0");
    EXPECT_TRUE(req.header("User-Agent").startsWith("Mozilla/5.0 (Windows NT 10.0; Win64; x64)"));
    EXPECT_TRUE(req.header("User-Agent").endsWith(" Dovane/4.5.7"));
}

TEST_F(OpenPanelTest, IdentifyKeepsTheProfileIdUnlessANewOneIsGiven)
{
    auto p = panel(options());
    EXPECT_TRUE(awaitTask(p->identify(Json { { "profileId", "u1" }, { "email", "a@b.c" } })));
    // Neither an explicit null here nor a missing id in the next call clears the stored "u1".
    EXPECT_TRUE(awaitTask(p->identify(Json { { "profileId", nullptr } })));
    EXPECT_TRUE(awaitTask(p->identify(Json { { "email", "x" } })));
    EXPECT_EQ(p->profileId(), QString("u1"));
    EXPECT_TRUE(awaitTask(p->track("t")));

    // Three identify posts and one track, so events[3] is the track event, which carries the
    // stored id too.
    const auto events = peer.events();
    ASSERT_EQ(events.size(), 4);
    EXPECT_EQ(events[0]["payload"].begin().key(), "profileId");
    EXPECT_EQ(events[1]["payload"]["profileId"], "u1"); // a null never replaces it
    EXPECT_EQ(events[3]["payload"]["profileId"], "u1");
}

TEST_F(OpenPanelTest, ScreenViewSkipsTheSamePathTwiceInARow)
{
    auto p = panel(options());
    // Only the path just before counts: the second /home is dropped, but the last one is sent
    // because /stats came between. That leaves /home, /stats, /home.
    for (const char *path : { "/home", "/home", "/stats", "/home" })
        p->screenView(path);
    // The loop does not await the sends, so the event loop has to run until they arrive, for two
    // seconds at most.
    pumpUntil([&] { return peer.events().size() >= 3; }, 2000);
    const auto events = peer.events();
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(events[0]["payload"]["name"], "screen_view");
    EXPECT_EQ(events[1]["payload"]["properties"]["__path"], "/stats");
}

TEST_F(OpenPanelTest, StatusRules)
{
    // The field sent is what the track task gives, and attempts counts every post, the first one
    // included: one post and three retries make 4.
    struct Case {
        const char *what;
        QList<QPair<int, QByteArray>> answers;
        bool sent;
        int attempts;
    } cases[] = {
        { "401 is not retried", { { 401, "{}" } }, false, 1 },
        { "500 four times", { { 500, "" }, { 500, "" }, { 500, "" }, { 500, "" } }, false, 4 },
        { "500 then 200", { { 500, "" }, { 200, "{}" } }, true, 2 },
        { "200 empty body", { { 200, "" } }, true, 1 },
        { "200 array", { { 200, "[1,2]" } }, true, 1 },
        { "200 not json", { { 200, "<html>" } }, true, 1 },
        { "202", { { 202, "" } }, true, 1 },
        { "204 counts as failure", { { 204, "" }, { 204, "" }, { 204, "" }, { 204, "" } }, false, 4 },
    };
    // Each case queues exactly as many answers as the attempts it expects, so a passing case
    // leaves none for the next. The log is cleared because the count is taken per case.
    for (const auto &c : cases) {
        server.clearLog();
        for (const auto &a : c.answers)
            peer.queueAnswer(a.first, a.second);
        auto p = panel(options());
        EXPECT_EQ(awaitTask(p->track("e")), c.sent) << c.what;
        EXPECT_EQ(server.requestsTo("/api/track").size(), c.attempts) << c.what;
    }
}

TEST_F(OpenPanelTest, WrongSecretIsRefusedOnce)
{
    // No answer is queued here: the peer itself refuses the secret, which differs from its own,
    // and a single post shows that the refusal is not retried.
    auto p = panel(options(false));
    EXPECT_FALSE(awaitTask(p->track("e")));
    EXPECT_EQ(server.requestsTo("/api/track").size(), 1);
}

TEST_F(OpenPanelTest, FilterRejectsWithoutPosting)
{
    auto o = options();
    // The filter gets the whole event, with the name inside its payload, and returns true to let
    // it through. A rejected event makes track give false without a request, so the one post
    // counted below is "fine".
    o.filter = [](const Json &e) { return e["payload"].value("name", std::string()) != "secret_event"; };
    auto p = panel(o);
    EXPECT_FALSE(awaitTask(p->track("secret_event")));
    EXPECT_TRUE(awaitTask(p->track("fine")));
    EXPECT_EQ(server.requestsTo("/api/track").size(), 1);
}

TEST_F(OpenPanelTest, NetworkFailureIsRetriedThenGivesFalse)
{
    server.setFault("/api/track", PeerFault::DropRequest);
    auto p = panel(options());
    EXPECT_FALSE(awaitTask(p->track("e")));
    // Qt may resend once on a dropped keep-alive connection, so count at least the four posts.
    EXPECT_GE(server.requestsTo("/api/track").size(), 4);
}

// A panel that goes while an event is still being sent ends that send at
// once, unsent, and nothing of it runs later: its reply and its back-off
// timer went with the panel.
TEST_F(OpenPanelTest, APanelGoneMidSendEndsTheSendAndPostsNoMore)
{
    struct Case {
        const char *what;
        PeerFault fault;
        int delayMs;
        const char *waitFor; // the client's log line that shows the state
    } cases[] = {
        { "its reply still on the way", PeerFault::Delay, 3000, "[ApiClient] POST" },
        { "backing off after a failed post", PeerFault::Http500, 0, "[ApiClient] retry 1/3" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The log is cleared for each case, and a new ClientLog starts with no lines, so the wait
        // below cannot be met by what the case before left.
        server.clearLog();
        server.setFault("/api/track", c.fault, 1, c.delayMs);
        ClientLog log;
        auto o = options();
        o.verbose = true;
        auto p = panel(o);
        // Replaces the 5 ms from panel(), with which the first retry could go out before the panel
        // is destroyed. The 400 ms pumped at the end is twice this first delay.
        p->api().baseDelayMs = 200;
        auto sending = p->track("e");
        // The log line tells what the client is doing and the server's list that the post has
        // arrived. Without the second check the panel could go before its request was counted.
        ASSERT_TRUE(
            pumpUntil([&] { return log.saw(c.waitFor) && !server.requestsTo("/api/track").isEmpty(); }));
        p.reset();
        // Checked with no event loop run in between, so destroying the panel must itself finish
        // the task.
        EXPECT_TRUE(sending.isReady());
        // Not ready, it would wake into the freed client within the second.
        EXPECT_FALSE(awaitTask(std::move(sending), 1000));
        pumpEvents(400); // past the back-off the panel would have waited
        EXPECT_EQ(server.requestsTo("/api/track").size(), 1);
    }
}

// Needs no fixture, since buildUserAgent is static and works from the options alone.
TEST(OpenPanelUserAgent, ChosenByTheFirstMatchingPlatformWord)
{
    // "iosandroid" holds two of the words and gets the iPhone form, so ios is tried before
    // android. "Windows" with a capital matches none and falls back to the general browser string,
    // so the match is case-sensitive.
    const std::pair<const char *, const char *> cases[] = {
        { "ios", "Mozilla/5.0 (iPhone; CPU iOS 1.2) AppleWebKit/605.1.15" },
        { "android", "Mozilla/5.0 (Linux; Android 1.2) AppleWebKit/537.36" },
        { "windows", "Mozilla/5.0 (Windows NT 1.2; Win64; x64)" },
        { "macos", "Mozilla/5.0 (Macintosh; Mac OS X 1.2)" },
        { "linux", "Mozilla/5.0 (X11; Linux 1.2 x86_64)" },
        { "iosandroid", "Mozilla/5.0 (iPhone;" },
        { "Windows",
            "Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko) Chrome/127.0.0.0 Safari/537.36 A/R" },
    };
    for (const auto &[platform, prefix] : cases) {
        openpanel::OpenPanelOptions o;
        o.platform = platform;
        o.platformVersion = "1.2";
        o.appName = "A";
        o.appVersion = "R";
        const QString ua = openpanel::OpenPanel::buildUserAgent(o);
        EXPECT_TRUE(ua.startsWith(prefix)) << platform << ": " << ua.toStdString();
        EXPECT_TRUE(ua.endsWith(" A/R")) << platform;
    }
}

} // namespace
