#pragma once

#include "bean/bank.h"
#include "database/base_dao.h"

// The bank list ("bank").
class BankDao : public BaseDao<Bank> {
public:
    QString getTableName() const override { return QStringLiteral("bank"); }
    std::optional<Bank> parseFromDB(const std::optional<Json> &row) const override;

    // Banks whose first, second or third name contains the keyword as typed.
    QCoro::Task<std::vector<Bank>> search(QString keyword);
};
