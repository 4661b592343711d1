#pragma once

#include "account/account_manager.h"
#include "book/book_manager.h"
#include "core/config/user_api_configs.h"
#include "core/core/l10n/text_state_guard.h"
#include "core/database/database.h"
#include "core/kv/kv.h"
#include "core/network/api_environment.h"
#include "core/startup/service_wiring.h"
#include "core/startup/session_wiring.h"
#include "core/startup/shipped_startup.h"
#include "support/await.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// A process started the way the application starts, on a data folder of the
// test's own: the shipped start-up order and wiring, nothing to the network.
// What the wiring installs is taken down again after each test.
class ShippedStartupFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        oldDataDir = qgetenv("DOVANE_DATA_DIR");
        qputenv("DOVANE_DATA_DIR", dir.path().toUtf8());
        awaitTask(DBProvider::db().close());
        KV::resetForTest(dir.filePath(QStringLiteral("settings.json")));
        AccountManager::resetForTest();
        UserApiConfigs::resetForTest();
    }

    void TearDown() override
    {
        AccountManager::resetForTest();
        BookManager::resetForTest();
        SessionWiring::removeForTest();
        UserApiConfigs::resetForTest();
        ApiEnvironment::install(ApiEnvironment::defaults());
        awaitTask(DBProvider::db().close());
        KV::resetForTest();
        qputenv("DOVANE_DATA_DIR", oldDataDir);
    }

    // Runs the shipped start-up; the test fails if a step failed.
    void startShipped()
    {
        AppInitHooks hooks = ShippedStartup::initHooks();
        hooks.initAnalytics = [](bool) {};
        const StartupReport report = awaitTask(ShippedStartup::run(ServiceWiring::install, hooks), 60000);
        EXPECT_TRUE(report.failed.isEmpty()) << report.failed.join(',').toStdString();
    }

    TextStateGuard texts;
    QTemporaryDir dir;
    QByteArray oldDataDir;
};
