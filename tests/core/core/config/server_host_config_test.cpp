/*
 * Checks how the API host is chosen and remembered for two regions, China and overseas. A host
 * picked by the user wins over one announced by configuration, which wins over the deployment
 * default. The region comes from ImageHostConfig, and each region has its own stored keys.
 * Changing the picked host or the proxy also discards the shared HTTP client, which would
 * otherwise go on using the old value. Most tests clear the in-memory state with restart() to
 * prove that a value came from the store.
 */
#include "core/config/server_host_config.h"

#include "common/deploy/deploy_settings.h"
#include "common/records/record_services.h"
#include "core/config/image_host_config.h"
#include "core/network/api_http_client.h"
#include "settings_store_fixture.h"
#include "support/await.h"

namespace {
class ServerHostConfigTest : public SettingsStoreFixture {
protected:
    void SetUp() override
    {
        SettingsStoreFixture::SetUp();
        DeploySettings::overrideForTest(
            QStringLiteral("api_host_china"), QStringLiteral("https://api.cn.test/"));
        DeploySettings::overrideForTest(
            QStringLiteral("api_host_china_2"), QStringLiteral("https://backup.cn.test/"));
        DeploySettings::overrideForTest(
            QStringLiteral("api_host_overseas"), QStringLiteral("https://api.xp.test/"));
        DeploySettings::overrideForTest(QStringLiteral("res_host"), QStringLiteral("http://res.test/"));
        // Reset after the overrides and the fresh store are in place, so that nothing remembered
        // from an earlier test is used.
        ServerHostConfig::resetForTest();
        RecordServices::reset();
        // Connects the record services to the region under test. RecordServices::reset() has to
        // run first, since it would discard this hook.
        RecordServices::instance().regionMark = [] { return ImageHostConfig::getLocationConfig(); };
        // The writer captures this fixture, so TearDown must clear it before the object is
        // destroyed.
        ImageHostConfig::setUserLogWriter([this](UserLog log) -> QCoro::Task<> {
            logs.append(log);
            co_return;
        });
    }
    void TearDown() override
    {
        ServerHostConfig::resetForTest();
        ImageHostConfig::setUserLogWriter(nullptr);
        RecordServices::reset();
        DeploySettings::resetForTest();
        ApiHttpClient::dropShared();
        SettingsStoreFixture::TearDown();
    }
    // Simulates a new process: memory is cleared, while the settings file stays.
    void restart() { ServerHostConfig::resetForTest(); }
    // Waits for the switch to finish, so the caller can check hosts and logs straight away.
    void switchTo(bool overseas) { awaitTask(ImageHostConfig::updateLocation(overseas)); }

    QList<UserLog> logs;
};
} // namespace

TEST_F(ServerHostConfigTest, HostChoiceWithinTheChinaSet)
{
    EXPECT_EQ(ServerHostConfig::getCurrentHost(), QStringLiteral("https://api.cn.test/"));
    EXPECT_EQ(ServerHostConfig::getSelectHost(), QString());

    // No host has been picked yet, so the announced one replaces the deployment default at once.
    ServerHostConfig::updateConfigHost(QStringLiteral("https://api.announced.test/"));
    EXPECT_EQ(ServerHostConfig::getCurrentHost(), QStringLiteral("https://api.announced.test/"));

    // Creates the shared client so that there is something for updateSelectHost to drop.
    ApiHttpClient::shared();
    ServerHostConfig::updateSelectHost(QStringLiteral("https://backup.cn.test/"));
    EXPECT_FALSE(ApiHttpClient::hasShared()) << "the next request is built on the new host";
    EXPECT_EQ(ServerHostConfig::getCurrentHost(), QStringLiteral("https://backup.cn.test/"));

    restart();
    EXPECT_EQ(ServerHostConfig::getCurrentHost(), QStringLiteral("https://backup.cn.test/"));
    // The announced host is still stored beneath the pick; picking a host hides it and does not
    // overwrite it.
    EXPECT_EQ(
        ServerHostConfig::_getChinaConfig().getConfigHost(), QStringLiteral("https://api.announced.test/"));
}

