#pragma once

#include "core/network/common_request.h"
#include "core/network/parser/list_parsers.h"
#include "core/network/parser/result_parsers.h"
#include "core/network/parser/value_parsers.h"

#include <QStringList>

// What the server made of an instalment change.
struct InstallmentSubmitBean {
    Json install;
    std::optional<QList<Json>> bills;
};

struct RepeatTaskSubmitBean {
    Json task;
    std::optional<QList<Json>> bills;
};

class _InstallmentListParser : public JsonListParser {};
class _RepeatTaskListParser : public JsonListParser {};

class _InstallmentSubmitParser : public AbsParser<InstallmentSubmitBean> {
public:
    std::optional<InstallmentSubmitBean> parseFromJson(const std::optional<Json> &data) const override;
};

class _RepeatTaskSubmitParser : public AbsParser<RepeatTaskSubmitBean> {
public:
    std::optional<RepeatTaskSubmitBean> parseFromJson(const std::optional<Json> &data) const override;
};

// Instalment plans; ids are integers. sortValue: "key,1" ascending, "key,0" descending.
class InstallmentAPI {
public:
    QCoro::Task<APIResult<QList<Json>>> list(QString uid, QString sortValue) const;
    QCoro::Task<APIResult<InstallmentSubmitBean>> submit(QString uid, Json plan) const;
    // settings: {"incount": 1 or 0, "feeincount": 1 or 0}.
    QCoro::Task<APIResult<InstallmentSubmitBean>> config(QString uid, qint64 planId, Json settings) const;
    QCoro::Task<APIResult<InstallmentSubmitBean>> prepayment(QString uid, Json prepayment) const;
    // `delete` of the server.
    QCoro::Task<APIResult<EmptyValue>> deleteInstallment(QString uid, qint64 planId) const;
};

// Repeating bills; ids are integers.
class RepeatTaskAPI {
public:
    QCoro::Task<APIResult<QList<Json>>> list(QString uid, QString sortValue) const;
    QCoro::Task<APIResult<RepeatTaskSubmitBean>> submit(QString uid, Json task) const;
    QCoro::Task<APIResult<RepeatTaskSubmitBean>> toggle(QString uid, qint64 taskId) const;
    QCoro::Task<APIResult<EmptyValue>> deleteTask(QString uid, qint64 taskId) const;
};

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

// Saving plans and deposits; plan and transaction ids are texts.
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
