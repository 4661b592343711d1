#include "database/asset_type_dao.h"

#include "database/dao_support.h"

std::optional<AssetTypeWrapper> AssetTypeDao::parseFromDB(const std::optional<Json> &row) const
{
    return dao_support::readRecord<AssetTypeWrapper>(
        row, [](const Json &r) { return AssetTypeWrapper::fromJson(r); });
}
