#pragma once

#include "assetrecord/assettrend/asset_trend_data_loader.h"
#include "core/presenter/presenter.h"

#include <functional>

// The state of the asset trend page: its date filter, the sheets shown
// (newest first) and the loading state. Every load and server refresh takes
// the next request number; only the latest may change anything.
class AssetTrendPresenter : public Presenter {
public:
    explicit AssetTrendPresenter(std::shared_ptr<BalanceSheet> sheet = nullptr, QObject *parent = nullptr);

    DateFilter dateFilter;
    SheetList sheets;
    int requestSeq = 0;
    bool hasDebtLoanWithoutEndDate = false;
    bool loading = false;
    std::function<void()> onChanged;

    QCoro::Task<> refreshFromDB(bool fromServer);
    QCoro::Task<> refreshFromAPI();
    bool _isLatestRequest(int n) const { return n == requestSeq; }

    // A finished debt or loan without a finish time in any row of the sheets.
    static bool holdsDebtLoanWithoutEndDate(const SheetList &sheets);

private:
    QCoro::Task<> _loadFromDB(bool fromServer, int n);
    void setLoading(int n, bool on);

    std::shared_ptr<BalanceSheet> _sheet;
};
