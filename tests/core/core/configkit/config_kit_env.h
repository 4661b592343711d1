/*
 * Prepares the shared surroundings for tests that fetch configuration over HTTP. SetUp starts a
 * local server, points the deploy settings at it and clears cached host state; TearDown undoes
 * this in roughly the reverse order, with the settings store last. Tests put files on the peer,
 * run a fetch and may call restart to read the result back from the store.
 */
#pragma once

#include "../config/settings_store_fixture.h"
#include "common/deploy/deploy_settings.h"
#include "core/config/api_configs.h"
#include "core/config/server_host_config.h"
#include "core/configkit/config_http.h"
#include "core/kv/kv.h"
#include "peer/config_peer.h"
#include "utils/open_panel.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// A fresh settings store, the stand-in configuration host as the build's
// configuration host, and test values for the built-in hosts.
class ConfigHostFixture : public SettingsStoreFixture {
protected:
    void SetUp() override
    {
        SettingsStoreFixture::SetUp();
        ASSERT_TRUE(server.start());
        // The server has to be running by now, because its base URL becomes the configuration
        // host.
        DeploySettings::overrideForTest(QStringLiteral("config_host"), server.baseUrl());
        DeploySettings::overrideForTest(
            QStringLiteral("api_host_china"), QStringLiteral("https://api.cn.test/"));
        DeploySettings::overrideForTest(
            QStringLiteral("api_host_china_2"), QStringLiteral("https://api2.cn.test/"));
        DeploySettings::overrideForTest(
            QStringLiteral("api_host_overseas"), QStringLiteral("https://api.xp.test/"));
        DeploySettings::overrideForTest(QStringLiteral("res_host"), QStringLiteral("http://res.test/"));
        ServerHostConfig::resetForTest();
        OpenPanel::resetForTest();
        // Short enough that a delayed answer times out without slowing the tests much.
        ConfigHttp::setTimeoutMsForTest(400);
    }
    void TearDown() override
    {
        ConfigHttp::setTimeoutMsForTest(0);
        OpenPanel::resetForTest();
        ServerHostConfig::resetForTest();
        ApiConfigs::resetForTest();
        DeploySettings::resetForTest();
        server.stop();
        SettingsStoreFixture::TearDown();
    }
    // A new process: the in-memory caches go, the store stays.
    void restart() { ServerHostConfig::resetForTest(); }

    // Must be declared before the peer, which is constructed from it.
    StandInServer server;
    ConfigPeer peer { server };
};
