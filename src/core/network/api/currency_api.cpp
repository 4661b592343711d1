/*
 * Fetches a user's currencies in one request, parsed into Currency records.
 */
#include "core/network/api/currency_api.h"

#include "core/network/api/request_fields.h"

QCoro::Task<APIResult<QList<Currency>>> CurrencyAPI::list(QString uid) const
{
    return userRequest("currency", "listv2", uid).post(CurrencyListParser());
}
