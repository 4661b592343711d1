/*
 * Checks that HTTP clients are made through one proxy override, so that the proxy text the user
 * configured, or a one-off test proxy, decides where their traffic goes. The first tests look at
 * the proxy set on a created client. The later ones run two local servers, one as the target and
 * one as the proxy, and send real requests. A client that skipped the override would show up in
 * the target's log, which has to stay empty.
 */
#include "core/image/network_image_cache.h"
#include "core/network/common_request.h"
#include "core/network/parser/value_parsers.h"
#include "core/network/proxy/proxy_http_overrides.h"
#include "services/fabletrove/fabletrove_client.h"
#include "services/openpanel/api_client.h"
#include "services/qiniu/qiniu_storage.h"
#include "support/api_fixture.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QTemporaryDir>

namespace {

class ProxyOverrideTest : public ApiFixture {
protected:
    void TearDown() override
    {
        // testProxy is static, so a value that no client has used up would pass to the first
        // client of the next test.
        ProxyHttpOverrides::testProxy.reset();
        ApiFixture::TearDown();
    }
};

TEST_F(ProxyOverrideTest, ClientsConnectDirectlyWithoutAProxy)
{
    std::unique_ptr<QNetworkAccessManager> client(ProxyHttpOverrides::createHttpClient());
    // NoProxy is an explicit direct connection; a fresh QNetworkAccessManager reports
    // DefaultProxy, which follows the application-wide proxy.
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
    // The texts are empty, blank, without a port, with a port that is no number, and with 70000,
    // which is beyond the largest port, 65535.
    for (const QString &text : { QString(), QStringLiteral("  "), QStringLiteral("hostonly"),
             QStringLiteral("host:notaport"), QStringLiteral("host:70000") }) {
        QNetworkAccessManager client;
        // Gives the client a known starting value, so the check below would notice a proxy that
        // was set although _setProxy returned false.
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
    for (const char *path : { "/client/init", "/book/typeList" })
        proxyServer.route(target + path, [](const PeerRequest &) {
            return PeerResponse::json(Json { { "ec", 200 }, { "data", { { "v", "via proxy" } } } });
        });
    proxy = QStringLiteral("127.0.0.1:%1").arg(proxyServer.port());
    ApiHttpClient::dropShared(); // a proxy change drops the shared client

    // The same action runs twice, so that a post made when a shared client already exists is
    // covered too.
    for (const char *action : { "init", "init" }) {
        const auto r = awaitTask(
            CommonRequest(QStringLiteral("client"), QString::fromLatin1(action)).post(StringValueParser()));
        EXPECT_EQ(r.data, QStringLiteral("via proxy"));
    }
    const auto dedicated = awaitTask(
        CommonRequest(QStringLiteral("book"), QStringLiteral("typeList")).post(StringValueParser(), 60));
    EXPECT_EQ(dedicated.data, QStringLiteral("via proxy"));
    EXPECT_EQ(proxyServer.requests().size(), 3);
    EXPECT_TRUE(server.requests().isEmpty());
}

// The analytics, object-storage, feedback and image clients are made
// through the override too, so the user's proxy carries all their traffic.
TEST_F(ProxyOverrideTest, EveryOtherHttpClientGoesThroughTheConfiguredProxy)
{
    StandInServer proxyServer;
    ASSERT_TRUE(proxyServer.start());
    const QString target = server.baseUrl();
    // Answers any path below the target with an empty object, so the cases judge where a request
    // went, not what the client made of the reply.
    proxyServer.routePrefix(
        target.toUtf8(), [](const PeerRequest &) { return PeerResponse::json(Json::object()); });
    proxy = QStringLiteral("127.0.0.1:%1").arg(proxyServer.port());
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("bill.jpg")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("jpeg bytes");
    file.close();

    // path is the expected start of the first request after the target's address. run has to
    // finish its traffic before it returns, because the log is read right after it.
    struct Case {
        const char *client;
        QByteArray path;
        std::function<void()> run;
    };
    const Case cases[] = {
        { "analytics", "/api/track",
            [&] {
                openpanel::ApiClient client(
                    target, QStringLiteral("id"), QStringLiteral("secret"), {}, false);
                awaitTask(client.post(Json { { "type", "track" } }));
            } },
        { "object storage", "/",
            [&] {
                Storage storage(StorageConfig { target, 5000 });
                try {
                    awaitTask(storage.putFile(file.fileName(), QStringLiteral("token"), PutOptions {}));
                } catch (const StorageError &) {
                    // The stand-in proxy's empty answer is no upload reply.
                }
            } },
        { "feedback", "/api/v2/feedbacks/7",
            [&] {
                FableTroveConfig config;
                config.baseUrl = target;
                config.apiKey = QStringLiteral("key");
                config.apiSecret = QStringLiteral("secret");
                config.timeout = 5;
                FableTroveClient::instance().init(
                    config, FableTroveUser { QStringLiteral("42"), QStringLiteral("Ann"), std::nullopt });
                try {
                    awaitTask(FableTroveClient::instance().getFeedback(QStringLiteral("7")));
                } catch (const std::exception &) {
                    // The stand-in proxy's empty answer is no feedback record.
                }
                // The client is a singleton, so it is reset here; the catch above lets this line
                // be reached when the record cannot be read.
                FableTroveClient::instance().resetForTest();
            } },
        { "image cache", "/cover.jpg",
            [&] {
                NetworkImageCache cache(dir.filePath(QStringLiteral("images")));
                // An empty JSON object is no image, so failed ends the wait as well as ready; what
                // counts is that the request was sent.
                bool done = false;
                QObject::connect(&cache, &NetworkImageCache::ready, [&] { done = true; });
                QObject::connect(&cache, &NetworkImageCache::failed, [&] { done = true; });
                cache.request(target + QStringLiteral("/cover.jpg"));
                pumpUntil([&] { return done; }, 5000);
            } },
    };
    for (const Case &c : cases) {
        // Without this, the first entry in the log would still be that of the previous client.
        proxyServer.clearLog();
        c.run();
        const QList<PeerRequest> seen = proxyServer.requests();
        ASSERT_FALSE(seen.isEmpty()) << c.client;
        EXPECT_TRUE(seen.first().path.startsWith(target.toUtf8() + c.path))
            << c.client << " " << seen.first().path.toStdString();
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
