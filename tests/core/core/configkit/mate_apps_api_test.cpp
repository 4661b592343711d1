/*
 * Tests the fetching, reading and caching of an app list that is offered only on Harmony. The
 * platform flag is switched by hand, because on this desktop the pull stops before any request.
 * When it is on, a pull answers from a cache for an hour, then fetches, and falls back to the
 * older list if the fetch fails.
 */
#include "core/configkit/mate_apps_api.h"

#include "config_kit_env.h"
#include "support/await.h"
#include "support/scoped_clock.h"

namespace {
constexpr qint64 kNow = 1'700'000'000'000;

// The title has spaces around it; the single item has a name and an address, the least an item
// needs to be kept.
Json appList(const char *name)
{
    return Json { { "enable", true }, { "title", " Apps " },
        { "items", { { { "name", name }, { "url", "https://a.test/" } } } } };
}

class VoraZuraTest : public ConfigHostFixture {
protected:
    void TearDown() override
    {
        // The flag is static, so it is put back for the tests that follow.
        VoraZuraAPI::setHarmonyForTest(false);
        ConfigHostFixture::TearDown();
    }
    std::optional<VoraZuraData> pull() { return awaitTask(VoraZuraAPI::pull()); }

    ScopedManualClock clock { kNow };
};
} // namespace

TEST_F(VoraZuraTest, ThisDesktopNeverFetchesTheList)
{
    // A list is available, so an empty request log shows that the pull itself declined to fetch.
    peer.setFile("/vorazura.json", appList("A"));
    EXPECT_TRUE(VoraZuraAPI::isDisabled());
    EXPECT_FALSE(pull().has_value());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(VoraZuraTest, ReadingIsTolerantOfKeysAndKinds)
{
    // Two of the six items survive: the text, the number, the blank name and the item without an
    // address are dropped. For "Keep", the empty marketUrl gives way to market_url, which then
    // serves as its launch address.
    const Json file = Json::parse(R"({
        "enable": true, "title": "  ", "subtitle": 12, "notice": " n ",
        "items": ["text", 5,
                  {"name": "Keep", "marketUrl": "", "market_url": "x", "iconUrl": "i", "desc": "d", "package": "p"},
                  {"name": "  ", "url": "https://blank.test/"},
                  {"name": "NoAddress"},
                  {"name": "Web", "link": " https://w.test/ "}]
    })");
    const VoraZuraData d = VoraZuraData::fromJson(file);
    EXPECT_TRUE(d.shouldShow());
    EXPECT_FALSE(d.title.has_value());
    EXPECT_EQ(d.subtitle, QStringLiteral("12"));
    EXPECT_EQ(d.notice, QStringLiteral("n"));
    ASSERT_EQ(d.items.size(), 2);
    EXPECT_EQ(d.items[0].marketurl, QStringLiteral("x"));
    EXPECT_EQ(d.items[0].icon, QStringLiteral("i"));
    EXPECT_EQ(d.items[0].description, QStringLiteral("d"));
    EXPECT_EQ(d.items[0].resolveLaunchUrl(), QStringLiteral("x"));
    EXPECT_EQ(d.items[1].resolveLaunchUrl(), QStringLiteral("https://w.test/"));
    EXPECT_EQ(d.items[1].icon, QString());

    // The text "true" does not count as the boolean.
    EXPECT_FALSE(
        VoraZuraData::fromJson(Json { { "enable", "true" }, { "items", appList("A")["items"] } }).enable);
    EXPECT_FALSE(VoraZuraData::fromJson(Json { { "enable", true } }).shouldShow()) << "no items";

    // The written form must be readable by the same reader, or a list could not pass through text
    // unchanged.
    const VoraZuraData back = VoraZuraData::fromJson(d.toJson());
    EXPECT_EQ(back.items, d.items);
    EXPECT_EQ(back.notice, d.notice);
}

TEST_F(VoraZuraTest, OnHarmonyTheListIsCachedForAnHour)
{
    VoraZuraAPI::setHarmonyForTest(true);
    peer.setFile("/vorazura.json", appList("First"));
    auto d = pull();
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->items[0].name, QStringLiteral("First"));
    EXPECT_EQ(server.requestsTo("/vorazura.json")[0].header("user-agent"),
        "Mozilla/5.0;Dovane/4.5.7(1577);Platform/windows;");

    peer.setFile("/vorazura.json", appList("Second"));
    // Exactly 3600000 ms is still within the hour; one more millisecond makes the pull fetch
    // "Second".
    clock.clock->advanceMs(3600000);
    EXPECT_EQ(pull()->items[0].name, QStringLiteral("First")) << "within the hour: the cache";
    EXPECT_EQ(server.requestsTo("/vorazura.json").size(), 1);

    clock.clock->advanceMs(1);
    EXPECT_EQ(pull()->items[0].name, QStringLiteral("Second"));

    for (PeerFault fault : { PeerFault::Http500, PeerFault::NotJson }) {
        // Moves past the hour in each round, so the pull has to try the network and meet the
        // fault.
        clock.clock->advanceMs(3600001);
        server.setFault("/vorazura.json", fault, 1);
        EXPECT_EQ(pull()->items[0].name, QStringLiteral("Second")) << "a failed fetch answers the older list";
    }

    // ConfigKit treats such a wrapped file as a failed fetch, but this list accepts it.
    peer.setFile("/vorazura.json", Json(dumpJson(appList("Wrapped")).toStdString()));
    clock.clock->advanceMs(3600001);
    EXPECT_EQ(pull()->items[0].name, QStringLiteral("Wrapped"))
        << "a JSON text holding the object is decoded";

    // Disabling wins even on Harmony and with a list already cached.
    awaitTask(VoraZuraAPI::setDisabled());
    EXPECT_TRUE(VoraZuraAPI::isDisabled());
    EXPECT_FALSE(pull().has_value());
}

TEST_F(VoraZuraTest, WithoutCacheAFailedFetchAnswersNone)
{
    VoraZuraAPI::setHarmonyForTest(true);
    EXPECT_FALSE(pull().has_value());
    // Broken cache text is read as no cache, not as an error.
    KV::saveSysString(QStringLiteral("vorazura_cache_v8"), QStringLiteral("{broken"));
    EXPECT_FALSE(VoraZuraAPI::loadFromCache().has_value());
}
