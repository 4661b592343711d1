#include "core/chooser/choose_asset_list.h"
#include "core/network/request_origin.h"

#include "asset/asset_stat.h"
#include "core/functions.h"
#include "core/network/api/asset_api.h"
#include "core/session/session_context.h"
#include "database/asset_dao.h"
#include "database/asset_group_dao.h"
#include "utils/logger/logger.h"

#include <QHash>

namespace {
constexpr int kTypeHidden = 6;
} // namespace

QList<ChooseAssetItem> chooseAssetFilterList(
    const std::vector<Asset> &assets, const std::vector<AssetGroup> &groups, const ChooseAssetFilter &filter)
{
    if (assets.empty())
        return { ChooseAssetItem::placeholder() };
    QList<ChooseAssetItem> out;
    if (filter.canChooseNull)
        out.append(ChooseAssetItem::none());
    AssetStat stat;
    AssetStatOptions o;
    o.customGroups = groups;
    o.sortCallback
        = [](const Asset &a, const Asset &b) { return Asset::sortAssetByTypeAndVisible(a, b) < 0; };
    stat.setAssetList(assets, filter.assetStatus, false, false, o);
    for (const std::shared_ptr<Asset> &a : stat.assetList) {
        if (!a || a->isDebtLoan() || a->type == kTypeHidden)
            continue;
        if (filter.excludeIds.contains(a->assetId))
            continue;
        if (filter.assetType == -1 || filter.assetType == a->type)
            out.append(ChooseAssetItem::of(*a));
    }
    return out;
}

QList<ChooseAssetItem> chooseAssetGridItems(
    const QList<ChooseAssetItem> &items, const std::vector<AssetGroup> &groups)
{
    QList<ChooseAssetItem> out;
    for (const ChooseAssetItem &i : items)
        if (i.isPlaceholder || i.isNone)
            out.append(i);
    QSet<QString> known;
    for (const AssetGroup &g : groups) {
        known.insert(g.id);
        ChooseAssetItemGrid section;
        for (const ChooseAssetItem &i : items)
            if (i.asset && i.asset->groupId && *i.asset->groupId == g.id)
                section.add(*i.asset);
        if (!section.assets)
            continue;
        ChooseAssetItem entry;
        entry.grid = std::move(section);
        out.append(entry);
    }
    // Only an account shown in a section counts as grouped: one naming an
    // unknown group stays among the ungrouped tiles instead of vanishing.
    for (const ChooseAssetItem &i : items)
        if (i.asset && !(i.asset->groupId && known.contains(*i.asset->groupId)))
            out.append(i);
    return out;
}

QCoro::Task<std::vector<Asset>> ChooseAssetLoader::loadLocal()
{
    const QString uid = SessionContext::instance().loginUserId();
    co_return co_await AssetDao().listAllAssets(uid, -1, std::nullopt, false);
}

QCoro::Task<std::vector<AssetGroup>> ChooseAssetLoader::loadGroups()
{
    const QString uid = SessionContext::instance().loginUserId();
    co_return co_await AssetGroupDao().listAllGroups(uid);
}

bool ChooseAssetLoader::needRefresh(int itemCount)
{
    return itemCount < 2 || isExpired(refreshKey(), kRefreshLimitMs);
}

QCoro::Task<std::optional<std::vector<Asset>>> ChooseAssetLoader::loadRemote()
{
    const QString uid = SessionContext::instance().loginUserId();
    const APIResult<AssetLists> r = co_await BackgroundRequests::run([&] { return AssetAPI().list(uid, 0); });
    if (!r.isSuccess() || !r.data)
        co_return std::nullopt;
    std::vector<Asset> accounts(r.data->assets.begin(), r.data->assets.end());
    try {
        if (!co_await AssetDao().savePreviewList(uid, accounts, Asset::statusNormal))
            co_return std::nullopt;
        recordExpire(refreshKey());
        const std::vector<Asset> hidden
            = co_await AssetDao().listAllAssets(uid, Asset::statusHidden, std::nullopt, false);
        accounts.insert(accounts.end(), hidden.begin(), hidden.end());
    } catch (const std::exception &e) {
        loge(QStringLiteral("ChooseAssetLoader: saving the accounts failed"), QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
    co_return accounts;
}
