#pragma once

#include "common/json/json.h"
#include "core/database/db_error.h"

// A bill row is stored only under a real id: a list's stand-in row (a
// folded reimbursement pack, id -1) must never become a row of its own.
inline bool isStorableBillRow(const Json &row)
{
    const auto it = row.find("id");
    return it != row.end() && it->is_number_integer() && it->get<qint64>() > 0;
}

// Inside a write: refuses the row, so the whole transaction rolls back.
inline void requireStorableBillRow(const Json &row)
{
    if (!isStorableBillRow(row))
        throw DbError(QStringLiteral("a bill without a real id is not stored"), QStringLiteral("user_bill"),
            -1, DbError::Kind::Other);
}
