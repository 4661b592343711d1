#pragma once

#include "bean/asset.h"
#include "bean/asset_group.h"
#include "core/presenter/presenter.h"
#include "currency/currency_price_map.h"

#include <functional>
#include <memory>
#include <vector>

// What the account list shows: the user's accounts, their groups and the
// prices of the currencies they are kept in.
struct AssetListData {
    std::vector<Asset> accounts;
    std::vector<AssetGroup> groups;
    std::shared_ptr<const CurrencyPriceMap> rates;
};

// Loads the account list from the local tables and from the server.
class AssetListPresenter : public Presenter {
public:
    using Presenter::Presenter;

    // Every stored account of the signed-in user (debts and loans too) and
    // the groups, with the prices of their currencies.
    QCoro::Task<Result<AssetListData>> loadLocal();
    // The server's shown accounts and groups, saved locally, then the hidden
    // ones added back from the local table.
    QCoro::Task<Result<AssetListData>> fetchServer();
    // Hides or shows an account locally, then tells the server the wanted
    // state; a failed server call puts the local row back and is returned
    // for the screen's message.
    QCoro::Task<Done> toggleVisible(Asset account);
    // The visibility write of every account list, which runs on when the
    // list is gone: only the status column becomes `wanted`, then the server
    // is told; a refusal puts `before` back while the row still has `wanted`.
    static QCoro::Task<Done> writeVisibility(QString userId, qint64 id, int before, int wanted);
    // After the server took a visibility change (desktop shortcuts follow).
    std::function<void()> onVisibilityChanged;

    // The price records of the accounts' currencies and the base currency.
    static QCoro::Task<std::shared_ptr<const CurrencyPriceMap>> loadRates(std::vector<Asset> accounts);
};
