#pragma once

#include "common/json/json.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <coroutine>
#include <functional>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace openpanel {

// The HTTP transport of the analytics client: one JSON POST per event to
// "/api/track", retried with exponential back-off.
class ApiClient {
public:
    // A header value is either fixed or computed for each request; none
    // leaves the header out.
    using HeaderValue = std::function<std::optional<QString>()>;

    ApiClient(QString baseUrl, QString clientId, QString clientSecret,
        QList<QPair<QString, HeaderValue>> headers, bool verbose);
    // Ends every post still under way, unsent: its reply and its back-off
    // timer go with this client, and its coroutine would otherwise never
    // resume, or resume into a freed client.
    ~ApiClient();
    ApiClient(const ApiClient &) = delete;
    ApiClient &operator=(const ApiClient &) = delete;

    // The decoded reply object (empty when the body is not one) on 200 or
    // 202; none when refused (401) or after the last retry.
    QCoro::Task<std::optional<Json>> post(Json event, int retryCount = 0);

    static constexpr int kMaxRetries = 3;
    int baseDelayMs = 500;
    int timeoutMs = 30000;

private:
    struct BackOff;
    void log(const QString &line) const;

    QString _baseUrl;
    QString _clientId;
    QString _clientSecret;
    QList<QPair<QString, HeaderValue>> _headers;
    bool _verbose;
    QNetworkAccessManager *_nam;
    bool _closing = false;
    std::vector<std::coroutine_handle<>> _backingOff;
};

} // namespace openpanel
