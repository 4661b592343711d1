/*
 * Answers "currency/listv2" with the list last set, refuses a call without "uid" and counts the
 * calls.
 */
#include "peer/currency_peer.h"

#include <QMutexLocker>

CurrencyPeer::CurrencyPeer(ApiPeer &api)
{
    api.addOperation("currency/listv2", [this](const PeerRequest &r, const QString &) {
        // Counted before the check, so refused calls show in listCalls() too; the counter is
        // atomic because it changes outside the mutex.
        ++_calls;
        if (r.formField(QStringLiteral("uid")).isEmpty())
            return apiError(400, QStringLiteral("参数错误"));
        QMutexLocker lock(&_mutex);
        return apiOk(Json { { "list", _list } });
    });
}

void CurrencyPeer::setList(Json list)
{
    QMutexLocker lock(&_mutex);
    _list = std::move(list);
}

Json CurrencyPeer::item(const char *symbol, double baseprice, int iscommon, int type)
{
    return Json { { "symbol", symbol }, { "name", std::string("Name of ") + symbol }, { "sign", symbol },
        { "iscommon", iscommon }, { "type", type }, { "baseprice", baseprice }, { "pricetime", 1700000000 },
        { "logo", "" } };
}
