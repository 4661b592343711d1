#pragma once

class QNetworkReply;
class QNetworkRequest;

// The one interceptor of the API clients. It retries nothing: a failed
// request reaches the request layer once, which turns it into a result.
class ApiRetryInterceptor {
public:
    QNetworkRequest &onRequest(QNetworkRequest &request) const { return request; }
    QNetworkReply *onResponse(QNetworkReply *reply) const { return reply; }
    QNetworkReply *onError(QNetworkReply *reply) const { return reply; }
};
