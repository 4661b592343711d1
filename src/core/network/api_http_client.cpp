/*
 * Manages the HTTP clients of the request layer: one shared client, built on demand, and dedicated
 * ones with their own time-out. A client takes its host and proxy when it is built, so a change
 * reaches the shared one only after dropShared().
 */
#include "core/network/api_http_client.h"

#include "core/network/api_environment.h"
#include "core/network/proxy/proxy_http_overrides.h"

#include <QNetworkAccessManager>

namespace {
std::shared_ptr<ApiHttpClient> &sharedSlot()
{
    static std::shared_ptr<ApiHttpClient> client;
    return client;
}
int &msPerSecond()
{
    static int ms = 1000;
    return ms;
}
} // namespace

ApiHttpClient::ApiHttpClient(QString baseUrl, int timeoutSec)
    : _baseUrl(std::move(baseUrl))
    , _timeoutSec(timeoutSec)
    , _manager(ProxyHttpOverrides::createHttpClient())
{
    // Redirects are not followed: only 2xx replies count.
    _manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

ApiHttpClient::~ApiHttpClient()
{
    // Replies still referring to the pool finish before it goes.
    _manager->deleteLater();
}

int ApiHttpClient::timeoutMs() const
{
    // 25 seconds give 25000 ms. The factor is read on each call, so a test's change also affects
    // existing clients.
    return _timeoutSec * msPerSecond();
}

std::shared_ptr<ApiHttpClient> ApiHttpClient::shared()
{
    if (!sharedSlot())
        sharedSlot()
            = std::make_shared<ApiHttpClient>(ApiEnvironment::current().apiHost(), kDefaultTimeoutSec);
    return sharedSlot();
}

std::shared_ptr<ApiHttpClient> ApiHttpClient::dedicated(int timeoutSec)
{
    return std::make_shared<ApiHttpClient>(ApiEnvironment::current().apiHost(), timeoutSec);
}

void ApiHttpClient::dropShared()
{
    // Gives up only this slot's reference; a request still holding the client keeps it alive.
    sharedSlot().reset();
}

bool ApiHttpClient::hasShared()
{
    return bool(sharedSlot());
}

void ApiHttpClient::setMsPerSecondForTest(int ms)
{
    // Zero or a negative value restores 1000.
    msPerSecond() = ms > 0 ? ms : 1000;
}
