#pragma once

#include "core/presenter/presenter.h"
#include "currency/currency_manage_presenter.h"
#include "currency/i_currency_manage_view.h"

#include <optional>

// The currency-list presenter, with or without a view. Its requests die
// with it; a result that arrives after it is gone reaches nobody.
class CurrencyManagePresenterImpl : public Presenter, public CurrencyManagePresenter {
public:
    explicit CurrencyManagePresenterImpl(ICurrencyManageView *view = nullptr, QObject *parent = nullptr);

    QCoro::Task<Result<std::vector<Currency>>> loadFromDB() override;
    QCoro::Task<Result<std::vector<Currency>>> loadFromAPI() override;
    QCoro::Task<bool> needRefresh() override;
    QCoro::Task<Result<std::vector<Currency>>> listSelected() override;
    // Only the newest text's matches reach the view.
    QCoro::Task<> search(QString text) override;
    QCoro::Task<Done> setSelect(Currency currency) override;
    QCoro::Task<> startRefresh(bool force) override;

    // Forgets the last search, so the same text searched again is read again.
    void clearSearch() { _lastSearch.reset(); }

    static bool needRefreshData();
    // Selected ones (iscommon 1) first; within each group by code unit order.
    static void sortList(std::vector<Currency> &list);

    static constexpr const char *kRefreshKey = "currency_list_refresh";
    static constexpr qint64 kRefreshMs = 1'800'000;

    // The server list after a successful download: stored, the user's marks
    // applied, sorted. Also the last step of the rates' refresh.
    static QCoro::Task<Result<std::vector<Currency>>> storeServerList(std::vector<Currency> list);

private:
    ICurrencyManageView *_view;
    std::optional<QString> _lastSearch;
};
