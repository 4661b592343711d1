#pragma once

#include "common/json/json.h"
#include "store/store.h"

#include <QString>

// A row of "money_accounts" as the account list answers it, for the modules
// whose operations change a balance and answer the account.
Json moneyAccountJson(const Row &row);
// The columns that row needs, for a SELECT of "money_accounts".
const QString &moneyAccountColumns();
