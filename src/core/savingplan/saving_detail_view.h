#pragma once

#include "bean/saving_plan.h"
#include "core/presenter/result.h"

#include <QList>

// What the saving-plan detail page is told by its presenter.
class SavingDetailView {
public:
    virtual ~SavingDetailView() = default;
    // The plan as loaded (its saved amount set) and its entries, oldest first.
    virtual void onGetData(SavingPlan plan, QList<SavingTransaction> entries) = 0;
    // The local tables could not be read; the page keeps what it shows.
    virtual void onLoadFailed(Failure failure) = 0;
    // Reload with the plan read again from the table.
    virtual void refreshDetailPage() = 0;
    // Once per plan and level, after a deposit: the "title;;body" message.
    virtual void showDepositLevelAlert(QString message) = 0;
};
