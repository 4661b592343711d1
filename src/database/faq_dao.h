#pragma once

#include "bean/faq.h"
#include "database/base_dao.h"

// The help centre's cached questions ("fabletrove_faq", no key column).
class FaqDao : public BaseDao<Faq> {
public:
    QString getTableName() const override { return QStringLiteral("fabletrove_faq"); }
    std::optional<Faq> parseFromDB(const std::optional<Json> &row) const override
    {
        return row ? Faq::fromJson(*row) : std::nullopt;
    }
};
