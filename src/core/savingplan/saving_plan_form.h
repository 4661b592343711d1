#pragma once

#include "common/rules/saving_rule.h"

#include "bean/saving_plan.h"
#include "core/routes/route_names.h"
#include "core/savingplan/deposit_rule.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

// What the three plan editors compute from their inputs: titles, the line
// under the amounts, the checks on save and the plan they send. Texts are
// read as typed; amounts by the money formatter's rule (2 decimals, an
// empty or unreadable text is 0).
namespace SavingPlanForm {
// The most periods a fixed plan may have.
constexpr int kMaxPeriods = SavingRule::kMaxPeriods;

// The rule a check built, or the message it refused with.
struct RuleCheck {
    std::unique_ptr<DepositRule> rule;
    QString refusal;
    bool ok() const { return rule != nullptr; }
};

double readAmount(const QString &text);
// Whole amounts without decimals, others at two; never grouped.
QString amountText(double amount);
// Start of the local day, Unix seconds.
qint64 dayStart(const QDate &date);

// The route of the editor for plans of that mode (none for random plans).
RouteName editorRoute(SavingsMode mode);

// Fixed amounts: fixedAmount, fixedAmount12, fixedAmount36.
QString fixedTitle(SavingsMode mode);
bool canSetFrequency(SavingsMode mode);
std::optional<int> fixedPeriods(SavingsMode mode, std::optional<int> period);
// "Daily" ... "Yearly"; "Wrong" for anything else.
QString frequencyName(const QString &frequency);
QString fixedHint(SavingsMode mode, const QString &amount, const QString &frequency,
    std::optional<int> period, qint64 start);
RuleCheck checkFixed(SavingsMode mode, const QString &amount, const QString &frequency,
    std::optional<int> period, qint64 start);
// The period dialog's entry: the new number of periods, or none with the
// message to show (empty for an entry that is silently ignored).
struct PeriodEntry {
    std::optional<int> period;
    QString refusal;
};
PeriodEntry readPeriod(const QString &text);

// Increasing amounts: daily365, weekly52, reverseWeekly52.
QString increasingTitle(SavingsMode mode);
QString defaultInitialAmount(SavingsMode mode);
QString increasingHint(SavingsMode mode, const QString &initial, const QString &increment, qint64 start);
RuleCheck checkIncreasing(SavingsMode mode, const QString &initial, const QString &increment, qint64 start);

// Flexible: a target, the start and an optional later end.
RuleCheck checkCustom(const QString &target, qint64 start, std::optional<QDate> end);

// The plan an editor sends.
struct PlanInput {
    QString planId; // empty for a new plan
    QString userId;
    QString name; // trimmed
    std::optional<QString> remark;
    std::optional<QString> icon;
    QString colorHex; // as colorToHex gives it

    QString currency;
    SavingsMode mode = SavingsMode::fixedAmount;
};
SavingPlan buildPlan(const PlanInput &in, const DepositRule &rule);
} // namespace SavingPlanForm
