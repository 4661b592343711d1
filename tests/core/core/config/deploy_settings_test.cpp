/*
 * Loads a JSON deployment file named by DOVANE_DEPLOY_SETTINGS and checks that its entries replace
 * the built-in defaults, for both text and numbers.
 */
#include "common/deploy/deploy_settings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(DeploySettings, DeploymentFileOverridesTheDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("deploy.json");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"qiniu_upload_host":"https://up.example","timeout":25})");
    // Closing flushes the text to disk, so load() below finds the complete file.
    f.close();

    qputenv("DOVANE_DEPLOY_SETTINGS", path.toUtf8());
    DeploySettings::load();
    EXPECT_EQ(DeploySettings::value("qiniu_upload_host"), "https://up.example");
    EXPECT_EQ(DeploySettings::intValue("timeout"), 25);
    EXPECT_EQ(DeploySettings::value("no_such_key"), QString());

    // Unsetting the variable does not touch values already loaded; the second load() brings the
    // defaults back, also for tests that run later in this process.
    qunsetenv("DOVANE_DEPLOY_SETTINGS");
    DeploySettings::load();
    EXPECT_EQ(DeploySettings::value("qiniu_upload_host"), "https://upload.qiniup.com");
}
