#pragma once

#include "common/records/currency_extra.h"
#include "common/json/json_field.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <optional>

// Bill ids with an amount each, in the order they were read or added.
class IdAmounts {
public:
    bool isEmpty() const { return _items.isEmpty(); }
    qsizetype size() const { return _items.size(); }
    bool contains(qint64 id) const;
    // Keeps the first amount of an id already present.
    void insertIfAbsent(qint64 id, double amount);
    void set(qint64 id, double amount);
    void remove(qint64 id);
    void clear() { _items.clear(); }
    QList<qint64> keys() const;
    const QList<QPair<qint64, double>> &items() const { return _items; }
    bool operator==(const IdAmounts &o) const { return _items == o._items; }

private:
    QList<QPair<qint64, double>> _items;
};

// Everything about a bill that is not a plain column.
class BillExtra {
public:
    std::optional<CurrencyExtra> curr;
    std::optional<IdAmounts> rfds; // refund bills with their amounts
    std::optional<IdAmounts> bxs; // reimbursement records with their amounts
    std::optional<QStringList> tagIDs;
    std::optional<double> refundv = 0;
    qint64 baoxiaoed = 0; // old reimbursement form: 1 once reimbursed
    qint64 baoxiaotime = 0; // old reimbursement form, carried unchanged
    double baoxiaov = -1; // old reimbursement form: below 0 means the whole amount
    double transfee = 0; // fee when positive, coupon when negative
    qint64 refundid = -1; // old refund form
    qint64 refundsid = -1; // on a refund: the bill it refunds
    qint64 flag = 0; // bit 1 out of income and expense, bit 2 out of budgets
    qint64 bxsid = -1; // on a reimbursement record: the reimbursed bill

    enum Flag { FlagNotCount = 1, FlagNotBudget = 2 };

    // Throws JsonFormatError for amounts that are not numbers and a wrong
    // "curr"; a link key that is not an integer literal reads as 0.
    static BillExtra fromJson(const Json &map);
    Json toJson() const;
    Json toDbJson() const { return toJson(); }
    QString toString() const { return dumpJsonText(toJson()); }

    bool isHasFlag(qint64 mask) const { return (flag & mask) == mask; }
    // The old single-refund form counts only with a positive id and amount.
    bool oldRefundCounts() const;
    bool hasRefunded() const;
    QList<qint64> getRefundBillIds() const;
    int getRefundCount() const;
    double getTotalRefundMoney() const;
    bool hasBaoXiaoEdV2() const { return bxs && !bxs->isEmpty(); }
    QList<qint64> getBaoxiaoEDBillIds() const;
    int getBaoxiaoEDCount() const { return bxs ? int(bxs->size()) : 0; }

    // The tolerant readers, shared by most records.
    static qint64 parseAsInt(const Json &value, qint64 defaultValue = 0)
    {
        return ::parseAsInt(value, defaultValue);
    }
    static double parseAsDouble(const Json &value, double defValue = 0)
    {
        return ::parseAsDouble(value, defValue);
    }
    static std::optional<QStringList> parseJsonImages(const Json &map) { return ::parseJsonImages(map); }
    static std::optional<QStringList> parseJsonTags(const Json &map) { return ::parseJsonTags(map); }

    bool operator==(const BillExtra &o) const;
};

Q_DECLARE_TYPEINFO(BillExtra, Q_RELOCATABLE_TYPE);
