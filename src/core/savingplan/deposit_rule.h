#pragma once

#include "bean/saving_plan.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// How much a saving plan asks to be saved when: one form per mode. A rule is
// read from the plan's "rule" map and written back in its own form; its
// schedule, target total and end are computed on each call.
class DepositRule {
public:
    virtual ~DepositRule() = default;

    // Unix seconds of the first planned deposit; 0 when there is none.
    virtual qint64 start() const = 0;
    // The planned deposits in time order (no id, no plan, no user).
    virtual QList<SavingTransaction> calculateAllTransactions() const = 0;
    // The target total, or none when the rule has no target.
    virtual std::optional<double> calculateTotalAmount() const = 0;
    // The last planned deposit or the end, or none.
    virtual std::optional<qint64> getEndInSec() const = 0;
    virtual Json toJson() const = 0;
    virtual std::unique_ptr<DepositRule> clone() const = 0;

protected:
    static SavingTransaction planned(double amount, qint64 time);
};

// A fixed amount every period: "day", "week", "month", "quarter" or "year".
class FixedAmountDepositRule : public DepositRule {
public:
    double amount = 0;
    qint64 startSec = 0;
    int period = 0; // number of deposits
    QString frequency;

    // Throws JsonFormatError for a missing or unreadable key.
    static FixedAmountDepositRule fromJson(const Json &map);

    qint64 start() const override { return startSec; }
    QList<SavingTransaction> calculateAllTransactions() const override;
    std::optional<double> calculateTotalAmount() const override;
    std::optional<qint64> getEndInSec() const override;
    Json toJson() const override;
    std::unique_ptr<DepositRule> clone() const override;

    // The deposit date after `at` (local calendar steps for month and longer).
    qint64 nextPeriodDate(qint64 at) const;

protected:
    // Deposits a schedule may hold; a stored count beyond the editor's
    // maximum is no plan the app made and gives no schedule.
    int scheduledPeriods() const;
};

// Monthly for 12 months, whatever the map says of period and frequency.
class Month12DepositRule : public FixedAmountDepositRule {
public:
    static Month12DepositRule fromJson(const Json &map);
    std::unique_ptr<DepositRule> clone() const override;
};

// Monthly for 36 months.
class Month36DepositRule : public FixedAmountDepositRule {
public:
    static Month36DepositRule fromJson(const Json &map);
    std::unique_ptr<DepositRule> clone() const override;
};

// `period` deposits `stepDays` apart whose amounts change by `increment`.
class IncreasingAmountAbsDepositRule : public DepositRule {
public:
    double initialAmount = 0;
    double increment = 0;
    int period = 0;
    int stepDays = 1;
    qint64 startSec = 0;

    qint64 start() const override { return startSec; }
    QList<SavingTransaction> calculateAllTransactions() const override;
    std::optional<double> calculateTotalAmount() const override;
    std::optional<qint64> getEndInSec() const override;
    Json toJson() const override;

protected:
    // The amount of deposit i.
    virtual double amountAt(int i, double previous) const = 0;
};

// 365 daily deposits, each the previous one plus the increment.
class DepositRule365Daily : public IncreasingAmountAbsDepositRule {
public:
    DepositRule365Daily();
    // Absent and unreadable keys are 0.
    static DepositRule365Daily fromJson(const Json &map);
    std::unique_ptr<DepositRule> clone() const override;

protected:
    double amountAt(int i, double previous) const override;
};

// 52 weekly deposits of initial + increment × i.
class DepositRule52Week : public IncreasingAmountAbsDepositRule {
public:
    DepositRule52Week();
    static DepositRule52Week fromJson(const Json &map);
    std::unique_ptr<DepositRule> clone() const override;

protected:
    double amountAt(int i, double previous) const override;
};

// 52 weekly deposits of initial − increment × i, never below 0.
class DepositRule52WeekReverse : public DepositRule52Week {
public:
    static DepositRule52WeekReverse fromJson(const Json &map);
    std::unique_ptr<DepositRule> clone() const override;

protected:
    double amountAt(int i, double previous) const override;
};

// Amounts between a minimum and a maximum; no schedule and no target.
class RandomDepositRule : public DepositRule {
public:
    double min = 0;
    double max = 0;

    static RandomDepositRule fromJson(const Json &map);
    qint64 start() const override { return 0; }
    QList<SavingTransaction> calculateAllTransactions() const override { return {}; }
    std::optional<double> calculateTotalAmount() const override { return std::nullopt; }
    std::optional<qint64> getEndInSec() const override { return 0; }
    Json toJson() const override;
    std::unique_ptr<DepositRule> clone() const override;
};

// A target total between a start and an optional end; no schedule.
class CustomDepositRule : public DepositRule {
public:
    double total = 0;
    qint64 startSec = 0;
    std::optional<qint64> end;

    // Every key lenient: numbers, their text, or nothing (0); an end below 1 is none.
    static CustomDepositRule fromJson(const Json &map);
    qint64 start() const override { return startSec; }
    QList<SavingTransaction> calculateAllTransactions() const override { return {}; }
    std::optional<double> calculateTotalAmount() const override { return total; }
    std::optional<qint64> getEndInSec() const override { return end; }
    Json toJson() const override;
    std::unique_ptr<DepositRule> clone() const override;
};

namespace SavingPlanRules {
// The rule form of the mode read from `map`; none for a map that is no
// object. Throws JsonFormatError for a required key that is missing or of
// the wrong kind.
std::unique_ptr<DepositRule> parseDepositRule(SavingsMode mode, const Json &map);
// The plan's rule, or none when its map cannot be read.
std::unique_ptr<DepositRule> ruleOf(const SavingPlan &plan);
} // namespace SavingPlanRules
