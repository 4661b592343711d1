#pragma once

#include "core/network/common_request.h"
#include "core/network/parser/list_parsers.h"
#include "core/network/parser/result_parsers.h"
#include "core/network/parser/value_parsers.h"

// The currency list with the rates against the base currency.
class CurrencyAPI {
public:
    QCoro::Task<APIResult<QList<Currency>>> list(QString uid) const;
};
