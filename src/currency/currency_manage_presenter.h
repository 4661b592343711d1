#pragma once

#include "bean/currency.h"
#include "core/presenter/result.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <vector>

// The currency lists the pickers and the management page show.
class CurrencyManagePresenter {
public:
    virtual ~CurrencyManagePresenter() = default;

    // Local rows of type 1, selected first, each group by code.
    virtual QCoro::Task<Result<std::vector<Currency>>> loadFromDB() = 0;
    // The server's list, stored (the user's choices kept) and sorted.
    virtual QCoro::Task<Result<std::vector<Currency>>> loadFromAPI() = 0;
    virtual QCoro::Task<bool> needRefresh() = 0;
    virtual QCoro::Task<Result<std::vector<Currency>>> listSelected() = 0;
    virtual QCoro::Task<> search(QString text) = 0;
    virtual QCoro::Task<Done> setSelect(Currency currency) = 0;
    virtual QCoro::Task<> startRefresh(bool force) = 0;
};
