#pragma once

#include "bean/user_log.h"
#include "database/base_dao.h"

// The local change log ("user_log"): entries are inserted one at a time and
// read by the log viewer through the base's list.
class UserLogDao : public BaseDao<UserLog> {
public:
    QString getTableName() const override { return QStringLiteral("user_log"); }
    std::optional<UserLog> parseFromDB(const std::optional<Json> &row) const override;

    // Adds the entry, never over another one: an id some entry already has
    // (another run may have drawn it) moves on to the next free one.
    QCoro::Task<bool> insertOrReplace(std::optional<UserLog> record) override;
    // The same inside a caller's database body; gives the id stored.
    static qint64 insertOn(SqlConnection &c, Json row);
};
