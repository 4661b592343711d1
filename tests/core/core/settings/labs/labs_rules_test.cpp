/*
 * Tests the rules behind several settings pages: the proxy test and form, the image upload log,
 * the store rating prompt, companion app links and the platform list. The outside world is
 * replaced by local servers, manual clocks, a recording analytics client and a stub link opener,
 * so results depend on the inputs in each table. Fixtures install these replacements in
 * process-wide holders and take them out again in teardown. Most rules are written as tables of
 * inputs and expected results, run through one loop.
 */
#include "../../database/db_test_env.h"
#include "account/account_manager.h"
#include "common/time/clock.h"
#include "core/network/proxy/proxy_http_overrides.h"
#include "core/platform/platform_extension.h"
#include "core/settings/labs/appstore_helper.h"
#include "core/settings/labs/cross_platform_items.h"
#include "core/settings/labs/image_upload_log.h"
#include "core/settings/labs/mate_app_launch.h"
#include "core/settings/labs/proxy_test.h"
#include "database/image_upload_trace_dao.h"
#include "generated/l10n/s.h"
#include "peer/local_http_proxy.h"
#include "peer/stand_in_server.h"
#include "support/scoped_clock.h"
#include "support/scoped_time_zone.h"
#include "utils/open_panel.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>

namespace {

// ---- proxy test ------------------------------------------------------------

class ProxyTestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        // The handler reads the status on each request, so a test changes the answer by assigning
        // to it, without a new route. The hit count shows whether a request reached the server at
        // all, which a result of -1 alone cannot tell.
        server.route("/clientweb/currencylist", [this](const PeerRequest &) {
            ++hits;
            return PeerResponse::json(Json { { "ec", 200 } }, status.load());
        });
    }
    void TearDown() override { server.stop(); }
    // Returns 1 for a pass and -1 for a failure. The 20000 given to awaitTask bounds the wait of
    // the test itself and is far above the timeout handed to the proxy test, so that timeout is
    // the one to end a slow run.
    int run(const QString &proxy, int timeoutMs = 2000)
    {
        return awaitTask(ProxySettings::test(proxy, server.baseUrl(), { timeoutMs, 0 }), 20000);
    }
    StandInServer server;
    std::atomic<int> hits { 0 };
    std::atomic<int> status { 200 };
};

TEST_F(ProxyTestTest, PassesOnlyWhenTheRequestReallyWentThroughAWorkingProxy)
{
    LocalHttpProxy working(LocalHttpProxy::Mode::Forward);
    LocalHttpProxy refusing(LocalHttpProxy::Mode::Refuse);
    LocalHttpProxy closing(LocalHttpProxy::Mode::Close);
    ASSERT_TRUE(working.start() && refusing.start() && closing.start());

    EXPECT_EQ(run(working.address()), 1);
    ASSERT_EQ(working.requestLines().size(), 1);
    // The request line carries the full address, as HTTP clients send it to a proxy. A direct
    // request would name the path alone, so this line is proof of the route taken.
    EXPECT_EQ(
        working.requestLines()[0], "GET " + server.baseUrl().toLatin1() + "/clientweb/currencylist HTTP/1.1")
        << "one plain GET of the path, through the proxy";
    EXPECT_EQ(hits.load(), 1);

    EXPECT_EQ(run(refusing.address()), -1) << "a proxy that answers 403";
    EXPECT_EQ(run(closing.address()), -1) << "a proxy that closes the connection";
    EXPECT_EQ(refusing.requestLines().size(), 1);
    EXPECT_GE(closing.requestLines().size(), 1) << "the client retries a dropped connection on its own";
    EXPECT_EQ(hits.load(), 1) << "neither reached the server";
}

