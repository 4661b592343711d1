#pragma once

#include "bean/saving_plan.h"
#include "core/presenter/presenter.h"

#include <QList>

// The plan list: the local copy first, the server's when the local list is
// empty or older than an hour. Loads die with their page.
class SavingHomePresenter : public Presenter {
public:
    static constexpr qint64 kRefreshMs = 3600000;
    static inline const QString kRefreshKey = QStringLiteral("SavingPlanListRefresh");

    using Presenter::Presenter;

    // The signed-in user's plans by sort, each with its saved amount.
    QCoro::Task<Result<QList<SavingPlan>>> loadLocal();
    // Replaces both tables with the server's plans and reads them again.
    QCoro::Task<Result<QList<SavingPlan>>> loadFromServer();
    static bool needsServer(bool localEmpty);
};
