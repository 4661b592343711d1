#pragma once

#include "peer/api_peer.h"

#include <QMutex>
#include <QString>

#include <atomic>

// The server's currency list with rates on its common scale, on an API
// stand-in. The list belongs to the server, not to a user; it is served to
// signed-in users asking for themselves ("uid" their own, checked by the API
// stand-in) and is refused without "uid".
class CurrencyPeer {
public:
    explicit CurrencyPeer(ApiPeer &api);

    // Each item as the server sends it: symbol, name, sign, iscommon, type, baseprice, ...
    void setList(Json list);
    static Json item(const char *symbol, double baseprice, int iscommon = 0, int type = 1);
    int listCalls() const { return _calls.load(); }

private:
    mutable QMutex _mutex;
    Json _list = Json::array();
    std::atomic<int> _calls { 0 };
};
