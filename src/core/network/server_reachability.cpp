#include "core/network/server_reachability.h"

#include "core/network/api_http_client.h"
#include "core/network/request_origin.h"

std::optional<QString> unreachableServer(std::optional<int> code)
{
    // The request layer marks the network down only when no server answered;
    // the address is the one the request went to, which a new choice of
    // server location has not changed yet.
    if ((!code || *code == -1) && NetworkStatus::instance().offline())
        return ApiHttpClient::shared()->baseUrl();
    return std::nullopt;
}

std::optional<QString> unreachableServer(const Failure &failure)
{
    if (failure.kind != Failure::Kind::Network)
        return std::nullopt;
    return unreachableServer(failure.code);
}
