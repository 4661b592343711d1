/*
 * Loads the accounts and groups of the account chooser and shapes them for display.
 * chooseAssetFilterList turns accounts into a flat list of entries, and chooseAssetGridItems then
 * gathers that list into group sections. The loader reads the local tables or asks the server; a
 * server list is stored before it is returned, with the hidden local accounts added.
 */
#include "core/chooser/choose_asset_list.h"

#include "asset/asset_stat.h"
#include "core/functions.h"
#include "core/network/api/asset_api.h"
#include "core/session/session_context.h"
#include "database/asset_dao.h"
#include "database/asset_group_dao.h"

#include <QHash>
#include <QPointer>

#include <stdexcept>

namespace {
// Accounts of this type are left out even when the filter asks for the type by number.
constexpr int kTypeHidden = 6;
} // namespace

QList<ChooseAssetItem> chooseAssetFilterList(
    const std::vector<Asset> &assets, const std::vector<AssetGroup> &groups, const ChooseAssetFilter &filter)
{
    // The placeholder means there are no accounts at all. When the filter removes every account,
    // the result is empty or holds just the none entry.
    if (assets.empty())
        return { ChooseAssetItem::placeholder() };
    QList<ChooseAssetItem> out;
    if (filter.canChooseNull)
        out.append(ChooseAssetItem::none());
    AssetStat stat;
    AssetStatOptions o;
    o.customGroups = groups;
    // sortAssetByTypeAndVisible compares three ways; the test against 0 turns it into the
    // less-than order a sort callback gives.
    o.sortCallback
        = [](const Asset &a, const Asset &b) { return Asset::sortAssetByTypeAndVisible(a, b) < 0; };
    stat.setAssetList(assets, filter.assetStatus, false, false, o);
    for (const std::shared_ptr<Asset> &a : stat.assetList) {
        if (!a || a->isDebtLoan() || a->type == kTypeHidden)
            continue;
        if (filter.excludeIds.contains(a->assetId))
            continue;
        // An assetType of -1 accepts every type that passed the checks above.
        if (filter.assetType == -1 || filter.assetType == a->type)
            out.append(ChooseAssetItem::of(*a));
    }
    return out;
}

QList<ChooseAssetItem> chooseAssetGridItems(
    const QList<ChooseAssetItem> &items, const std::vector<AssetGroup> &groups)
{
    QList<ChooseAssetItem> out;
    // Placeholder and none entries go first, ahead of the sections and the ungrouped accounts.
    for (const ChooseAssetItem &i : items)
        if (i.isPlaceholder || i.isNone)
            out.append(i);
    QSet<QString> known;
    for (const AssetGroup &g : groups) {
        known.insert(g.id);
        ChooseAssetItemGrid section;
        // Sections follow the order of groups, and accounts inside one keep their order from
        // items, so the earlier sorting survives.
        for (const ChooseAssetItem &i : items)
            if (i.asset && i.asset->groupId && *i.asset->groupId == g.id)
                section.add(*i.asset);
        // A group without a listed account gets no section.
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

QCoro::Task<Result<std::vector<Asset>>> ChooseAssetLoader::loadLocal()
{
    AssetDao dao;
    auto read
        = tableResult(dao.listAllAssets(SessionContext::instance().loginUserId(), -1, std::nullopt, false));
    co_return co_await std::move(read);
}

QCoro::Task<Result<std::vector<AssetGroup>>> ChooseAssetLoader::loadGroups()
{
    AssetGroupDao dao;
    auto read = tableResult(dao.listAllGroups(SessionContext::instance().loginUserId()));
    co_return co_await std::move(read);
}

bool ChooseAssetLoader::needRefresh(int itemCount)
{
    // One entry alone does not count as a usable list, so it asks the server whatever the refresh
    // time says.
    return itemCount < 2 || isExpired(refreshKey(), kRefreshLimitMs);
}

namespace {
// The server's shown accounts stored, then the local hidden ones after them.
QCoro::Task<std::vector<Asset>> storeRemote(QString uid, std::vector<Asset> accounts)
{
    // uid and accounts are passed by value, so they live in the coroutine while it is suspended.
    AssetDao dao;
    auto save = dao.savePreviewList(uid, accounts, Asset::statusNormal);
    // The plain vector returned here cannot carry a failure, so a failed save leaves by exception,
    // before the refresh time is recorded.
    if (!co_await std::move(save))
        throw std::runtime_error("the accounts were not saved");
    // Recorded as soon as the server's accounts are stored; a failure while reading the hidden
    // ones does not take it back.
    recordExpire(ChooseAssetLoader::refreshKey());
    auto read = dao.listAllAssets(uid, Asset::statusHidden, std::nullopt, false);
    const std::vector<Asset> hidden = co_await std::move(read);
    accounts.insert(accounts.end(), hidden.begin(), hidden.end());
    co_return accounts;
}
} // namespace

QCoro::Task<Result<std::vector<Asset>>> ChooseAssetLoader::loadRemote()
{
    QPointer self = this;
    // Read once before the wait, so the request and the save use the same user even if the session
    // changes meanwhile.
    const QString uid = SessionContext::instance().loginUserId();
    auto call = serverResult([uid] { return AssetAPI().list(uid, 0); });
    Result<AssetLists> reply = co_await std::move(call);
    // If the loader was destroyed during the request, nothing is stored and a good reply is
    // returned as Cancelled.
    if (!self || !reply)
        co_return reply ? Failure { Failure::Kind::Cancelled, std::nullopt, QString() } : reply.failure();
    std::vector<Asset> accounts(reply.value().assets.begin(), reply.value().assets.end());
    auto store = tableResult(storeRemote(uid, std::move(accounts)));
    co_return co_await std::move(store);
}
