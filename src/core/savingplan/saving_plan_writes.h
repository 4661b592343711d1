#pragma once

#include "bean/saving_plan.h"
#include "core/network/parser/result_parsers.h"
#include "core/presenter/result.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <optional>

// The saving-plan writes that outlive their page: each sends first, stores
// what the server answered once it accepted, then tells the lists. Nothing
// local changes when the server refuses.
namespace SavingPlanWrites {
// Creates (no `planid`) or changes a plan. A success reply that carries no
// plan is a failure: nothing is stored and the page can try again.
QCoro::Task<Result<SavingPlan>> submit(QString userId, SavingPlan plan);

// One deposit: the record, and when the server made one the transfer bill
// with the balances it moves, are stored in one transaction.
struct Deposit {
    QString planId;
    double amount = 0;
    qint64 time = 0; // Unix seconds
    std::optional<QString> remark;
    Json billInfo = Json::object();
};
QCoro::Task<Result<SavingPlanDepositResult>> deposit(QString userId, Deposit deposit);

// The plans in the wanted order; the stored "sort" follows.
QCoro::Task<Result<EmptyValue>> reorder(QString userId, QStringList planIds);
} // namespace SavingPlanWrites
