#pragma once

#include "bean/user_log.h"
#include "database/base_dao.h"

// The local change log ("user_log"): entries are inserted one at a time and
// read by the log viewer through the base's list.
class UserLogDao : public BaseDao<UserLog> {
public:
    QString getTableName() const override { return QStringLiteral("user_log"); }
    std::optional<UserLog> parseFromDB(const std::optional<Json> &row) const override;
};
