#include "core/debt/debt_finish_presenter.h"

#include "core/eventbus/event_bus.h"
#include "core/network/api/asset_api.h"
#include "core/session/session_context.h"
#include "core/write/write_service.h"
#include "database/asset_dao.h"

#include <QPointer>

namespace {
// The account in the state the user asked for. A reopened account keeps its
// old finish time; it is shown only while finished.
bool putFinish(Asset &account, bool finish, std::optional<QDateTime> date)
{
    if (!finish) {
        account.status = Asset::statusNormal;
        return true;
    }
    account.status = Asset::statusFinished;
    if (!account.extra)
        account.extra = AssetExtra();
    account.extra->ftime = date ? date->toSecsSinceEpoch() : 0;
    return true;
}

// Runs on when the page is gone. Only the status and the finish time are
// written, into the row as it is now: a repayment stored since the page
// opened stays.
QCoro::Task<Result<Asset>> writeFinish(QString userId, qint64 id, bool finish, std::optional<QDateTime> date)
{
    const std::optional<QDate> day = finish && date ? std::optional<QDate>(date->date()) : std::nullopt;
    auto call = WriteService::send([userId, id, day] { return AssetAPI().finish(userId, id, day); });
    const auto reply = co_await std::move(call);
    if (!reply)
        co_return reply.failure();
    auto change = AssetDao().change(id, [finish, date](Asset &a) { return putFinish(a, finish, date); });
    auto written = co_await WriteService::stored("debt finish", std::move(change));
    if (!written)
        co_return written.failure();
    if (!written.value())
        co_return Failure { Failure::Kind::Table, std::nullopt, QStringLiteral("account gone") };
    const Asset changed = *written.value();
    eventBus().sendEvent(QStringLiteral("asset.refresh_local"));
    eventBus().sendEventWithData(QStringLiteral("asset.refresh_debt_local"), changed.stype);
    co_return changed;
}
} // namespace

Asset DebtFinishPresenter::applyFinish(Asset account, std::optional<QDateTime> date)
{
    const bool finish = !account.isFinished();
    putFinish(account, finish, date);
    return account;
}

QCoro::Task<Result<Asset>> DebtFinishPresenter::doFinish(Asset account, std::optional<QDateTime> date)
{
    if (finishing)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    finishing = true;
    QPointer<DebtFinishPresenter> self = this;
    auto write = writeFinish(
        SessionContext::instance().loginUserId(), account.assetId, !account.isFinished(), std::move(date));
    Result<Asset> done = co_await std::move(write);
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    finishing = false;
    co_return done;
}
