/*
 * Flips an account's visibility on a copy of it and awaits the shared write of the new status.
 */
#include "core/home_page/home_asset_sub_page_presenter.h"

#include "asset/asset_list_presenter.h"
#include "core/session/session_context.h"

#include <QPointer>

QCoro::Task<Done> HomeAssetSubPagePresenter::hideAccount(Asset account)
{
    QPointer<HomeAssetSubPagePresenter> self = this;
    const int before = account.status;
    account.toggleVisible();
    if (account.status == before)
        co_return Done(std::monostate {});
    // The list's own write: it outlives this tab and changes the status alone.
    auto write = AssetListPresenter::writeVisibility(
        SessionContext::instance().loginUserId(), account.assetId, before, account.status);
    const Done done = co_await std::move(write);
    // The presenter may be destroyed during the write. The caller then gets Cancelled instead of
    // the write's result.
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    co_return done;
}
