#pragma once

#include "database/base_dao.h"

// Links between a recognition and the bill saved from it
// ("auto_bill_save_log4"): "id", "logId", "billId", "userId", "bookId",
// "saveTime", "autoMode". Rows are only written.
class IosAutoBillSaveLogDao : public BaseDao<Json> {
public:
    QString getTableName() const override { return QStringLiteral("auto_bill_save_log4"); }
    std::optional<Json> parseFromDB(const std::optional<Json> &) const override { return std::nullopt; }

    // Gives the row id.
    QCoro::Task<qint64> insertOrUpdate(Json link);
};
