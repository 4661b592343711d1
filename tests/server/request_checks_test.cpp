#include "server/server_fixture.h"

#include <gtest/gtest.h>

namespace {

class RequestChecksTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fixture.start()); }
    ServerFixture fixture;
};

TEST_F(RequestChecksTest, ForgedOrMissingSignatureIsRefused)
{
    const TestClient c = fixture.client();
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    struct Case {
        const char *what;
        std::function<void(Headers &)> tamper;
    };
    auto set = [](const char *name, QByteArray value) {
        return [name, value](Headers &h) {
            for (auto &p : h)
                if (p.first == name)
                    p.second = value;
        };
    };
    const Case cases[] = {
        { "forged Tok", set("Tok", QByteArray(32, 'a')) },
        { "request id not a digest", set("Reqidv2", "1234") },
        { "Ctrl not the path", set("Ctrl", "book") },
        { "other package", set("Pkg", "com.other") },
        { "wrong maker", set("Mk", "x") },
        { "not a form", set("Content-Type", "application/json") },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const auto a = c.postRaw(QStringLiteral("client/init"), QByteArray(), k.tamper);
        EXPECT_EQ(a.status, 200);
        EXPECT_EQ(a.ec(), 8888);
        EXPECT_EQ(a.innerCode(), 40001);
    }
}

TEST_F(RequestChecksTest, UnknownTokenIsSignedOutAndUnknownOperationIsNotFound)
{
    TestClient c = fixture.client();
    EXPECT_EQ(c.post(QStringLiteral("nosuch/thing")).ec(), 404);
    c.setToken(QStringLiteral("not-a-token"));
    const auto a = c.post(QStringLiteral("client/init"));
    EXPECT_EQ(a.innerCode(), 40005);
}

TEST_F(RequestChecksTest, OversizedBodyIsRefused)
{
    const TestClient c = fixture.client();
    const QByteArray big = "v=" + QByteArray(int(fixture.config().maxBodyBytes) + 10, 'x');
    const auto a = c.postRaw(QStringLiteral("client/init"), big, {});
    EXPECT_EQ(a.ec(), 413);
}

TEST(ServerConfigTest, RefusesToListenBeyondLoopbackWithoutTls)
{
    QTemporaryDir dir;
    struct Case {
        const char *listen;
        bool tls;
        bool accepted;
    };
    for (const Case &k : { Case { "127.0.0.1", false, true }, Case { "::1", false, true },
             Case { "localhost", false, true }, Case { "0.0.0.0", false, false },
             Case { "192.168.1.4", false, false }, Case { "0.0.0.0", true, true } }) {
        SCOPED_TRACE(k.listen);
        ServerConfig c;
        c.dataDir = dir.path();
        c.listenAddress = QString::fromLatin1(k.listen);
        if (k.tls) {
            c.tlsCert = QStringLiteral("cert.pem");
            c.tlsKey = QStringLiteral("key.pem");
        }
        EXPECT_EQ(c.finish().isEmpty(), k.accepted);
    }
}

} // namespace
