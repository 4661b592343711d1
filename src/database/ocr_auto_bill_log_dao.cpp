/*
 * Passes recognition rows through as unparsed maps and lists one user's latest with its own
 * statement, whose results do not go through parseFromDB.
 */
#include "database/ocr_auto_bill_log_dao.h"

std::optional<Json> OcrAutoBillLogDao::parseFromDB(const std::optional<Json> &row) const
{
    if (!row || !row->is_object())
        return std::nullopt;
    return Json(*row); // a copy the reader may change
}

QCoro::Task<std::vector<Json>> OcrAutoBillLogDao::findSavedLogs(QString userId)
{
    // Taken before the body is queued, so the database thread need not reach back to this object.
    const QString table = getTableName();
    return DBProvider::db().run<std::vector<Json>>([=](SqlConnection &c) {
        return c.rawQuery(QStringLiteral("SELECT * FROM ") + table
                + QStringLiteral(" WHERE userId = ? ORDER BY createTime DESC LIMIT 200 OFFSET 0"),
            { userId });
    });
}