TEST_F(ProxyTestTest, TheServersStatusAndTextsThatAreNoProxyDecide)
{
    LocalHttpProxy working(LocalHttpProxy::Mode::Forward);
    ASSERT_TRUE(working.start());
    // Passing does not need a body or exactly 200: 204 counts as well, while 404 and 500 fail
    // although the proxy did its work.
    const struct {
        int status;
        int result;
    } statuses[] = { { 200, 1 }, { 204, 1 }, { 404, -1 }, { 500, -1 } };
    for (const auto &c : statuses) {
        status = c.status;
        EXPECT_EQ(run(working.address()), c.result) << c.status;
    }
    // Back to 200, so that a text wrongly sent out directly would score 1 and show up, instead of
    // failing for the status left by the last case.
    status = 200;
    // An empty or malformed text fails at once; it never connects directly.
    for (const QString &text : { QString(), QStringLiteral(":"), QStringLiteral("127.0.0.1"),
             QStringLiteral("127.0.0.1:0"), QStringLiteral("127.0.0.1:99999") })
        EXPECT_EQ(run(text), -1) << text.toStdString();
    EXPECT_EQ(hits.load(), 4) << "each status once; no text that is no proxy went out directly";
}

TEST_F(ProxyTestTest, ATestLeavesTheProxyOfEveryOtherClientAlone)
{
    LocalHttpProxy working(LocalHttpProxy::Mode::Forward);
    ASSERT_TRUE(working.start());
    // Cleared first, so that the check after the run speaks about this run only.
    ProxyHttpOverrides::testProxy.reset();
    EXPECT_EQ(run(working.address()), 1);
    EXPECT_FALSE(ProxyHttpOverrides::testProxy) << "no one-shot proxy is left for the next client";
    std::unique_ptr<QNetworkAccessManager> next(ProxyHttpOverrides::createHttpClient());
    EXPECT_EQ(next->proxy().type(), QNetworkProxy::NoProxy) << "an ordinary client stays direct";
}

TEST_F(ProxyTestTest, ATimeOutFails)
{
    LocalHttpProxy working(LocalHttpProxy::Mode::Forward);
    ASSERT_TRUE(working.start());
    // The answer is delayed by 3000 ms against a timeout of 300 ms, which leaves a wide margin on
    // a slow machine.
    server.setFault("/clientweb/currencylist", PeerFault::Delay, 1, 3000);
    EXPECT_EQ(run(working.address(), 300), -1);
}

TEST(ProxyFormRules, StoredTextOpensTheFormAndSaveComposesTheValue)
{
    const struct {
        const char *stored;
        bool on;
        const char *host;
        const char *port;
    } starts[] = {
        { "", false, "", "" },
        { "127.0.0.1:8080", true, "127.0.0.1", "8080" },
        { "proxy.example.com", true, "", "" },
        { "a:b:c", true, "", "" },
    };
    for (const auto &c : starts) {
        // Any stored text switches the form on, but host and port are filled only when it splits
        // into exactly two parts at the colon. "proxy.example.com" has one part and "a:b:c" three,
        // so both open with empty fields. The origin keeps the stored text unchanged in every
        // case.
        const ProxySettings::FormStart f = ProxySettings::parseStored(QString::fromLatin1(c.stored));
        EXPECT_EQ(f.on, c.on) << c.stored;
        EXPECT_EQ(f.host, QString::fromLatin1(c.host)) << c.stored;
        EXPECT_EQ(f.port, QString::fromLatin1(c.port)) << c.stored;
        EXPECT_EQ(f.origin, QString::fromLatin1(c.stored));
    }
    EXPECT_EQ(ProxySettings::valueToSave(true, QStringLiteral(" 10.0.0.1 "), QStringLiteral("80 ")),
        QStringLiteral("10.0.0.1:80"));
    EXPECT_FALSE(ProxySettings::valueToSave(false, QStringLiteral("10.0.0.1"), QStringLiteral("80")));
    using T = ProxySettings::SaveToast;
    // The first argument is the value to save, the second the text stored before. No value is
    // reported as cancelled only if something was stored; a value is reported as saved even when
    // it equals the old one.
    EXPECT_EQ(ProxySettings::saveToast(std::nullopt, QString()), T::none);
    EXPECT_EQ(ProxySettings::saveToast(std::nullopt, QStringLiteral("a:1")), T::cancelled);
    EXPECT_EQ(ProxySettings::saveToast(QStringLiteral("a:1"), QStringLiteral("a:1")), T::saved);
}

