#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// The proxy form's rules and its test. The test runs on a client of its own
// with the proxy set on it alone: the app's other requests keep their own
// proxy (or none) and never go through one that was not saved.
namespace ProxySettings {
// "server_proxy": "host:port", absent when no proxy is used.
inline const QString kSettingKey = QStringLiteral("server_proxy");
constexpr int kTimeoutMs = 5000;
constexpr int kStartDelayMs = 300;
inline const QString kTestPath = QStringLiteral("clientweb/currencylist");

// How the form opens from the stored text: on when it is not empty, the two
// fields filled only when it splits at ":" into exactly two parts.
struct FormStart {
    QString origin;
    bool on = false;
    QString host;
    QString port;
};
FormStart parseStored(const QString &stored);

// What Save stores: the trimmed host, ":" and the trimmed port, or none
// when the proxy is off.
std::optional<QString> valueToSave(bool on, const QString &host, const QString &port);

enum class SaveToast { none, saved, cancelled };
SaveToast saveToast(const std::optional<QString> &value, const QString &origin);

// Writes or removes the setting; the app's shared client is built again
// with the next request.
void save(const std::optional<QString> &value);

// 1 when a GET of the test path on `baseUrl` through "host:port" answers a
// final status of 200 to 299, -1 otherwise (no connection, a time-out, a
// proxy that refuses, a text that is no proxy). The request waits
// `startDelayMs` first.
struct TestOptions {
    int timeoutMs = kTimeoutMs;
    int startDelayMs = kStartDelayMs;
};
QCoro::Task<int> test(QString proxy, QString baseUrl, TestOptions options);
// The same against the app's current API host.
QCoro::Task<int> test(QString proxy);
} // namespace ProxySettings
