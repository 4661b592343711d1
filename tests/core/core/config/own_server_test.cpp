#include "common/deploy/deploy_settings.h"
#include "core/config/own_server.h"
#include "core/config/server_host_config.h"

#include <gtest/gtest.h>

namespace {

TEST(OwnServerTest, PlainHttpOnlyToThisMachine)
{
    struct Case {
        const char *url;
        bool accepted;
    };
    const Case cases[] = {
        { "https://books.example.org", true },
        { "https://books.example.org:8443/", true },
        { "http://127.0.0.1:8470", true },
        { "http://127.9.9.9", true },
        { "http://localhost:1234", true },
        { "http://[::1]:8470", true },
        { "http://192.168.1.10:8470", false },
        { "http://books.example.org", false },
        { "http://127.0.0.1.example.org", false },
        { "ftp://127.0.0.1", false },
        { "https://user:pw@books.example.org", false },
        { "books.example.org", false },
        { "", false },
    };
    for (const Case &c : cases) {
        QString why;
        EXPECT_EQ(OwnServer::acceptable(QString::fromLatin1(c.url), &why), c.accepted) << c.url;
        EXPECT_EQ(why.isEmpty(), c.accepted) << c.url;
    }
}

TEST(OwnServerTest, PointsEveryHostAtTheServer)
{
    EXPECT_FALSE(OwnServer::apply(QStringLiteral("http://10.0.0.2:8470")));
    EXPECT_TRUE(OwnServer::current().isEmpty());

    ASSERT_TRUE(OwnServer::apply(QStringLiteral("http://127.0.0.1:8470/")));
    EXPECT_EQ(ServerHostConfig::getCurrentHost(), QStringLiteral("http://127.0.0.1:8470/"));
    EXPECT_EQ(ServerHostConfig::getResUrl(QStringLiteral("app/a.png")),
        QStringLiteral("http://127.0.0.1:8470/app/a.png"));
    EXPECT_EQ(
        DeploySettings::value(QStringLiteral("qiniu_upload_host")), QStringLiteral("http://127.0.0.1:8470"));
    EXPECT_EQ(
        DeploySettings::value(QStringLiteral("bill_image_host")), QStringLiteral("http://127.0.0.1:8470/"));
    EXPECT_EQ(DeploySettings::value(QStringLiteral("config_host")), QStringLiteral("http://127.0.0.1:8470"));
    EXPECT_EQ(DeploySettings::value(QStringLiteral("fabletrove_base_url")),
        QStringLiteral("http://127.0.0.1:8470/feedback"));
    OwnServer::resetForTest();
    EXPECT_TRUE(OwnServer::current().isEmpty());
    EXPECT_NE(
        DeploySettings::value(QStringLiteral("bill_image_host")), QStringLiteral("http://127.0.0.1:8470/"));
}

} // namespace