// ---- image upload log ------------------------------------------------------

constexpr qint64 kNow = 1'735'900'000'000LL; // early January 2025

// The clock stands still at kNow, so the age of a trace is exactly what the test gives it. The
// prune time is reset too, because it would otherwise carry over from an earlier test.
class ImageUploadLogTest : public DbTestEnv {
protected:
    void SetUp() override
    {
        DbTestEnv::SetUp();
        Clock::setInstance(std::make_shared<ManualClock>(kNow));
        ImageUploadTraceDao::resetPruneTimeForTest();
    }
    void TearDown() override
    {
        Clock::setInstance(nullptr);
        DbTestEnv::TearDown();
    }
    // Builds a trace that is agoMs old. One that is not queued gets an end 1500 ms after its
    // start; a queued one has none.
    static ImageUploadTrace trace(const char *id, qint64 agoMs, const char *status)
    {
        ImageUploadTrace t;
        t.id = QString::fromLatin1(id);
        t.createdAt = kNow - agoMs;
        t.status = QString::fromLatin1(status);
        if (t.status != QLatin1String("queued"))
            t.finishedAt = t.createdAt + 1500;
        return t;
    }
    static QStringList ids(const std::vector<ImageUploadTrace> &traces)
    {
        QStringList out;
        for (const ImageUploadTrace &t : traces)
            out << t.id;
        return out;
    }
};

TEST_F(ImageUploadLogTest, ListsNewestFirstByFilterAndClearEmptiesIt)
{
    // The trace "old" is 31 days old and must appear in no list, not even the unfiltered one. Its
    // age is 2,678,400,000 ms, more than a 32-bit int holds, hence the LL.
    for (const ImageUploadTrace &t : { trace("a", 5000, "success"), trace("b", 4000, "failed"),
             trace("c", 3000, "queued"), trace("d", 2000, "success"), trace("e", 1000, "queued"),
             trace("old", 31LL * 86400000, "success") })
        awaitTask(ImageUploadTraceDao().save(t));
    const struct {
        std::optional<QString> filter;
        QStringList ids;
    } cases[] = {
        { std::nullopt, { "e", "d", "c", "b", "a" } },
        { QStringLiteral("success"), { "d", "a" } },
        { QStringLiteral("failed"), { "b" } },
        { QStringLiteral("queued"), { "e", "c" } },
    };
    for (const auto &c : cases) {
        const auto listed = awaitTask(ImageUploadLog::list(c.filter));
        ASSERT_TRUE(listed);
        EXPECT_EQ(ids(listed.value()), c.ids) << c.filter.value_or(QStringLiteral("all")).toStdString();
    }
    // Four values: no filter and the three statuses, as in the cases above.
    EXPECT_EQ(ImageUploadLog::filterValues().size(), 4);
    EXPECT_EQ(ImageUploadLog::filterText(std::nullopt), S::image_upload_status_all());
    ASSERT_TRUE(awaitTask(ImageUploadLog::clear()));
    const auto after = awaitTask(ImageUploadLog::list(std::nullopt));
    ASSERT_TRUE(after);
    EXPECT_TRUE(after.value().empty());
}

