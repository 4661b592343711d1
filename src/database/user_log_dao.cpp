/*
 * Converts between user_log rows and UserLog records, and stores a new entry under an unused
 * logid.
 */
#include "database/user_log_dao.h"

#include "database/dao_support.h"

std::optional<UserLog> UserLogDao::parseFromDB(const std::optional<Json> &row) const
{
    return dao_support::readRecord<UserLog>(row, [](const Json &r) { return UserLog::fromJson(r); });
}

qint64 UserLogDao::insertOn(SqlConnection &c, Json row)
{
    const QString table = QStringLiteral("user_log");
    // A missing or non-integer logid starts the search at 0.
    qint64 id = row.value("logid", Json(0)).is_number_integer() ? row["logid"].get<qint64>() : 0;
    // If 5 and 6 are taken, an entry that came with 5 is stored as 7.
    while (!c.query(table, QStringLiteral("logid = ?"), { id }, QString(), 1).empty())
        ++id;
    row["logid"] = id;
    c.insert(table, row, false);
    return id;
}

QCoro::Task<bool> UserLogDao::insertOrReplace(std::optional<UserLog> record)
{
    if (!record)
        return ready<bool>(false);
    const Json row = toDbJson(*record);
    return DBProvider::db().run<bool>([row](SqlConnection &c) {
        insertOn(c, row);
        return true;
    });
}
