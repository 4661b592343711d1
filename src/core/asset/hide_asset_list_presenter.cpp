/*
 * Supplies the hidden accounts with their groups and rates, either from the local tables or from
 * the server. fetchHidden builds its answer from the reply and leaves the saving to run by itself;
 * that save, once it succeeds, sets the time isStale looks at.
 */
#include "core/asset/hide_asset_list_presenter.h"

#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "core/network/api/asset_api.h"
#include "core/session/session_context.h"
#include "database/asset_dao.h"
#include "database/asset_group_dao.h"

#include <QPointer>

bool HideAssetListPresenter::isStale()
{
    return isExpired(refreshTimeKey(), kRefreshMs);
}

// Accounts and rates are required, and a failure of either is returned. Groups are optional: if
// they cannot be read, the list comes without them.
QCoro::Task<Result<AssetListData>> HideAssetListPresenter::loadHiddenLocal()
{
    QPointer<HideAssetListPresenter> self = this;
    const QString userId = SessionContext::instance().loginUserId();
    auto groups = co_await tableResult(AssetGroupDao().listAllGroups(userId));
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    auto accounts = co_await tableResult(AssetDao().listAllAssets(userId, kStatus, std::nullopt, false));
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    if (!accounts)
        co_return accounts.failure();
    auto rates = co_await tableResult(loadRates(accounts.value()));
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    if (!rates)
        co_return rates.failure();
    // The accounts are moved out only here, because loadRates needed them above.
    AssetListData data { std::move(accounts.value()), groups ? groups.value() : std::vector<AssetGroup> {},
        rates.value() };
    co_return data;
}

QCoro::Task<Result<AssetListData>> HideAssetListPresenter::fetchHidden()
{
    QPointer<HideAssetListPresenter> self = this;
    const QString userId = SessionContext::instance().loginUserId();
    auto call = backgroundResult([userId] { return AssetAPI().list(userId, kStatus); });
    auto reply = co_await std::move(call);
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    if (!reply)
        co_return reply.failure();
    std::vector<Asset> hidden(reply.value().assets.begin(), reply.value().assets.end());
    std::vector<AssetGroup> groups(reply.value().groups.begin(), reply.value().groups.end());
    auto shown
        = co_await tableResult(AssetDao().listAllAssets(userId, Asset::statusNormal, std::nullopt, false));
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    // Hidden accounts come first, then the normal ones from the local table; if that read fails,
    // the hidden ones go out alone. The rates are loaded for the combined list.
    std::vector<Asset> all = hidden;
    if (shown)
        all.insert(all.end(), shown.value().begin(), shown.value().end());
    auto rates = co_await tableResult(loadRates(all));
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    if (!rates)
        co_return rates.failure();
    // User and list are passed as parameters, which the coroutine keeps in its own frame; captures
    // would vanish with the temporary lambda at the end of this statement. It gets `hidden`, not
    // `all`, since the save is for kStatus only.
    fireAndForget(
        [](QString uid, std::vector<Asset> list) -> QCoro::Task<> {
            // A failed save records no time, so the staleness check is not reset by data that was
            // not stored.
            if (co_await AssetDao().savePreviewList(uid, std::move(list), kStatus))
                recordExpire(refreshTimeKey());
        }(userId, hidden),
        "hidden accounts save");
    AssetListData data { std::move(all), std::move(groups), rates.value() };
    co_return data;
}
