#pragma once

#include "core/network/api_retry_interceptor.h"

#include <QString>

#include <memory>

class QNetworkAccessManager;

// An HTTP client of the request layer: base address, time-out (connect and
// receive alike) and the connection pool with the proxy it was made with.
class ApiHttpClient {
public:
    static constexpr int kDefaultTimeoutSec = 25;

    ApiHttpClient(QString baseUrl, int timeoutSec);
    ~ApiHttpClient();
    ApiHttpClient(const ApiHttpClient &) = delete;
    ApiHttpClient &operator=(const ApiHttpClient &) = delete;

    const QString &baseUrl() const { return _baseUrl; }
    int timeoutSec() const { return _timeoutSec; }
    int timeoutMs() const;
    QNetworkAccessManager *manager() const { return _manager; }
    const ApiRetryInterceptor &interceptor() const { return _interceptor; }

    // `sharedHttpClient`: built on first use from the current host and
    // proxy, reused until dropped.
    static std::shared_ptr<ApiHttpClient> shared();
    // A client for one request with its own time-out; the shared one is
    // neither used nor replaced.
    static std::shared_ptr<ApiHttpClient> dedicated(int timeoutSec);
    // After a host, location or proxy change: the next request builds anew.
    static void dropShared();
    static bool hasShared();

    // Tests shorten every time-out: one "second" lasts this many milliseconds.
    static void setMsPerSecondForTest(int ms);

private:
    QString _baseUrl;
    int _timeoutSec;
    QNetworkAccessManager *_manager;
    ApiRetryInterceptor _interceptor;
};
