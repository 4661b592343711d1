#pragma once

#include "bean/asset_group.h"
#include "database/base_dao.h"

// The user's own account groups ("asset_group").
class AssetGroupDao : public BaseDao<AssetGroup> {
public:
    static const QString kTable;

    QString getTableName() const override { return kTable; }
    std::optional<AssetGroup> parseFromDB(const std::optional<Json> &row) const override;

    // Replaces every stored group (of every user) with these.
    QCoro::Task<> saveGroups(std::vector<AssetGroup> groups);
    QCoro::Task<std::vector<AssetGroup>> listAllGroups(QString userId);
};
