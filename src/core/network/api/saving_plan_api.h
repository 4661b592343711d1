#pragma once

#include <QStringList>

#include "core/network/common_request.h"
#include "core/network/parser/list_parsers.h"
#include "core/network/parser/result_parsers.h"
#include "core/network/parser/value_parsers.h"

// The members of a saving plan that `submit` sends; none is not sent.
struct SavingPlanFields {
    std::optional<QString> id;
    std::optional<QString> mode; // the name of the plan's mode
    std::optional<QString> name;
    std::optional<QString> currency;
    std::optional<Json> rule;
    std::optional<QString> remark;
    std::optional<QString> icon;
    std::optional<QString> color;
};

// Saving plans and deposits; plan and transaction ids are texts. Plans and
// transactions stay JSON objects until saving plans have their records.
class SavingPlanAPI {
public:
    QCoro::Task<APIResult<QList<Json>>> list(QString uid) const;
    QCoro::Task<APIResult<Json>> submit(QString uid, SavingPlanFields plan) const;
    QCoro::Task<APIResult<SavingPlanDepositResult>> deposit(QString uid, QString planId, std::optional<QString> remark,
                                                            qint64 time, Json billInfo, double amount) const;
    QCoro::Task<APIResult<EmptyValue>> cancelDeposit(QString uid, QString transactionId) const;
    QCoro::Task<APIResult<qint64>> deleteSavingPlan(QString uid, QString planId, bool alsoDeleteBills) const;
    QCoro::Task<APIResult<EmptyValue>> reorder(QString uid, QStringList planIds) const;
};