TEST_F(ServerHostConfigTest, StoredHostsGainTheirSlashAndTheStoredDefaultWins)
{
    // Values are written directly to the store, two of them without the final slash, which the
    // getters add. A path such as "app/a" is joined straight to the host, so the slash matters.
    KV::saveSysString(QStringLiteral("api_host"), QStringLiteral("https://api.stored.test/"));
    KV::saveSysString(QStringLiteral("select_api_host2"), QStringLiteral("https://picked.test"));
    KV::saveSysString(QStringLiteral("configkit_overseas_api_host"), QStringLiteral("https://cfg.xp.test"));
    EXPECT_EQ(ServerHostConfig::getSelectHost(), QStringLiteral("https://picked.test/"));
    EXPECT_EQ(
        ServerHostConfig::_getChinaConfig().getConfigHost(), QStringLiteral("https://api.stored.test/"));
    EXPECT_EQ(ServerHostConfig::_getOverseasConfig().getConfigHost(), QStringLiteral("https://cfg.xp.test/"));
    // The region fills the gap in "configkit_" + region + "_api_host". It is empty for China,
    // hence the double underscore, and "overseas" gives the key written above. Changing these
    // names would cut users off from their stored hosts.
    EXPECT_EQ(ServerHostConfig::_getChinaConfig().configHostKey(), QStringLiteral("configkit__api_host"));
    EXPECT_EQ(
        ServerHostConfig::_getOverseasConfig().selectHostKey(), QStringLiteral("overseasselect_api_host2"));

    // The list offers the configured host and the deployment backup. The picked address is neither
    // of them and is not added.
    const QList<Host> expected { { QStringLiteral("client-api"), QStringLiteral("https://api.stored.test/") },
        { QStringLiteral("client-backup"), QStringLiteral("https://backup.cn.test/") } };
    EXPECT_EQ(ServerHostConfig::getSelectHostList(), expected);
}

TEST_F(ServerHostConfigTest, EachRegionKeepsItsOwnHosts)
{
    ServerHostConfig::updateSelectHost(QStringLiteral("https://backup.cn.test/"));
    switchTo(true);
    EXPECT_TRUE(ImageHostConfig::isOverseas());
    // The backup picked for China has no effect here, because the overseas set has no pick of its
    // own.
    EXPECT_EQ(ServerHostConfig::getCurrentHost(), QStringLiteral("https://api.xp.test/"));
    EXPECT_EQ(ServerHostConfig::getSelectHostList(),
        (QList<Host> { { QStringLiteral("client-api"), QStringLiteral("https://api.xp.test/") } }));
    ServerHostConfig::updateOverSeasConfigHost(QStringLiteral("https://cfg.xp.test/"));
    EXPECT_EQ(ServerHostConfig::getCurrentHost(), QStringLiteral("https://cfg.xp.test/"));

    switchTo(false);
    // China is represented by the absence of the mark, so switching back removes the key.
    EXPECT_FALSE(KV::containsKey(QStringLiteral("client_location_mark")));
    EXPECT_EQ(ServerHostConfig::getCurrentHost(), QStringLiteral("https://backup.cn.test/"));
    restart();
    switchTo(true);
    // The overseas host announced before the restart is read back from the store.
    EXPECT_EQ(ServerHostConfig::getCurrentHost(), QStringLiteral("https://cfg.xp.test/"));

    // One log entry for each of the three switches. A missing mark is written as nothing on the
    // old side and as "Empty" on the new side.
    ASSERT_EQ(logs.size(), 3);
    EXPECT_EQ(logs[0].tag, QStringLiteral("SwitchLocation"));
    EXPECT_EQ(logs[0].message, QStringLiteral("old=;new=xp"));
    EXPECT_EQ(logs[1].message, QStringLiteral("old=xp;new=Empty"));
}

TEST_F(ServerHostConfigTest, ResourceHostAndProxy)
{
    EXPECT_EQ(ServerHostConfig::getResUrl(QStringLiteral("icon/a.png")),
        QStringLiteral("http://res.test/icon/a.png"));
    ServerHostConfig::updateResHost(QStringLiteral("http://res2.test/"));
    // Without the restart the new address could come from memory alone.
    restart();
    EXPECT_EQ(ServerHostConfig::getResUrl(QStringLiteral("icon/a.png")),
        QStringLiteral("http://res2.test/icon/a.png"));

    EXPECT_EQ(ServerHostConfig::getServerProxy(), QString());
    // As with the host, a client must exist before the proxy change for its removal to be visible.
    ApiHttpClient::shared();
    ServerHostConfig::setServerProxy(QStringLiteral("127.0.0.1:8888"));
    EXPECT_FALSE(ApiHttpClient::hasShared());
    restart();
    EXPECT_EQ(ServerHostConfig::getServerProxy(), QStringLiteral("127.0.0.1:8888"));
}
