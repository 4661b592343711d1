#pragma once

#include "asset/asset_list_presenter.h"

// The hidden accounts page's loads: its own local copy of the hidden
// accounts, refreshed from the server when empty, forced or stale.
class HideAssetListPresenter : public AssetListPresenter {
public:
    using AssetListPresenter::AssetListPresenter;

    static constexpr int kStatus = Asset::statusHidden;
    static constexpr qint64 kRefreshMs = 43200000;
    static QString refreshTimeKey() { return QStringLiteral("time_last_refresh_asset_%1").arg(kStatus); }
    static bool isStale();

    // The stored hidden accounts (debts and loans left out), the groups and
    // the rates.
    QCoro::Task<Result<AssetListData>> loadHiddenLocal();
    // The server's hidden accounts followed by the stored shown ones (for
    // the shared limits); the hidden list is saved afterwards.
    QCoro::Task<Result<AssetListData>> fetchHidden();
};
