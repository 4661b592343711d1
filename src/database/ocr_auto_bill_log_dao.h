#pragma once

#include "database/base_dao.h"

// Logs of payment-screen recognitions ("ocr_auto_bill_log4"). The record
// belongs to the automatic bookkeeping; rows travel here as its row maps.
class OcrAutoBillLogDao : public BaseDao<Json> {
public:
    QString getTableName() const override { return QStringLiteral("ocr_auto_bill_log4"); }
    std::optional<Json> parseFromDB(const std::optional<Json> &row) const override;

    // The user's newest recognitions, at most 200.
    QCoro::Task<std::vector<Json>> findSavedLogs(QString userId);
};
