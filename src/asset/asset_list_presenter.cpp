/*
 * Gathers accounts, groups and currency prices into one AssetListData, from the local tables or
 * from a server reply saved to them first, and changes an account's visibility on both sides. The
 * two loads run their steps in sequence and stop at a failed one, except for the read of hidden
 * accounts. The presenter may be destroyed while a step is awaited, so the loads and toggleVisible
 * check a QPointer after each await and end as Cancelled. writeVisibility is static and holds no
 * presenter, so its write does not depend on one.
 */
#include "asset/asset_list_presenter.h"

#include "core/eventbus/event_bus.h"
#include "core/network/api/asset_api.h"
#include "core/session/session_context.h"
#include "core/write/write_service.h"
#include "currency/currency_convertor.h"
#include "database/asset_dao.h"
#include "database/asset_group_dao.h"

#include <QPointer>
#include <QSet>

QCoro::Task<std::shared_ptr<const CurrencyPriceMap>> AssetListPresenter::loadRates(
    std::vector<Asset> accounts)
{
    CurrencyPriceMap map = co_await CurrencyConvertor::loadCurrencyMap(std::move(accounts));
    co_return std::make_shared<const CurrencyPriceMap>(std::move(map));
}

QCoro::Task<Result<AssetListData>> AssetListPresenter::loadLocal()
{
    // Read once before the first await, so both queries use the same user even if the session
    // changes meanwhile.
    const QString userId = SessionContext::instance().loginUserId();
    QPointer<AssetListPresenter> self = this;
    auto accounts = co_await tableResult(AssetDao().listAllAssets(userId, -1, std::nullopt, true));
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    if (!accounts)
        co_return accounts.failure();
    auto groups = co_await tableResult(AssetGroupDao().listAllGroups(userId));
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    if (!groups)
        co_return groups.failure();
    // The prices depend on the accounts' currencies, so they come after them; the accounts are
    // passed as a copy because the result still needs them.
    auto rates = co_await tableResult(loadRates(accounts.value()));
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    if (!rates)
        co_return rates.failure();
    AssetListData data { std::move(accounts.value()), std::move(groups.value()), rates.value() };
    co_return data;
}

QCoro::Task<Result<AssetListData>> AssetListPresenter::fetchServer()
{
    const QString userId = SessionContext::instance().loginUserId();
    QPointer<AssetListPresenter> self = this;
    // Started outside the co_await: a lambda living across it would sit in
    // the coroutine frame, which unity batches warn about.
    auto call = backgroundResult([userId] { return AssetAPI().list(userId, 0); });
    auto reply = co_await std::move(call);
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    if (!reply)
        co_return reply.failure();
    std::vector<Asset> accounts(reply.value().assets.begin(), reply.value().assets.end());
    std::vector<AssetGroup> groups(reply.value().groups.begin(), reply.value().groups.end());
    auto saved = co_await tableResult(AssetDao().savePreviewList(userId, accounts, 0));
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    if (!saved)
        co_return saved.failure();
    auto savedGroups = co_await tableResult(AssetGroupDao().saveGroups(groups));
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    if (!savedGroups)
        co_return savedGroups.failure();
    auto hidden
        = co_await tableResult(AssetDao().listAllAssets(userId, Asset::statusHidden, std::nullopt, false));
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    // A failed read of the hidden accounts does not fail the load: the server's accounts are then
    // returned alone.
    if (hidden)
        accounts.insert(accounts.end(), hidden.value().begin(), hidden.value().end());
    // Runs after the hidden accounts are added, so their currencies are asked for too.
    auto rates = co_await tableResult(loadRates(accounts));
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    if (!rates)
        co_return rates.failure();
    AssetListData data { std::move(accounts), std::move(groups), rates.value() };
    co_return data;
}

QCoro::Task<Done> AssetListPresenter::writeVisibility(QString userId, qint64 id, int before, int wanted)
{
    auto change = AssetDao().change(id, [wanted](Asset &a) {
        a.status = wanted;
        return true;
    });
    auto written = co_await tableResult(std::move(change));
    if (!written)
        co_return written.failure();
    // Sent before the server is asked, so listeners need not wait for its answer; a revert sends
    // it again.
    eventBus().sendEvent(QStringLiteral("asset.refresh_local"));
    // The wanted state, not a toggle: a repeated or crossed call cannot leave
    // the server opposite to this device.
    const bool hidden = wanted == Asset::statusHidden;
    auto call = WriteService::send([userId, id, hidden] { return AssetAPI().visible(userId, id, !hidden); });
    const Result<EmptyValue> sent = co_await std::move(call);
    if (sent)
        co_return Done(std::monostate {});
    // The server kept its state: so does this device.
    auto back = AssetDao().change(id, [before, wanted](Asset &a) {
        // The row may have changed while the server was asked. With `before` 0 and `wanted` 1, a
        // row already back at 0 is left alone; only one still at 1 is reset.
        if (a.status != wanted)
            return false;
        a.status = before;
        return true;
    });
    auto reverted = co_await tableResult(std::move(back));
    if (reverted)
        eventBus().sendEvent(QStringLiteral("asset.refresh_local"));
    // The server's failure is the one returned, even when the revert failed as well.
    co_return Done(sent.failure());
}

QCoro::Task<Done> AssetListPresenter::toggleVisible(Asset account)
{
    QPointer<AssetListPresenter> self = this;
    const int before = account.status;
    account.toggleVisible();
    // The toggle on the copy can leave the status as it was; that counts as success, with no
    // write, event or server call.
    if (account.status == before)
        co_return Done(std::monostate {});
    auto write
        = writeVisibility(SessionContext::instance().loginUserId(), account.assetId, before, account.status);
    const Done done = co_await std::move(write);
    // The write has finished by now; Cancelled only says that no presenter is left to take the
    // outcome.
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    if (done && onVisibilityChanged)
        onVisibilityChanged();
    co_return done;
}
