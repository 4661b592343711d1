#pragma once

#include "common/records/i_bean.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

class Asset;

// A credit card's statement day, repayment rule, limit and shared limit.
// The repayment rule is "N" (day N of every month) or "Nd" (N days after
// each statement day), N at least 1 without leading zeros.
class CreditInfo : public IBean {
public:
    int statedate = -1; // statement day 1..31, -1 when not set
    std::optional<QString> paydate; // key "paydate2"
    std::optional<double> limit;
    int statein = 0; // 1: bills of the statement day close that statement
    std::optional<qint64> shareid;

    // Filled by the account list for cards that share a limit; never stored.
    std::shared_ptr<Asset> shareAsset;
    std::optional<double> shareMoney;

    static CreditInfo fromJson(const Json &map);
    Json toJson() const override;

    static int getPayDateInt(const QString &rule);
    static bool isLaterPayDate(const std::optional<QString> &rule);
    static QString buildPayDate(int n, bool fixed);
    static QString getPayDateDisplay(const QString &rule);
    // The next repayment date at local midnight, from today's local date.
    static std::optional<QDateTime> getNextPayDate(const CreditInfo *info);
    static std::optional<QDateTime> getNextPayDate(const std::optional<CreditInfo> &info)
    {
        return getNextPayDate(info ? &*info : nullptr);
    }
    // Days from today to that date's day of the month.
    static int getNextPayDayCount(const QDateTime &date);
};
