#pragma once

#include "common/records/category.h"
#include "database/base_dao.h"

// The category icon library ("category_icon").
class CategoryIconDao : public BaseDao<CategoryIcon> {
public:
    QString getTableName() const override { return QStringLiteral("category_icon"); }
    std::optional<CategoryIcon> parseFromDB(const std::optional<Json> &row) const override;

    // Icons whose name contains the keyword as typed; all for none or "".
    QCoro::Task<std::vector<CategoryIcon>> getAll(std::optional<QString> keyword = std::nullopt);
};
