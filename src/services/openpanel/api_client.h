#pragma once

#include "common/json/json.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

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
    ~ApiClient();

    // The decoded reply object (empty when the body is not one) on 200 or
    // 202; none when refused (401) or after the last retry.
    QCoro::Task<std::optional<Json>> post(Json event, int retryCount = 0);

    static constexpr int kMaxRetries = 3;
    int baseDelayMs = 500;
    int timeoutMs = 30000;

private:
    void log(const QString &line) const;

    QString _baseUrl;
    QString _clientId;
    QString _clientSecret;
    QList<QPair<QString, HeaderValue>> _headers;
    bool _verbose;
    QNetworkAccessManager *_nam;
};

} // namespace openpanel
