/*
 * Covers pointing the app at a server the user runs. OwnServer::examine classifies an address and
 * names the offending part, and acceptable reduces that to yes or no with a reason. apply stores
 * an accepted address and redirects the API, resource and deployment hosts to it. That redirection
 * is shared by the whole process, so the second test ends by resetting it.
 */
#include "common/deploy/deploy_settings.h"
#include "core/config/own_server.h"
#include "core/config/server_host_config.h"

#include <gtest/gtest.h>

namespace {

TEST(OwnServerTest, PlainHttpOnlyToThisMachineAndEachRefusalSaysWhatIsWrong)
{
    using R = OwnServer::Refusal;
    struct Case {
        const char *url;
        R refusal;
        const char *detail;
    };
    // detail holds just the part at fault: the host for PlainHttp, the scheme for Scheme, the port
    // text for Port, and the whole input for NotAddress. Plain http passes for 127.x.x.x,
    // localhost and ::1, but not for a private network address such as 192.168.1.10. The name
    // 127.0.0.1.example.org merely starts like a loopback address and is refused. Ports must be
    // numbers from 1 to 65535, and a colon with nothing after it is refused too.
    const Case cases[] = {
        { "https://books.example.org", R::None, "" },
        { "https://books.example.org:8443/", R::None, "" },
        { "https://[fd00::5]:8470", R::None, "" },
        { "http://127.0.0.1:8470", R::None, "" },
        { "http://127.9.9.9", R::None, "" },
        { "http://localhost:1234", R::None, "" },
        { "http://[::1]:8470", R::None, "" },
        { "http://192.168.1.10:8470", R::PlainHttp, "192.168.1.10" },
        { "http://books.example.org", R::PlainHttp, "books.example.org" },
        { "http://127.0.0.1.example.org", R::PlainHttp, "127.0.0.1.example.org" },
        { "ftp://127.0.0.1", R::Scheme, "ftp" },
        { "http://127.0.0.1:99999", R::Port, "99999" },
        { "https://books.example.org:0", R::Port, "0" },
        { "https://books.example.org:84a", R::Port, "84a" },
        { "https://books.example.org:", R::Port, "" },
        { "https://user:pw@books.example.org", R::NotAddress, "https://user:pw@books.example.org" },
        { "https://books.example.org/?q=1", R::NotAddress, "https://books.example.org/?q=1" },
        { "books.example.org", R::NotAddress, "books.example.org" },
        { "not an address", R::NotAddress, "not an address" },
        { "", R::NotAddress, "" },
    };
    for (const Case &c : cases) {
        const OwnServer::AddressCheck check = OwnServer::examine(QString::fromLatin1(c.url));
        EXPECT_EQ(check.refusal, c.refusal) << c.url;
        EXPECT_EQ(check.detail, QString::fromLatin1(c.detail)) << c.url;
        QString why;
        // acceptable must agree with examine for every row, and it fills why exactly when it
        // refuses. why is declared inside the loop so that no text is carried over from the
        // previous row.
        EXPECT_EQ(OwnServer::acceptable(QString::fromLatin1(c.url), &why), c.refusal == R::None) << c.url;
        EXPECT_EQ(why.isEmpty(), c.refusal == R::None) << c.url;
    }
}

TEST(OwnServerTest, PointsEveryHostAtTheServer)
{
    // A refused address changes nothing, so there is still no current server.
    EXPECT_FALSE(OwnServer::apply(QStringLiteral("http://10.0.0.2:8470")));
    EXPECT_TRUE(OwnServer::current().isEmpty());

    // The address is given with a trailing slash, yet each setting gets its own form: the API and
    // bill image hosts keep the slash, the upload and config hosts lose it, and the feedback
    // address has a path added.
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
    // The reset also has to undo the deployment overrides, which the bill image host shows.
    OwnServer::resetForTest();
    EXPECT_TRUE(OwnServer::current().isEmpty());
    EXPECT_NE(
        DeploySettings::value(QStringLiteral("bill_image_host")), QStringLiteral("http://127.0.0.1:8470/"));
}

} // namespace
