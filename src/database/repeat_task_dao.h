#pragma once

#include "common/records/bill.h"
#include "common/records/repeat_task.h"
#include "database/base_dao.h"

// Repeat tasks ("user_repeattask").
class RepeatTaskDao : public BaseDao<RepeatTask> {
public:
    static const QString kTable;

    QString getTableName() const override { return kTable; }
    std::optional<RepeatTask> parseFromDB(const std::optional<Json> &row) const override { return read(row); }

    // Items are equalities; `dbFilter` and `limit` are ignored. Each task's
    // tag ids are looked up once per call and the found tags attached.
    QCoro::Task<std::vector<RepeatTask>> listAll(
        WhereItems wheres = std::nullopt, QVariantList args = {}, ListOptions options = {});

    // Sets the status of the current row only; none when the row is gone.
    QCoro::Task<std::optional<RepeatTask>> changeStatus(qint64 id, int status);

    // The task (when given) and its bills in one transaction: a kill or a
    // failure between them leaves neither.
    QCoro::Task<> saveTaskWithBills(std::optional<RepeatTask> task, std::vector<Bill> bills);

    static std::optional<RepeatTask> read(const std::optional<Json> &row);
};
