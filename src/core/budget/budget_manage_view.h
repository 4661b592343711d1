#pragma once

#include "bean/budget/budget_set_v2.h"

#include <QList>
#include <QString>
#include <optional>

// What the budget management page is told by its presenter.
class BudgetManageView {
public:
    virtual ~BudgetManageView() = default;
    // loaded: false while a server load of the period follows; fromServer:
    // the set (or its absence) is the outcome of a server load.
    virtual void onGetData(std::optional<BudgetSetV2> set, bool loaded, bool fromServer) = 0;
    // The stored budgets after a save; none when the save failed.
    virtual void onSaveFinished(std::optional<QList<UserBudget>> list) = 0;
    // Before onSaveFinished: the address that did not answer the save, or
    // none when a server answered (or the save was stored).
    virtual void onSaveReachability(std::optional<QString> unreachableHost) { (void)unreachableHost; }
};
