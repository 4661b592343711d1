#include "database/user_log_dao.h"

#include "database/dao_support.h"

std::optional<UserLog> UserLogDao::parseFromDB(const std::optional<Json> &row) const
{
    return dao_support::readRecord<UserLog>(row, [](const Json &r) { return UserLog::fromJson(r); });
}
