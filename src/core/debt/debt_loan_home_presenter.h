#pragma once

#include "asset/asset_stat.h"
#include "bean/asset.h"
#include "core/presenter/presenter.h"

#include <functional>
#include <memory>
#include <vector>

// The figures of a debt or loan list's summary header.
struct DebtLoanSummary {
    double left = 0; // remaining, as a size
    double total = 0; // the principals, as a size
    int count = 0;
    // The repaid share, 0..1; 0 without a total.
    double ratio() const;

    static DebtLoanSummary of(const AssetStat &stat, bool isDebt);
};

// Loads one debt or loan list (a subtype, open or finished): the local rows
// first, then the server's when the local list is empty, stale or forced.
class DebtLoanHomePresenterImpl : public Presenter {
public:
    DebtLoanHomePresenterImpl(int stype, int status, QObject *parent = nullptr)
        : Presenter(parent)
        , _stype(stype)
        , _status(status)
    {
    }

    static constexpr qint64 kRefreshMs = 7200000;
    static QString refreshKey(int stype, int status);

    // The view's `_updateList`, with the rates of the listed currencies:
    // without them the summary's sums would come out 0.
    using Rates = std::shared_ptr<const CurrencyPriceMap>;
    std::function<void(std::vector<Asset>, Rates)> updateList;

    QCoro::Task<> loadList(bool force);

    int stype() const { return _stype; }
    int status() const { return _status; }

private:
    QCoro::Task<> _loadFromAPI();
    QCoro::Task<> _show(std::vector<Asset> accounts);
    int _stype;
    int _status;
};
