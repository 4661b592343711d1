#include "core/network/common_request.h"
#include "core/network/parser/value_parsers.h"
#include "core/network/proxy/proxy_http_overrides.h"
#include "support/api_fixture.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>

namespace {

class ProxyOverrideTest : public ApiFixture {
protected:
    void TearDown() override
    {
        ProxyHttpOverrides::testProxy.reset();
        ApiFixture::TearDown();
    }
};

TEST_F(ProxyOverrideTest, ClientsConnectDirectlyWithoutAProxy)
{
    std::unique_ptr<QNetworkAccessManager> client(ProxyHttpOverrides::createHttpClient());
    EXPECT_EQ(client->proxy().type(), QNetworkProxy::NoProxy);
}

TEST_F(ProxyOverrideTest, ATestProxyServesExactlyOneClient)
{
    proxy = QStringLiteral("10.0.0.2:8080");
    ProxyHttpOverrides::testProxy = QStringLiteral("10.0.0.9:3128");
    std::unique_ptr<QNetworkAccessManager> first(ProxyHttpOverrides::createHttpClient());
    std::unique_ptr<QNetworkAccessManager> second(ProxyHttpOverrides::createHttpClient());
    EXPECT_EQ(first->proxy().hostName(), "10.0.0.9");
    EXPECT_EQ(first->proxy().port(), 3128);
    EXPECT_EQ(second->proxy().hostName(), "10.0.0.2");
    EXPECT_EQ(second->proxy().port(), 8080);
    EXPECT_FALSE(ProxyHttpOverrides::testProxy.has_value());
}

TEST_F(ProxyOverrideTest, MalformedProxyTextsChangeNothing)
{
    for (const QString &text : {QString(), QStringLiteral("  "), QStringLiteral("hostonly"),
                                QStringLiteral("host:notaport"), QStringLiteral("host:70000")}) {
        QNetworkAccessManager client;
        client.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        EXPECT_FALSE(ProxyHttpOverrides::_setProxy(&client, text)) << text.toStdString();
        EXPECT_EQ(client.proxy().type(), QNetworkProxy::NoProxy);
    }
}

TEST_F(ProxyOverrideTest, EveryApiRequestGoesThroughTheConfiguredProxy)
{
    // A second stand-in plays the proxy: it sees the absolute address of each request.
    StandInServer proxyServer;
    ASSERT_TRUE(proxyServer.start());
    const QByteArray target = server.baseUrl().toUtf8();
    for (const char *path : {"/client/init", "/book/typeList"})
        proxyServer.route(target + path, [](const PeerRequest &) {
            return PeerResponse::json(Json{{"ec", 200}, {"data", {{"v", "via proxy"}}}});
        });
    proxy = QStringLiteral("127.0.0.1:%1").arg(proxyServer.port());
    ApiHttpClient::dropShared(); // a proxy change drops the shared client

    for (const char *action : {"init", "init"}) {
        const auto r = awaitTask(CommonRequest(QStringLiteral("client"), QString::fromLatin1(action)).post(StringValueParser()));
        EXPECT_EQ(r.data, QStringLiteral("via proxy"));
    }
    const auto dedicated = awaitTask(CommonRequest(QStringLiteral("book"), QStringLiteral("typeList")).post(StringValueParser(), 60));
    EXPECT_EQ(dedicated.data, QStringLiteral("via proxy"));
    EXPECT_EQ(proxyServer.requests().size(), 3);
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
