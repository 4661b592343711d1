#pragma once

#include "core/network/common_request.h"
#include "core/network/parser/list_parsers.h"
#include "core/network/parser/result_parsers.h"
#include "core/network/parser/value_parsers.h"

#include <QStringList>

// The period a budget request asks for: a month (year and month 1 or
// more), a year (year only), or a date range (all time without one).
struct BudgetPeriod {
    int year = -1;
    int month = -1;
    std::optional<qint64> startSec; // start of the first day
    std::optional<qint64> endSec;   // end of the last day

    // "flts": {"month": "2024,3"}, {"year": "2024"}, {"date": "start,end"} or {"date": "-1"}.
    Json filterParams() const;
    // The local offset from UTC at the period's start (now without a year).
    qint64 timeZoneOffsetSec() const;
};

class BudgetAPI {
public:
    // range: sent whenever not none, also when empty.
    QCoro::Task<APIResult<QList<Json>>> list(QString uid, qint64 bookId, BudgetPeriod period,
                                             std::optional<QString> range) const;
    // changed: the changed budgets in their JSON form; range only when not empty.
    QCoro::Task<APIResult<QList<Json>>> submit(QString uid, qint64 bookId, BudgetPeriod period,
                                               std::optional<QString> range, Json changed) const;
};

class _CardParser : public AbsParser<Json> {
public:
    std::optional<Json> parseFromJson(const std::optional<Json> &data) const override;
};
class _CardListParser : public JsonListParser {
public:
    _CardListParser() : JsonListParser(RecordReaders::nonEmptyObject) {}
};

class CardAPI {
public:
    QCoro::Task<APIResult<QList<Json>>> list(QString uid) const;
    QCoro::Task<APIResult<Json>> submit(QString uid, Json card) const;
    // `delete` of the server; the reply's data reads as a card.
    QCoro::Task<APIResult<Json>> deleteCard(QString uid, qint64 cardId) const;
    QCoro::Task<APIResult<EmptyValue>> reorder(QString uid, QList<qint64> cardIds) const;
};

class CurrencyAPI {
public:
    QCoro::Task<APIResult<QList<Json>>> list(QString uid) const;
};

// Reimbursement of expense bills.
class BaoxiaoAPI {
public:
    // amounts: bill id (text) to {"money": x} or {"curr": currency values}.
    // tags none travels as the JSON text null.
    QCoro::Task<APIResult<BaoxiaoResult>> baoxiao(QString uid, qint64 accountId, qint64 time, QStringList images,
                                                  Json amounts, QString remark,
                                                  std::optional<QStringList> tags) const;
    // billIdsJson: the JSON text of the bill ids.
    QCoro::Task<APIResult<QList<qint64>>> cancelBaoXiao(QString uid, QString billIdsJson) const;
    QCoro::Task<APIResult<qint64>> upgradeV2(QString uid) const;
};