TEST(ImageUploadLogTexts, RowsAndDetailsShowEachValueOrADash)
{
    // Set before the date below is built, since QDateTime takes a date and time as local. Building
    // and formatting must share one zone for 09:05 to come back.
    ScopedTimeZone zone("Europe/Berlin");
    const qint64 created = QDateTime(QDate(2025, 1, 3), QTime(9, 5)).toMSecsSinceEpoch();
    EXPECT_EQ(ImageUploadLog::timeText(created), QStringLiteral("2025-01-03 09:05"));

    ImageUploadTrace queued;
    queued.createdAt = created;
    queued.status = QStringLiteral("queued");
    queued.source = QStringLiteral("bill_image");
    EXPECT_EQ(ImageUploadLog::statusText(queued.status), S::image_upload_status_pending());
    // A status the log does not know gets the same text as a queued one.
    EXPECT_EQ(ImageUploadLog::statusText(QStringLiteral("whatever")), S::image_upload_status_pending());
    // A queued trace has no end time, so its duration is a dash and not a number counted up to
    // now.
    EXPECT_TRUE(ImageUploadLog::subtitle(queued).endsWith(QStringLiteral(": - ms")));
    const auto rows = ImageUploadLog::detailRows(queued);
    ASSERT_EQ(rows.size(), 16) << "no stages: sixteen rows";
    EXPECT_EQ(rows[3].second, QStringLiteral("- ms"));
    EXPECT_EQ(rows[4].second, QStringLiteral("-"));
    EXPECT_EQ(rows[5].second, QStringLiteral("-"));
    EXPECT_EQ(rows[6].second, QStringLiteral("-"));
    EXPECT_EQ(rows[10].first, S::image_upload_token_source() + QStringLiteral(" status"));
    EXPECT_EQ(rows[13].second, QStringLiteral("-×- -"));

    // The ratio is uploaded over original: 50000 / 200000 is 25.0%. Speed is bytes / 1024 per
    // second: 50000 bytes in 1000 ms are 48.8 KB/s. An original size of 0 or an upload time of 0
    // would be a division by zero, so each gives a dash, as an absent value does. The two texts
    // are independent; one can be a dash while the other has a number.
    const struct {
        std::optional<qint64> original;
        std::optional<qint64> uploaded;
        qint64 uploadMs;
        const char *ratio;
        const char *speed;
    } sizes[] = {
        { 200000, 50000, 1000, "25.0%", "48.8 KB/s" },
        { 0, 50000, 1000, "-", "48.8 KB/s" },
        { std::nullopt, 102400, 1000, "-", "100.0 KB/s" },
        { 200000, 102400, 0, "51.2%", "-" },
        { 200000, std::nullopt, 1000, "-", "-" },
    };
    for (const auto &c : sizes) {
        ImageUploadTrace t = queued;
        // The whole run takes 1234 ms but the upload stage 1000 ms or 0. The two differ on purpose
        // of the check: speed must come from the stage, as 50000 bytes over 1234 ms would read
        // 39.6 KB/s.
        t.finishedAt = created + 1234;
        t.originalBytes = c.original;
        t.uploadBytes = c.uploaded;
        t.stages = { { QStringLiteral("upload"), c.uploadMs } };
        EXPECT_EQ(ImageUploadLog::compressionText(t), QString::fromLatin1(c.ratio));
        EXPECT_EQ(ImageUploadLog::speedText(t), QString::fromLatin1(c.speed));
        const auto detail = ImageUploadLog::detailRows(t);
        // Each stage adds a row after the sixteen fixed ones, so a single stage lands at index 16.
        ASSERT_EQ(detail.size(), 17);
        EXPECT_EQ(detail[3].second, QStringLiteral("1234 ms"));
        EXPECT_EQ(detail[16].first, QStringLiteral("stage.upload"));
    }
}

// ---- store rating ----------------------------------------------------------

