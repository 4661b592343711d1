/*
 * Keeps a setting whose only content is an id, and ties its table name and row reader to the
 * generic BaseDao, which supplies the remaining operations.
 */
#pragma once

#include "common/records/i_bean.h"
#include "database/base_dao.h"

// A credit card whose grace-period reminder the user switched off.
class GracePeriodDisable : public IBean {
public:
    // -1 means no id; fromJson falls back to the same value.
    qint64 id = -1;

    static std::optional<GracePeriodDisable> fromJson(const std::optional<Json> &map);
    Json toJson() const override { return Json { { "id", id } }; }
};

class GracePeriodDisableDao : public BaseDao<GracePeriodDisable> {
public:
    QString getTableName() const override { return QStringLiteral("grace_period_disable"); }
    std::optional<GracePeriodDisable> parseFromDB(const std::optional<Json> &row) const override
    {
        return GracePeriodDisable::fromJson(row);
    }
};
