#pragma once

#include "bean/asset_type.h"
#include "database/base_dao.h"

// The account-type list ("asset_type"), replaced as a whole after each
// server fetch and read whole.
class AssetTypeDao : public BaseDao<AssetTypeWrapper> {
public:
    QString getTableName() const override { return QStringLiteral("asset_type"); }
    std::optional<AssetTypeWrapper> parseFromDB(const std::optional<Json> &row) const override;
};
