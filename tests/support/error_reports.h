#pragma once

#include "common/deploy/deploy_settings.h"
#include "core/async/fire_and_forget.h"
#include "peer/analytics_peer.h"
#include "support/await.h"
#include "utils/open_panel.h"

#include <QStringList>
#include <gtest/gtest.h>

// The analytics stand-in as the build's analytics endpoint, with the real
// facade and client in front of it: what the crash reporter sends arrives
// here as "error" events.
class ErrorReports {
public:
    static constexpr const char *kClientId = "0b6d3a5e-1111-2222-3333-444455556666";
    static constexpr const char *kSecret = "sec_0123456789abcdef0123";

    ErrorReports()
    {
        EXPECT_TRUE(server.start());
        DeploySettings::overrideForTest(QStringLiteral("analytics_api_url"), server.baseUrl());
        DeploySettings::overrideForTest(
            QStringLiteral("analytics_client_id"), QString::fromLatin1(kClientId));
        DeploySettings::overrideForTest(
            QStringLiteral("analytics_client_secret"), QString::fromLatin1(kSecret));
        OpenPanel::resetForTest();
        OpenPanel::instance().init(true, false);
        _baseline = FireAndForget::running();
    }
    // Uploads still finishing hold the client; they end before it goes.
    ~ErrorReports()
    {
        pumpUntil([&] { return FireAndForget::running() <= _baseline; }, 3000);
        OpenPanel::resetForTest();
    }
    ErrorReports(const ErrorReports &) = delete;
    ErrorReports &operator=(const ErrorReports &) = delete;

    // The "error_message" of every error event so far.
    QStringList messages() const
    {
        QStringList out;
        for (const Json &e : peer.events()) {
            const Json &payload = e.value("payload", Json::object());
            if (payload.value("name", std::string()) == "error")
                out << QString::fromStdString(
                    payload.value("properties", Json::object()).value("error_message", std::string()));
        }
        return out;
    }
    // The properties of every error event so far.
    QList<Json> errorProperties() const
    {
        QList<Json> out;
        for (const Json &e : peer.events()) {
            const Json &payload = e.value("payload", Json::object());
            if (payload.value("name", std::string()) == "error")
                out << payload.value("properties", Json::object());
        }
        return out;
    }
    // Runs the event loop until `count` error events arrived (or a bound passed).
    QStringList waitFor(int count, int boundMs = 5000) const
    {
        for (int waited = 0; waited < boundMs && messages().size() < count; waited += 20)
            pumpEvents(20);
        return messages();
    }

    StandInServer server;
    AnalyticsPeer peer { server, kClientId, kSecret };

private:
    int _baseline = 0;
};