class AppStoreHelperTest : public ::testing::Test {
protected:
    // Writes events into a list it does not own. The list belongs to the fixture, which resets
    // OpenPanel in teardown while the list still exists.
    struct Recorder : AnalyticsClient {
        explicit Recorder(std::vector<std::pair<QString, Json>> *log)
            : log(log)
        {
        }
        void track(const QString &name, const Json &p) override { log->push_back({ name, p }); }
        void identify(const Json &) override { }
        std::vector<std::pair<QString, Json>> *log;
    };
    void SetUp() override
    {
        OpenPanel::resetForTest();
        OpenPanel::setClientFactory(
            [this](const AnalyticsClientConfig &) -> std::unique_ptr<AnalyticsClient> {
                return std::make_unique<Recorder>(&sent);
            });
        AccountManager::resetForTest();
    }
    void TearDown() override
    {
        PlatformExtension::setHarmonyForTest(false);
        AppStoreHelper::setCommentDialogForTest({});
        AccountManager::resetForTest();
        OpenPanel::resetForTest();
        // The factory captures the fixture, so it must not stay installed once the test is over.
        OpenPanel::setClientFactory(nullptr);
    }
    // The registration time is in seconds. Without one the key is left out of the user record
    // altogether, rather than stored as null.
    static void signInRegisteredAt(std::optional<qint64> time)
    {
        Json user { { "id", "u1" } };
        if (time)
            user["time"] = *time;
        AccountManager::instance().onPreLogin(user, QStringLiteral("tok"));
    }
    std::vector<std::pair<QString, Json>> sent;
};

TEST_F(AppStoreHelperTest, AskedOnlyOnTheStoresPlatformForAccountsOlderThanFifteenDays)
{
    // The clock runs in milliseconds and the registration time in seconds. Fifteen days are 15 *
    // 86400 = 1296000 seconds; an account of exactly that age is not asked yet, one second more
    // is. The extra 500 ms check that part seconds are dropped: measured in milliseconds, the
    // first account would already be past the limit.
    ScopedManualClock clock(2'000'000'000'500LL);
    const qint64 now = 2'000'000'000;
    const struct {
        bool harmony;
        std::optional<qint64> registered;
        bool signedIn;
        bool asked;
    } cases[] = {
        { true, now - 1296000, true, false },
        { true, now - 1296001, true, true },
        { true, now - 1296001, false, false },
        { true, std::nullopt, true, false },
        { false, now - 9999999, true, false },
    };
    for (const auto &c : cases) {
        PlatformExtension::setHarmonyForTest(c.harmony);
        // Drops the user of the previous case; without it the signed-out case would still see the
        // account signed in before it.
        AccountManager::resetForTest();
        if (c.signedIn)
            signInRegisteredAt(c.registered);
        EXPECT_EQ(AppStoreHelper::showAppStoreScore(), c.asked) << c.registered.value_or(0);
    }
}

TEST_F(AppStoreHelperTest, TheDesktopOpensAndRecordsNothingAndTheStorePlatformRecordsYes)
{
    int dialogs = 0;
    // Stands in for the comment dialog and only counts. The co_return makes the lambda a
    // coroutine, which its return type requires.
    AppStoreHelper::setCommentDialogForTest([&dialogs]() -> QCoro::Task<> {
        ++dialogs;
        co_return;
    });
    EXPECT_FALSE(awaitTask(AppStoreHelper::gotoAppStoreScore()));
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(sent.empty());

    PlatformExtension::setHarmonyForTest(true);
    EXPECT_TRUE(awaitTask(AppStoreHelper::gotoAppStoreScore()));
    // Called directly to record a refusal. The call above has already recorded a "yes" with the
    // page "default", so two events are expected from one dialog.
    awaitTask(AppStoreHelper::logGotoAppStoreScore(false, QStringLiteral("HomeActive")));
    EXPECT_EQ(dialogs, 1);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].first, QStringLiteral("open_appstore_score"));
    EXPECT_EQ(sent[0].second["platform"], "harmony");
    EXPECT_EQ(sent[0].second["yes_or_no"], "yes");
    EXPECT_EQ(sent[0].second["page"], "default");
    EXPECT_EQ(sent[1].second["yes_or_no"], "no");
    EXPECT_EQ(sent[1].second["page"], "HomeActive");
}

// ---- companion apps and platforms --------------------------------------------

