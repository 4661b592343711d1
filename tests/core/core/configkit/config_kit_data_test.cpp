/*
 * Checks how configuration JSON becomes ConfigKitData, ConfigKitNotice and UpgradeVersionInfo
 * objects, and what those objects then decide about showing a notice or offering an upgrade. The
 * helpers build complete JSON objects, and the tests remove or spoil one field at a time to see
 * what is lost with it. The input is built in memory. Show counts go to a KV store in a temporary
 * directory, and the current second comes from a manual clock, so time limits can be tested
 * exactly.
 */
#include "core/configkit/config_kit_data.h"

#include "core/kv/kv.h"
#include "support/scoped_clock.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
constexpr qint64 kNowSec = 1'700'000'000;

// The directory is a member, so it is deleted only after TearDown has let go of the store file
// inside it.
class ConfigKitDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KV::resetForTest(dir.filePath(QStringLiteral("settings.json")));
        KV::clearHooksForTest();
        KV::init();
    }
    void TearDown() override { KV::resetForTest(); }

    QTemporaryDir dir;
    // The clock counts milliseconds while notices carry seconds, hence the factor of 1000.
    ScopedManualClock clock { kNowSec * 1000 };
};

// Holds exactly the five fields a notice needs; erasing any one of them makes the notice
// unreadable.
Json notice(qint64 start, qint64 end)
{
    return Json { { "noticeId", "n" }, { "title", "t" }, { "content", "c" }, { "startTime", start },
        { "endTime", end } };
}

Json version(int code)
{
    return Json { { "versionName", "v" }, { "versionCode", code }, { "changeLogs", Json::array() },
        { "downloadUrl", "https://d.test/" } };
}
} // namespace

TEST_F(ConfigKitDataTest, VersionWindow)
{
    struct Case {
        int build, min, max;
        bool in;
    };
    // Both bounds are inclusive, and a bound of -1 leaves its side open, as does a maximum of 0.
    // So build 100 fits 100..0, while 99 fails 100..-1 because the minimum still counts.
    const Case cases[] = {
        { 105, 100, 110, true },
        { 100, 100, 110, true },
        { 110, 100, 110, true },
        { 111, 100, 110, false },
        { 99, 100, 110, false },
        { 5, -1, -1, true },
        { 99, 100, -1, false },
        { 100, 100, 0, true },
        { 11, -1, 10, false },
        { 10, -1, 10, true },
        { 0, 0, -1, true },
    };
    for (const Case &c : cases)
        EXPECT_EQ(inVersionWindow(c.build, c.min, c.max), c.in)
            << c.build << " in " << c.min << ".." << c.max;
}

TEST_F(ConfigKitDataTest, UpgradeIsOfferedOnlyToOlderBuildsInsideTheWindow)
{
    struct Case {
        int versionCode, min, max;
        bool offered;
    };
    // All cases ask for build 120. Version 120 is not newer, so it is refused even with an open
    // window; 121 is newer but is refused for 100..110 and offered for 100..125.
    const Case cases[] = { { 120, -1, -1, false }, { 121, 100, 110, false }, { 121, -1, -1, true },
        { 121, 100, 125, true } };
    for (const Case &c : cases) {
        Json v = version(c.versionCode);
        v["minVersionCode"] = c.min;
        v["maxVersionCode"] = c.max;
        const auto data = ConfigKitData::fromJson(Json { { "windows", { { "version", v } } } });
        ASSERT_TRUE(data && data->version);
        EXPECT_EQ(data->canUpgrade(120), c.offered) << c.versionCode;
    }
    // The interval alone is enough to get a data object, which makes the dereference valid;
    // without a version there is nothing to offer.
    EXPECT_FALSE(ConfigKitData::fromJson(Json { { "tinkitInterval", 5 } })->canUpgrade(1));
}

TEST_F(ConfigKitDataTest, NoticeTimeWindowAndShowCount)
{
    auto n = ConfigKitNotice::fromJson(notice(kNowSec, kNowSec + 10));
    ASSERT_TRUE(n);
    EXPECT_TRUE(n->isEnable(1)) << "a start time equal to the current second is shown";
    EXPECT_FALSE(ConfigKitNotice::fromJson(notice(kNowSec - 100, kNowSec - 1))->isEnable(1));
    // The end second is inclusive too: a notice ending at the current second is still shown, and
    // one that ended a second earlier is not.
    EXPECT_TRUE(ConfigKitNotice::fromJson(notice(kNowSec - 100, kNowSec))->isEnable(1));
    EXPECT_FALSE(ConfigKitNotice::fromJson(notice(kNowSec + 1, kNowSec + 100))->isEnable(1));

    // With a limit of 2, the count goes from 0 to 1 and the notice stays enabled; the second mark
    // reaches the limit and turns it off.
    n->maxShowCount = 2;
    n->markShow();
    EXPECT_TRUE(n->isEnable(1));
    n->markShow();
    EXPECT_FALSE(n->isEnable(1));
    EXPECT_EQ(KV::getSysInt(n->getShowCountKey()), 2);
    EXPECT_EQ(n->getShowCountKey(), QStringLiteral("configkit_notice_count_n"));
}

