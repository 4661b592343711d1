/*
 * Runs ConfigKit's pull against a local server and follows a configuration file from the request
 * to the KV store and on to the code that uses it: API hosts, the resource host, the analytics
 * switch and book covers. Many tests call restart after a pull, so that the values they check must
 * come from the store and not from memory. The manual clock drives the fetch interval and the
 * stored time mark. Failures are arranged on the server, and the tests then check that earlier
 * values remain.
 */
#include "core/configkit/config_kit.h"

#include "bean/book.h"
#include "bean/resource_hosts.h"
#include "config_kit_env.h"
#include "core/functions.h"
#include "core/startup/service_wiring.h"
#include "support/await.h"
#include "support/scoped_clock.h"

namespace {
constexpr qint64 kNow = 1'700'000'000'000;

// Every value differs from the built-in one, so a test can tell a delivered value from a default.
// The interval of 86400000 ms is 24 hours.
Json fullFile()
{
    return Json { { "tinkitInterval", 86400000 },
        { "apiHost", { "https://api.new.test/", "https://api.other.test/" } },
        { "overseasHost", { "https://api.newxp.test/" } }, { "resHost", "http://res.new.test/" },
        { "tinkitUrls", Json::array() }, { "enableOpenPanel", false } };
}

class ConfigKitTest : public ConfigHostFixture {
protected:
    std::optional<ConfigKitData> pull() { return awaitTask(ConfigKit::pull()); }
    // The placeholder keeps a missing key distinct from a stored empty text.
    QString stored(const char *key)
    {
        return KV::getSysString(QString::fromLatin1(key)).value_or(QStringLiteral("<none>"));
    }

    ScopedManualClock clock { kNow };
};
} // namespace

TEST_F(ConfigKitTest, GettersAnswerTheirDefaultsBeforeAnyFetch)
{
    EXPECT_EQ(ConfigKit::_getRequestUrl(), server.baseUrl() + QStringLiteral("/dv.json"));
    EXPECT_EQ(ServerHostConfig::getCurrentHost(), QStringLiteral("https://api.cn.test/"));
    EXPECT_EQ(ServerHostConfig::_getResHost(), QStringLiteral("http://res.test/"));
    // The switch is on although nothing is stored, so the default comes from the reader and not
    // from a written value.
    EXPECT_FALSE(KV::containsKey(QStringLiteral("configkit_enable_open_panel")));
    EXPECT_TRUE(OpenPanel::instance().enabled());
}

TEST_F(ConfigKitTest, APulledFileIsAppliedAndSurvivesARestart)
{
    Json file = fullFile();
    // The addresses depend on the address the server was given at start, so they are filled in
    // here and not in fullFile.
    file["tinkitUrls"] = { toStd(peer.url("/dv.json")), toStd(peer.url("/mirror.json")) };
    peer.setFile("/dv.json", file);

    const auto data = pull();
    ASSERT_TRUE(data.has_value());
    EXPECT_FALSE(OpenPanel::instance().enabled()) << "the analytics switch applies within the same run";

    // From here on the hosts have to be read back from the store.
    restart();
    EXPECT_EQ(ServerHostConfig::getCurrentHost(), QStringLiteral("https://api.new.test/"));
    EXPECT_EQ(
        ServerHostConfig::_getOverseasConfig().getConfigHost(), QStringLiteral("https://api.newxp.test/"));
    EXPECT_EQ(ServerHostConfig::getResUrl(QStringLiteral("icon/a.png")),
        QStringLiteral("http://res.new.test/icon/a.png"));
    EXPECT_EQ(KV::getSysInt(QStringLiteral("configkit_request_interval")), 86400000);
    // The mark holds the clock's time at the fetch, in milliseconds; the interval is measured from
    // it.
    EXPECT_EQ(KV::getSysInt(QStringLiteral("configkit_upgrade_time")), kNow);
    // The fallback is true, so only a stored false can pass.
    EXPECT_FALSE(KV::getSysBool(QStringLiteral("configkit_enable_open_panel"), true));
    EXPECT_EQ(parseJsonOrDiscarded(stored("configkit_all_urls").toUtf8()),
        (Json { toStd(peer.url("/dv.json")), toStd(peer.url("/mirror.json")) }));

    const QList<PeerRequest> requests = server.requestsTo("/dv.json");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].header("user-agent"), "Mozilla/5.0;Dovane/4.5.7(1577);Platform/windows;");
}

TEST_F(ConfigKitTest, MissingValuesFallBackAndPlainHttpApiHostsAreRefused)
{
    // The API host is refused for its scheme and the empty resource host counts as not given, so
    // both built-in hosts stay. The absent interval and switch are stored as their defaults, -1
    // and true, while an absent mirror list writes no key at all.
    peer.setFile("/dv.json", Json { { "apiHost", { "http://api.clear.test/" } }, { "resHost", "" } });
    ASSERT_TRUE(pull().has_value());
    restart();
    EXPECT_EQ(ServerHostConfig::getCurrentHost(), QStringLiteral("https://api.cn.test/"))
        << "requests carry the user's token, so an unencrypted host is not taken";
    EXPECT_EQ(ServerHostConfig::_getResHost(), QStringLiteral("http://res.test/"));
    EXPECT_EQ(KV::getSysInt(QStringLiteral("configkit_request_interval")), -1);
    EXPECT_TRUE(KV::getSysBool(QStringLiteral("configkit_enable_open_panel")));
    EXPECT_FALSE(KV::containsKey(QStringLiteral("configkit_all_urls")));
}

