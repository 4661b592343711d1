#pragma once

#include "common/deploy/deploy_settings.h"
#include "common/deploy/security.h"
#include "common/time/clock.h"
#include "core/network/api_environment.h"
#include "core/network/api_http_client.h"
#include "core/session/session_context.h"
#include "peer/api_peer.h"
#include "support/await.h"
#include "support/fixture_alive.h"
#include "support/test_signing.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

// A request layer wired to the API stand-in over real HTTP, with the
// session's user and token, recorded toasts and sign-outs, and time-outs shortened
// so that 25 "seconds" last one second.
class ApiFixture : public ::testing::Test {
protected:
    static constexpr int kMsPerSecond = 40;

    void SetUp() override
    {
        installTestSigning();
        ASSERT_TRUE(server.start());
        peer = std::make_unique<ApiPeer>(
            server, SigningConstants::fromDeploySettings(), QStringLiteral("com.test.pkg"));

        facts = testDeviceFacts();

        ApiEnvironment env;
        env.apiHost = alive.guard([this] { return host.isEmpty() ? server.baseUrl() : host; });
        env.serverProxy = alive.guard([this] { return proxy; });
        env.signOut = alive.guard([this] {
            ++signOuts;
            holdAccount(QString(), std::nullopt);
        });
        env.toast = alive.guard([this](const QString &t) { toasts << t; });
        env.device = alive.guard([this] { return facts; });
        env.languageCode = alive.guard([this] { return language; });
        env.countryCode = alive.guard([this] { return country; });
        env.timeZoneOffsetSec = [] { return qint64(28800); };
        ApiEnvironment::install(env);
        ApiHttpClient::dropShared();
        ApiHttpClient::setMsPerSecondForTest(kMsPerSecond);
    }

    void TearDown() override
    {
        alive.end();
        ApiHttpClient::dropShared();
        ApiHttpClient::setMsPerSecondForTest(1000);
        ApiEnvironment::install(ApiEnvironment::defaults());
        Clock::setInstance(nullptr);
        // The server's routes call into the peer on the server's thread:
        // stopped first, no request still arriving reaches a dead peer.
        server.stop();
        peer.reset();
        DeploySettings::resetForTest();
    }

    // A user the server knows, signed in with a live token.
    QString signIn(const QString &account = QStringLiteral("amy@example.com"),
        const QString &password = QStringLiteral("secret"))
    {
        const QString user = peer->addUser(account, password);
        holdAccount(user, peer->issueToken(user));
        return user;
    }

    void signOutLocally() { holdAccount(QString(), std::nullopt); }

    // The session's account, as the request layer reads it.
    static void holdAccount(const QString &user, std::optional<QString> token)
    {
        SessionContext::instance().setAccount(user, std::move(token));
    }
    static QString heldUser() { return SessionContext::instance().loginUserId(); }
    static std::optional<QString> heldToken() { return SessionContext::instance().token(); }

    // The last request the server got on that path ("module/action").
    PeerRequest last(const QByteArray &path) const
    {
        const auto log = server.requestsTo("/" + path);
        if (log.isEmpty()) {
            ADD_FAILURE() << "no request to " << path.constData();
            return {};
        }
        return log.last();
    }

    // Field names in wire order.
    static QStringList fieldNames(const PeerRequest &r)
    {
        QStringList names;
        for (const auto &f : r.formFields())
            names << f.first;
        return names;
    }

    StandInServer server;
    std::unique_ptr<ApiPeer> peer;
    ApiDeviceFacts facts;
    QString host;
    QString proxy;
    QString language = QStringLiteral("zh");
    QString country = QStringLiteral("CN");
    QStringList toasts;
    FixtureAlive alive;
    int signOuts = 0;
};
