#include "core/config/deploy_settings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(DeploySettings, DeploymentFileOverridesTheDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("deploy.json");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"app_package_name":"com.example.other","timeout":25})");
    f.close();

    qputenv("DOVANE_DEPLOY_SETTINGS", path.toUtf8());
    DeploySettings::load();
    EXPECT_EQ(DeploySettings::value("app_package_name"), "com.example.other");
    EXPECT_EQ(DeploySettings::intValue("timeout"), 25);
    EXPECT_EQ(DeploySettings::value("no_such_key"), QString());

    qunsetenv("DOVANE_DEPLOY_SETTINGS");
    DeploySettings::load();
    EXPECT_EQ(DeploySettings::value("app_package_name"), "com.corveltech.dovane");
}