TEST_F(ConfigKitDataTest, IncompleteNestedObjectsAreLeftOutButTheFileIsRead)
{
    for (const char *missing : { "noticeId", "title", "content", "startTime", "endTime" }) {
        Json n = notice(0, 1);
        n.erase(missing);
        const auto data
            = ConfigKitData::fromJson(Json { { "resHost", "r" }, { "windows", { { "notice", n } } } });
        ASSERT_TRUE(data) << missing;
        EXPECT_FALSE(data->notice) << missing;
        EXPECT_EQ(data->resHost, QStringLiteral("r"));
    }
    // A value of the wrong kind inside a notice drops only that notice, whereas a wrong kind at
    // the top level throws.
    Json wrongKind = notice(0, 1);
    wrongKind["startTime"] = "soon";
    EXPECT_FALSE(ConfigKitData::fromJson(Json { { "windows", { { "notice", wrongKind } } } })->notice);

    for (const char *missing : { "versionName", "versionCode", "changeLogs" }) {
        Json v = version(2);
        v.erase(missing);
        EXPECT_FALSE(ConfigKitData::fromJson(Json { { "windows", { { "version", v } } } })->version)
            << missing;
    }
    Json noAddress = version(2);
    noAddress.erase("downloadUrl");
    EXPECT_FALSE(ConfigKitData::fromJson(Json { { "windows", { { "version", noAddress } } } })->version);
    // Even an empty store map is accepted in place of the download address; only the absence of
    // both keys makes the version unreadable.
    noAddress["marketUrls"] = Json::object();
    EXPECT_TRUE(ConfigKitData::fromJson(Json { { "windows", { { "version", noAddress } } } })->version);
}

TEST_F(ConfigKitDataTest, TopLevelDefaultsAndWrongKinds)
{
    // An empty object carries no configuration and answers none, as does an array; neither throws.
    EXPECT_FALSE(ConfigKitData::fromJson(Json::object()));
    EXPECT_FALSE(ConfigKitData::fromJson(Json::array()));
    // Null counts as absent, so the defaults apply, but the keys still make the object non-empty
    // and a result is returned.
    const auto d
        = ConfigKitData::fromJson(Json { { "tinkitInterval", nullptr }, { "enableOpenPanel", nullptr } });
    ASSERT_TRUE(d);
    EXPECT_EQ(d->tinkitInterval, -1);
    EXPECT_TRUE(d->enableOpenPanel);
    EXPECT_FALSE(d->notice || d->version);
    EXPECT_THROW(
        ConfigKitData::fromJson(Json { { "tinkitUrls", "https://one.test/" } }), ConfigKitFormatError);
    EXPECT_THROW(ConfigKitData::fromJson(Json { { "enableOpenPanel", 1 } }), ConfigKitFormatError);
}

TEST_F(ConfigKitDataTest, DownloadUrlPrefersThisBuildsStore)
{
    // The "vudido" entry wins over the plain address, entries for other stores are passed over,
    // and with neither source the result is empty.
    UpgradeVersionInfo v;
    v.downloadUrl = QStringLiteral("https://d.test/");
    EXPECT_EQ(v.getDownloadUrl(), QStringLiteral("https://d.test/"));
    v.marketUrls = QMap<QString, QString> { { QStringLiteral("other"), QStringLiteral("market://o") } };
    EXPECT_EQ(v.getDownloadUrl(), QStringLiteral("https://d.test/"));
    v.marketUrls->insert(QStringLiteral("vudido"), QStringLiteral("market://v"));
    EXPECT_EQ(v.getDownloadUrl(), QStringLiteral("market://v"));
    v.marketUrls->remove(QStringLiteral("vudido"));
    v.downloadUrl.reset();
    EXPECT_FALSE(v.getDownloadUrl());

    // The braces build a JSON array whose scalars each become text; the parentheses below build a
    // single string, which is not a list and gives no logs.
    EXPECT_EQ(UpgradeVersionInfo::_parseJsonLogs(Json { "x", 3, 2.5, true }),
        (QStringList { "x", "3", "2.5", "true" }));
    EXPECT_FALSE(UpgradeVersionInfo::_parseJsonLogs(Json("x")));
}
