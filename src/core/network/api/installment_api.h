#pragma once

#include "common/records/installment.h"

#include "core/network/common_request.h"
#include "core/network/parser/list_parsers.h"
#include "core/network/parser/result_parsers.h"
#include "core/network/parser/value_parsers.h"

// What the server made of an instalment change.
struct InstallmentSubmitBean {
    Installment install;
    std::optional<QList<Bill>> bills; // none when the reply has none
};

class _InstallmentListParser : public RecordListParser<Installment> { };

class _InstallmentSubmitParser : public AbsParser<InstallmentSubmitBean> {
public:
    std::optional<InstallmentSubmitBean> parseFromJson(const std::optional<Json> &data) const override;
};

// Instalment plans; ids are integers. sortValue: "key,1" ascending, "key,0" descending.
class InstallmentAPI {
public:
    QCoro::Task<APIResult<QList<Installment>>> list(QString uid, QString sortValue) const;
    // plan: the plan's JSON form.
    QCoro::Task<APIResult<InstallmentSubmitBean>> submit(QString uid, Json plan) const;
    // settings: {"incount": 1 or 0, "feeincount": 1 or 0}.
    QCoro::Task<APIResult<InstallmentSubmitBean>> config(QString uid, qint64 planId, Json settings) const;
    QCoro::Task<APIResult<InstallmentSubmitBean>> prepayment(QString uid, Json prepayment) const;
    // `delete` of the server.
    QCoro::Task<APIResult<EmptyValue>> deleteInstallment(QString uid, qint64 planId) const;
};