TEST(MateAppLaunchTest, OnlyWebAddressesAreOpenedAndAStoreFailureFallsBackToTheWebLink)
{
    // The flag after the bar is the second argument of the opener: 0 for the store link, 1 for the
    // web link. The store link is tried first, and the web link only if that one fails or is not a
    // web address. Having no link at all is noLink; having only links that may not be opened is
    // failed, with the opener never called.
    const struct {
        const char *name;
        std::optional<QString> market;
        std::optional<QString> url;
        bool storeOpens;
        MateAppLaunch::Outcome outcome;
        QStringList opened; // "url|query"
    } cases[] = {
        { "no link", std::nullopt, std::nullopt, true, MateAppLaunch::Outcome::noLink, {} },
        { "web only", std::nullopt, QStringLiteral("https://a.example/app"), true,
            MateAppLaunch::Outcome::opened, { "https://a.example/app|1" } },
        { "store opens", QStringLiteral("https://store.example/a"), QStringLiteral("https://a.example"), true,
            MateAppLaunch::Outcome::opened, { "https://store.example/a|0" } },
        { "store fails", QStringLiteral("https://store.example/a"), QStringLiteral("https://a.example"),
            false, MateAppLaunch::Outcome::opened, { "https://store.example/a|0", "https://a.example|1" } },
        { "store only fails", QStringLiteral("https://store.example/a"), std::nullopt, false,
            MateAppLaunch::Outcome::failed, { "https://store.example/a|0" } },
        { "script", std::nullopt, QStringLiteral("javascript:alert(1)"), true, MateAppLaunch::Outcome::failed,
            {} },
        { "file", QStringLiteral("file:///etc/passwd"), std::nullopt, true, MateAppLaunch::Outcome::failed,
            {} },
        { "custom scheme, web fallback", QStringLiteral("appmarket://details?id=x"),
            QStringLiteral("http://a.example"), true, MateAppLaunch::Outcome::opened,
            { "http://a.example|1" } },
    };
    for (const auto &c : cases) {
        MateApp app;
        app.name = QString::fromLatin1(c.name);
        app.marketurl = c.market;
        app.url = c.url;
        QStringList opened;
        const bool storeOpens = c.storeOpens;
        // Only addresses containing "store" obey the flag; the rest open successfully. The
        // appmarket address would therefore succeed if it were tried, so its absence from the
        // expected list shows that it was turned down before the opener.
        MateAppLaunch::Opener open = [&opened, storeOpens](QString url, bool query) -> QCoro::Task<bool> {
            opened << url + u'|' + (query ? u'1' : u'0');
            co_return !url.contains(QLatin1String("store")) || storeOpens;
        };
        EXPECT_EQ(awaitTask(MateAppLaunch::launch(app, open)), c.outcome) << c.name;
        EXPECT_EQ(opened, c.opened) << c.name;
    }
}

TEST(CrossPlatformTest, SevenPlatformsAreListedAndOnlyWebAddressesCountAsLinks)
{
    const QList<CrossPlatformItem> shown = CrossPlatform::shownPlatforms();
    ASSERT_EQ(shown.size(), 7);
    int described = 0;
    for (const CrossPlatformItem &item : shown) {
        EXPECT_NE(item.name, S::cross_platform_more());
        described += item.description ? 1 : 0;
        EXPECT_TRUE(item.getIcon().endsWith(QStringLiteral("app/") + item.iconFile));
    }
    EXPECT_EQ(described, 1);
    // The checks by index fix the order of the list: the one item with a description must be the
    // last of the seven, and the items at 2 and 3 differ in whether their link is a web address.
    EXPECT_EQ(shown[6].description, S::cross_platform_hongment_desc());
    EXPECT_TRUE(CrossPlatform::isWebLink(shown[2].link)) << "Windows opens the change log";
    EXPECT_FALSE(CrossPlatform::isWebLink(shown[3].link)) << "Android shows an instruction";
    // Beginning with "http" is not enough; the scheme as a whole has to match.
    EXPECT_FALSE(CrossPlatform::isWebLink(QStringLiteral("httpx://a")));
}

} // namespace