TEST_F(ConfigKitTest, AFailedFetchKeepsEverythingStoredBefore)
{
    Json file = fullFile();
    file["tinkitInterval"] = nullptr; // no limit, so every pull fetches
    peer.setFile("/dv.json", file);
    ASSERT_TRUE(pull().has_value());
    // Taken after the one successful pull; each failure below must leave this value alone.
    const qint64 firstMark = *KV::getSysInt(QStringLiteral("configkit_upgrade_time"));

    // The arrangement is a function, so each fault is set up just before its own pull and not
    // while the table is built.
    struct Failure {
        const char *what;
        std::function<void()> arrange;
    };
    const Failure failures[] = {
        { "HTTP 500", [this] { server.setFault("/dv.json", PeerFault::Http500); } },
        { "body that is not JSON", [this] { server.setFault("/dv.json", PeerFault::NotJson); } },
        { "connection reset", [this] { server.setFault("/dv.json", PeerFault::ResetMidReply); } },
        { "missing file", [this] { peer.removeFile("/dv.json"); } },
        { "JSON that is not an object", [this] { peer.setRawFile("/dv.json", "[1,2]"); } },
        { "JSON text holding an object",
            [this] { peer.setFile("/dv.json", Json(dumpJson(fullFile()).toStdString())); } },
        { "empty object", [this] { peer.setFile("/dv.json", Json::object()); } },
        { "value of the wrong kind",
            [this] {
                peer.setFile("/dv.json", Json { { "apiHost", "https://api.bad.test/" } });
            } },
        // Last: the peer stays busy with the delayed answer for a while.
        { "time-out", [this] { server.setFault("/dv.json", PeerFault::Delay, 1, 1500); } },
    };
    for (const Failure &f : failures) {
        SCOPED_TRACE(f.what);
        // Moves the time on, so that a wrongly renewed mark would differ from the first one.
        clock.clock->advanceMs(1000);
        f.arrange();
        EXPECT_FALSE(pull().has_value());
        // Puts the good file back for the next case. No pull follows before the checks, so the
        // values seen there are still those stored by the first pull.
        server.clearFaults();
        peer.setFile("/dv.json", file);

        restart();
        EXPECT_EQ(ServerHostConfig::getCurrentHost(), QStringLiteral("https://api.new.test/"));
        EXPECT_EQ(ServerHostConfig::_getResHost(), QStringLiteral("http://res.new.test/"));
        EXPECT_EQ(KV::getSysInt(QStringLiteral("configkit_upgrade_time")), firstMark)
            << "the mark is not renewed";
        EXPECT_FALSE(KV::getSysBool(QStringLiteral("configkit_enable_open_panel"), true));
    }
}

TEST_F(ConfigKitTest, TheIntervalLimitsFetches)
{
    peer.setFile("/dv.json", fullFile());
    ASSERT_TRUE(pull().has_value()) << "no stored interval: the first start fetches";

    // 10 hours are 36000000 ms, less than the 86400000 ms interval, so the pull answers none
    // without a request.
    clock.clock->advanceMs(10 * 3600 * 1000);
    EXPECT_FALSE(pull().has_value());
    EXPECT_EQ(server.requestsTo("/dv.json").size(), 1) << "10 hours after a fetch with a day's interval";

    // Now 25 hours have passed since the fetch, which is beyond the interval.
    clock.clock->advanceMs(15 * 3600 * 1000);
    EXPECT_TRUE(pull().has_value());
    EXPECT_EQ(server.requestsTo("/dv.json").size(), 2);
}

TEST_F(ConfigKitTest, FailedUrlsRotateThroughTheStoredMirrors)
{
    // Only /a.json ever gets a file; the other paths stand for mirrors that fail.
    const QString a = peer.url("/a.json"), b = peer.url("/b.json"), c = peer.url("/c.json");
    // The mirror list is kept in the store as the text of a JSON array.
    const auto mirrors = [](std::initializer_list<QString> urls) {
        Json list = Json::array();
        for (const QString &u : urls)
            list.push_back(toStd(u));
        return fromStd(list.dump());
    };
    struct Case {
        const char *what;
        QString current;
        std::optional<QString> mirrorList;
        QList<QByteArray> tried;
        bool found;
    };
    // The current URL is tried first, then the entries after it in the list, wrapping round at the
    // end: with a, b, c stored and b current, the order is b, c, a. A current URL outside the list
    // leads on to the first entry. In the last case a would answer, but it comes fourth and is not
    // reached.
    const Case cases[] = {
        { "B fails, then C, then A answers", b, mirrors({ a, b, c }), { "/b.json", "/c.json", "/a.json" },
            true },
        { "no mirror list was ever stored", b, std::nullopt, { "/b.json" }, false },
        { "the only mirror is the current URL", b, mirrors({ b }), { "/b.json" }, false },
        { "a URL not in the list goes on with the first", peer.url("/x.json"), mirrors({ c, a }),
            { "/x.json", "/c.json", "/a.json" }, true },
        { "three tries at most", b, mirrors({ b, c, peer.url("/d.json"), a }),
            { "/b.json", "/c.json", "/d.json" }, false },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // The log must hold only this case's requests, since the whole list of paths is compared.
        server.clearLog();
        KV::saveSysString(QStringLiteral("configkit_cur_url4"), k.current);
        KV::saveSysString(QStringLiteral("configkit_all_urls"), k.mirrorList);
        // An object with an empty host list is enough to count as an answer.
        peer.setFile("/a.json", Json { { "apiHost", Json::array() } });

        EXPECT_EQ(awaitTask(ConfigKit::_doHttpRequest()).has_value(), k.found);
        EXPECT_EQ(peer.requestedPaths(), k.tried);
        // The mirror that answered becomes the current URL for later requests; if none answers,
        // the old one stays.
        EXPECT_EQ(ConfigKit::_getRequestUrl(), k.found ? a : k.current);
    }
}

