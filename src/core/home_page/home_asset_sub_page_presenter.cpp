#include "core/home_page/home_asset_sub_page_presenter.h"

#include "core/eventbus/event_bus.h"
#include "core/network/api/asset_api.h"
#include "core/session/session_context.h"
#include "database/asset_dao.h"

#include <QPointer>

QCoro::Task<Done> HomeAssetSubPagePresenter::hideAccount(Asset account)
{
    QPointer<HomeAssetSubPagePresenter> self = this;
    const Asset before = account;
    account.toggleVisible();
    auto written = co_await tableResult(AssetDao().insertOrReplace(account));
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    if (!written)
        co_return written.failure();
    eventBus().sendEvent(QStringLiteral("asset.refresh_local"));
    const QString userId = SessionContext::instance().loginUserId();
    const qint64 id = account.assetId;
    const bool shown = account.isVisible();
    auto call = serverResult([userId, id, shown] { return AssetAPI().visible(userId, id, shown); });
    auto sent = co_await std::move(call);
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    if (sent)
        co_return Done(std::monostate {});
    // The server keeps the account as it was: so does the list, or the
    // next server reload would bring it back unannounced.
    Asset restored = before;
    auto undone = co_await tableResult(AssetDao().insertOrReplace(restored));
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    if (undone)
        eventBus().sendEvent(QStringLiteral("asset.refresh_local"));
    co_return sent.failure();
}
