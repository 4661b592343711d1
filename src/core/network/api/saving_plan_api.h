#pragma once

#include <QStringList>

#include "core/network/common_request.h"
#include "core/network/parser/list_parsers.h"
#include "core/network/parser/result_parsers.h"
#include "core/network/parser/value_parsers.h"

// Saving plans and deposits; plan and transaction ids are texts.
class SavingPlanAPI {
public:
    QCoro::Task<APIResult<QList<SavingPlan>>> list(QString uid) const;
    // A plan without an id is new; members that are none are not sent.
    QCoro::Task<APIResult<SavingPlan>> submit(QString uid, SavingPlan plan) const;
    QCoro::Task<APIResult<SavingPlanDepositResult>> deposit(QString uid, QString planId,
        std::optional<QString> remark, qint64 time, Json billInfo, double amount) const;
    QCoro::Task<APIResult<EmptyValue>> cancelDeposit(QString uid, QString transactionId) const;
    QCoro::Task<APIResult<qint64>> deleteSavingPlan(QString uid, QString planId, bool alsoDeleteBills) const;
    QCoro::Task<APIResult<EmptyValue>> reorder(QString uid, QStringList planIds) const;
};
