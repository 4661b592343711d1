#include "core/debt/debt_finish_presenter.h"

#include "core/eventbus/event_bus.h"
#include "core/network/api/asset_api.h"
#include "core/session/session_context.h"
#include "database/asset_dao.h"

#include <QPointer>

Asset DebtFinishPresenter::applyFinish(Asset account, std::optional<QDateTime> date)
{
    if (account.isFinished()) {
        // The old finish time stays; it is shown only while finished.
        account.status = Asset::statusNormal;
        return account;
    }
    account.status = Asset::statusFinished;
    if (!account.extra)
        account.extra = AssetExtra();
    account.extra->ftime = date ? date->toSecsSinceEpoch() : 0;
    return account;
}

QCoro::Task<Result<Asset>> DebtFinishPresenter::doFinish(Asset account, std::optional<QDateTime> date)
{
    if (finishing)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    finishing = true;
    QPointer<DebtFinishPresenter> self = this;
    const QString userId = SessionContext::instance().loginUserId();
    const qint64 id = account.assetId;
    const std::optional<QDate> day
        = !account.isFinished() && date ? std::optional<QDate>(date->date()) : std::nullopt;
    auto call = serverResult([userId, id, day] { return AssetAPI().finish(userId, id, day); });
    auto reply = co_await std::move(call);
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    if (!reply) {
        finishing = false;
        co_return reply.failure();
    }
    const Asset changed = applyFinish(std::move(account), date);
    auto written = co_await tableResult(AssetDao().update(changed));
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    finishing = false;
    if (!written)
        co_return written.failure();
    eventBus().sendEvent(QStringLiteral("asset.refresh_local"));
    eventBus().sendEventWithData(QStringLiteral("asset.refresh_debt_local"), changed.stype);
    co_return changed;
}
