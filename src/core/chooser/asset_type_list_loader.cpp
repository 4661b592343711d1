#include "core/chooser/asset_type_list_loader.h"

#include "core/functions.h"
#include "core/network/api/asset_api.h"
#include "database/asset_type_dao.h"
#include "utils/logger/logger.h"

#include <vector>

AssetTypeSheetItems AssetTypeListLoader::filterData(const QList<AssetTypeWrapper> &list)
{
    AssetTypeSheetItems out { std::nullopt };
    for (const AssetTypeGroup &g : AssetTypeGroup::group(list))
        out.append(g);
    return out;
}

QCoro::Task<std::optional<AssetTypeSheetItems>> AssetTypeListLoader::loadFromDB()
{
    try {
        const std::vector<AssetTypeWrapper> rows = co_await AssetTypeDao().listAll();
        co_return filterData(QList<AssetTypeWrapper>(rows.begin(), rows.end()));
    } catch (const std::exception &e) {
        loge(QStringLiteral("AssetTypeListLoader: reading the types failed"), QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
}

bool AssetTypeListLoader::needRefresh(int itemCount)
{
    return itemCount <= 1 || isExpired(refreshKey(), kRefreshLimitMs);
}

QCoro::Task<std::optional<AssetTypeSheetItems>> AssetTypeListLoader::loadFromAPI()
{
    const APIResult<QList<AssetTypeWrapper>> r = co_await AssetAPI().typeList();
    if (!r.isSuccess() || !r.data)
        co_return std::nullopt;
    // Written before the time is recorded: a failed write is tried again on
    // the next opening instead of hiding behind a fresh refresh time.
    std::vector<AssetTypeWrapper> rows(r.data->begin(), r.data->end());
    try {
        co_await AssetTypeDao().saveAll(std::move(rows), true);
    } catch (const std::exception &e) {
        loge(QStringLiteral("AssetTypeListLoader: saving the types failed"), QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
    recordExpire(refreshKey());
    co_return filterData(*r.data);
}