// A pull only delivers the notice: it counts as shown once a dialog shows it.
TEST_F(ConfigKitTest, NoticesAreCountedWhenShownNotAtPullAndUpgradesFilteredByBuild)
{
    // Notice times are in seconds, while the test clock counts milliseconds.
    const qint64 nowSec = kNow / 1000;
    // No interval is given, so every pull in this test fetches again.
    Json file { { "windows",
        { { "notice",
              { { "noticeId", "n1" }, { "title", "T" }, { "content", "C" }, { "startTime", nowSec },
                  { "endTime", nowSec + 60 } } },
            { "version",
                { { "versionName", "4.6.0" }, { "versionCode", 1600 }, { "changeLogs", { "a", 2 } },
                    { "downloadUrl", "https://d.test/" } } } } } };
    peer.setFile("/dv.json", file);

    auto data = pull();
    ASSERT_TRUE(data.has_value());
    ASSERT_TRUE(data->notice.has_value());
    EXPECT_FALSE(KV::getSysInt(QStringLiteral("configkit_notice_count_n1")).has_value());
    ASSERT_TRUE(data->version.has_value());
    EXPECT_EQ(data->version->changeLogs, (QStringList { "a", "2" }));

    // Not shown yet: the next start is offered it again.
    data = pull();
    ASSERT_TRUE(data.has_value());
    ASSERT_TRUE(data->notice.has_value());
    // Writes a count of 1, which uses up a notice that sets no show limit of its own.
    data->notice->markShow();

    // 1577 is the running build, as the User-Agent also reports, and an equal build is no upgrade.
    file["windows"]["version"]["versionCode"] = 1577;
    peer.setFile("/dv.json", file);
    data = pull();
    ASSERT_TRUE(data.has_value());
    EXPECT_FALSE(data->notice.has_value()) << "a notice shown once per installation is not offered again";
    EXPECT_FALSE(data->version.has_value()) << "the offered build is this one";
    EXPECT_EQ(KV::getSysInt(QStringLiteral("configkit_notice_count_n1")), 1);
}

// With the start-up wiring, book covers follow the resource host of the
// remote configuration and uploaded covers the server-pushed image host.
TEST_F(ConfigKitTest, BookCoversUseTheDeliveredResourceHostAndThePushedImageHost)
{
    // Connects the book code to the host settings; the covers below are built through the
    // providers.
    ServiceWiring::install();
    DeploySettings::overrideForTest(
        QStringLiteral("pub_image_host"), QStringLiteral("http://pub.default.test/"));
    EXPECT_EQ(Book::DEFAULT_COVER(),
        QStringLiteral("http://res.test/headerimages2/book_cover_default.jpg!headerimages2"));
    EXPECT_EQ(Book::buildCoverImageUrl(QStringLiteral("k1")),
        QStringLiteral("http://pub.default.test/k1!headimages"));

    // There is no restart after this pull, so the new resource host must take effect within the
    // same run.
    peer.setFile("/dv.json", fullFile());
    ASSERT_TRUE(pull().has_value());
    ApiConfigs::saveConfigs(Json { { "pub_image_host", "https://img.pushed.test/" } });
    EXPECT_EQ(Book::DEFAULT_COVER(),
        QStringLiteral("http://res.new.test/headerimages2/book_cover_default.jpg!headerimages2"));
    EXPECT_EQ(
        Book::CUSTOM_COVER_BG(), QStringLiteral("http://res.new.test/custom_book_cover.jpg!headerimages2"));
    EXPECT_EQ(Book::newDefaultBook().getCover(), Book::DEFAULT_COVER());
    EXPECT_EQ(Book::buildCoverImageUrl(QStringLiteral("k1")),
        QStringLiteral("https://img.pushed.test/k1!headimages"));

    // The providers are set statically and would otherwise stay in place for later tests.
    ResourceHosts::setResUrlProvider(nullptr);
    ResourceHosts::setPublicImageHostProvider(nullptr);
}
