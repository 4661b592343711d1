/*
 * Stores a user's account groups as one complete list and reads them back by their sort column.
 */
#include "database/asset_group_dao.h"

#include "database/dao_support.h"

const QString AssetGroupDao::kTable = QStringLiteral("asset_group");

std::optional<AssetGroup> AssetGroupDao::parseFromDB(const std::optional<Json> &row) const
{
    return dao_support::readRecord<AssetGroup>(row, [](const Json &r) { return AssetGroup::fromDB(r); });
}

QCoro::Task<> AssetGroupDao::saveGroups(std::vector<AssetGroup> groups)
{
    // The true asks saveAll to clear the table first, so groups missing from the list do not
    // remain.
    return saveAll(std::move(groups), true);
}

QCoro::Task<std::vector<AssetGroup>> AssetGroupDao::listAllGroups(QString userId)
{
    return listAll(QStringList { QStringLiteral("userid") }, { userId },
        { .orderCols = std::vector<OrderByCol> { { QStringLiteral("sort"), true } } });
}
