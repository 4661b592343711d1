#pragma once

#include "common/json/json.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// What the facade needs of the analytics client.
class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;
    virtual void track(const QString &name, const Json &properties) = 0;
    virtual void identify(const Json &profile) = 0;
};

// The options the facade gives the analytics client.
struct AnalyticsClientConfig {
    QString clientId;
    QString clientSecret;
    QString apiUrl;
    bool waitForProfile = false;
    QString appName;
    QString appVersion;
    QString buildNumber;
    QString platform;
    QString platformVersion;
    bool verbose = true;
};

// The application's analytics facade: decides whether anything is sent,
// names the events and gives the client the build's identity.
class OpenPanel {
public:
    using ClientFactory = std::function<std::unique_ptr<AnalyticsClient>(const AnalyticsClientConfig &)>;

    static OpenPanel &instance();

    // The first call creates the client; later calls change nothing.
    void init(bool enable = true, bool verbose = true);
    void setEnable(bool enable) { _enable = enable; }
    bool enabled() const { return _enable; }
    bool hasClient() const { return bool(_client); }

    void identifyUser(const QString &profileId);
    void trackEvent(const QString &name, std::optional<Json> extraParams = std::nullopt);
    void trackError(const QString &message, std::optional<QString> stackTrace);
    void trackAppStart(const QString &startType);

    // Sent only when the payload names an event that is not "debug_...".
    static bool eventFilter(const Json &event);
    // The OS version without CJK characters and with ASCII brackets.
    static QString cleanPlatformVersion(const QString &osVersion);
    static AnalyticsClientConfig buildConfig(bool verbose);

    // The real client by default (and after nullptr); tests install their own.
    static void setClientFactory(ClientFactory factory);
    static void resetForTest();

private:
    // The client, created with the defaults when there is none yet.
    AnalyticsClient *_safePanel();

    std::unique_ptr<AnalyticsClient> _client;
    bool _enable = true;
};
