/*
 * Turns what is typed in the plan editors into deposit rules, hint lines and the plan to send,
 * without keeping state. Each check reads the texts, refuses with a message or returns a rule made
 * by one of the private builders. The fixed and increasing hints use the same builders, so the
 * total under the amounts comes from the same kind of rule that a save would send. An accepted
 * rule then goes to buildPlan with the other inputs.
 */
#include "core/savingplan/saving_plan_form.h"
#include "core/routes/route_names.h"

#include "generated/l10n/s.h"
#include "utils/date_utils.h"
#include "utils/money/dv_money_formatter.h"

#include <cmath>

namespace SavingPlanForm {

double readAmount(const QString &text)
{
    return DVMoneyFormatter::string2Double(text);
}

QString amountText(double amount)
{
    return DVMoneyFormatter::format(amount, true, false);
}

qint64 dayStart(const QDate &date)
{
    // startOfDay gives the first moment that exists on that date, so a day whose clock change
    // skips midnight still has a valid start.
    return date.startOfDay().toSecsSinceEpoch();
}

RouteName editorRoute(SavingsMode mode)
{
    switch (mode) {
    case SavingsMode::fixedAmount:
    case SavingsMode::fixedAmount12:
    case SavingsMode::fixedAmount36:
        return Routes::kSubmitSavingPlanFixedAmount;
    case SavingsMode::daily365:
    case SavingsMode::weekly52:
    case SavingsMode::reverseWeekly52:
        return Routes::kSubmitSavingPlanIncreasing;
    case SavingsMode::custom:
        return Routes::kSubmitSavingPlanCustom;
    case SavingsMode::random:
        // Random plans fall out to an empty route name, so a caller has to test for it before
        // navigating.
        break;
    }
    return {};
}

QString fixedTitle(SavingsMode mode)
{
    switch (mode) {
    case SavingsMode::fixedAmount36:
        return S::saving_plan_36m();
    case SavingsMode::fixedAmount12:
        return S::saving_plan_12m();
    default:
        return S::saving_plan_fixed_amount();
    }
}

bool canSetFrequency(SavingsMode mode)
{
    // fixedRule relies on this as well: a mode that answers false is stored as monthly, whatever
    // frequency was passed.
    return mode == SavingsMode::fixedAmount;
}

// The 12 and 36 month modes ignore the entered period; only the other modes can come back without
// one, so callers test the result before using it.
std::optional<int> fixedPeriods(SavingsMode mode, std::optional<int> period)
{
    if (mode == SavingsMode::fixedAmount36)
        return 36;
    if (mode == SavingsMode::fixedAmount12)
        return 12;
    return period;
}

QString frequencyName(const QString &frequency)
{
    if (frequency == QLatin1String("day"))
        return S::saving_plan_fixed_amount_daily();
    if (frequency == QLatin1String("week"))
        return S::saving_plan_fixed_amount_weekly();
    if (frequency == QLatin1String("month"))
        return S::saving_plan_fixed_amount_monthly();
    if (frequency == QLatin1String("quarter"))
        return S::saving_plan_fixed_amount_quarter();
    if (frequency == QLatin1String("year"))
        return S::saving_plan_fixed_amount_yearly();
    return QStringLiteral("Wrong");
}

namespace {
// Picks the rule class for the mode and fills it without checking anything. Amount and periods
// must already be positive, and periods must come from fixedPeriods so that a 12 or 36 month rule
// carries its own count.
std::unique_ptr<DepositRule> fixedRule(
    SavingsMode mode, double amount, const QString &frequency, int periods, qint64 start)
{
    // Held as the fixed-amount base so that the fields below can be set on whichever class was
    // made.
    std::unique_ptr<FixedAmountDepositRule> rule;
    if (mode == SavingsMode::fixedAmount12)
        rule = std::make_unique<Month12DepositRule>();
    else if (mode == SavingsMode::fixedAmount36)
        rule = std::make_unique<Month36DepositRule>();
    else
        rule = std::make_unique<FixedAmountDepositRule>();
    rule->amount = amount;
    rule->startSec = start;
    rule->period = periods;
    rule->frequency = canSetFrequency(mode) ? frequency : QStringLiteral("month");
    return rule;
}

// Any mode other than daily365 and reverseWeekly52 gets the rising 52 week rule, so callers must
// pass increasing modes only. They also make sure beforehand that the initial amount is above 0
// and the increment is not negative.
std::unique_ptr<IncreasingAmountAbsDepositRule> increasingRule(
    SavingsMode mode, double initial, double increment, qint64 start)
{
    std::unique_ptr<IncreasingAmountAbsDepositRule> rule;
    if (mode == SavingsMode::daily365)
        rule = std::make_unique<DepositRule365Daily>();
    else if (mode == SavingsMode::reverseWeekly52)
        rule = std::make_unique<DepositRule52WeekReverse>();
    else
        rule = std::make_unique<DepositRule52Week>();
    rule->initialAmount = initial;
    rule->increment = increment;
    rule->startSec = start;
    return rule;
}

QString money(double amount)
{
    return formatMoney(amount);
}
} // namespace

// Stays empty until both the amount and the periods are usable. For fixedAmount12 with "500" the
// text receives the money form of 500, the count "12" and the total the rule works out.
QString fixedHint(SavingsMode mode, const QString &amountText, const QString &frequency,
    std::optional<int> period, qint64 start)
{
    const double amount = readAmount(amountText.trimmed());
    const std::optional<int> periods = fixedPeriods(mode, period);
    // The negated comparison also catches NaN, besides negative amounts and the 0 that an empty or
    // unreadable text gives.
    if (!(amount > 0) || !periods || *periods <= 0)
        return QString();
    const auto rule = fixedRule(mode, amount, frequency, *periods, start);
    return S::saving_plan_fixed_amount_hint(
        money(amount), QString::number(*periods), money(rule->calculateTotalAmount().value_or(0)));
}

// The amount is tested before the period, so when both are missing the message is about the
// amount. A refusal carries a null rule, which is what RuleCheck::ok tests. The upper limit on
// periods belongs to readPeriod, at the time of entry.
RuleCheck checkFixed(SavingsMode mode, const QString &amountText, const QString &frequency,
    std::optional<int> period, qint64 start)
{
    const double amount = readAmount(amountText.trimmed());
    if (!(amount > 0))
        return { nullptr, S::saving_plan_submit_no_fixed_amount() };
    const std::optional<int> periods = fixedPeriods(mode, period);
    if (!periods || *periods <= 0)
        return { nullptr, S::saving_plan_submit_no_fixed_period() };
    return { fixedRule(mode, amount, frequency, *periods, start), QString() };
}

PeriodEntry readPeriod(const QString &text)
{
    bool ok = false;
    // Spaces around the number are accepted, so " 12 " gives 12. Entries such as "abc", "1.5", "0"
    // or "-3" return neither a period nor a message; only a readable number above kMaxPeriods gets
    // the message.
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n <= 0)
        return {};
    if (n > kMaxPeriods)
        return { std::nullopt, S::saving_plan_submit_too_large_period() };
    return { n, QString() };
}

QString increasingTitle(SavingsMode mode)
{
    switch (mode) {
    case SavingsMode::daily365:
        return S::saving_plan_365();
    case SavingsMode::reverseWeekly52:
        return S::saving_plan_52_reverse();
    default:
        return S::saving_plan_52();
    }
}

QString defaultInitialAmount(SavingsMode mode)
{
    // Goes through amountText so that the field starts with the plain text "10" for daily plans or
    // "100" for weekly ones.
    return amountText(mode == SavingsMode::daily365 ? 10 : 100);
}

QString increasingHint(
    SavingsMode mode, const QString &initialText, const QString &incrementText, qint64 start)
{
    const double initial = readAmount(initialText);
    if (!(initial > 0))
        return QString();
    const double increment = readAmount(incrementText);
    // A negative increment puts the message of checkIncreasing in the hint's place; 0 is let
    // through.
    if (increment < 0)
        return S::saving_plan_increment_amount_empty();
    const auto rule = increasingRule(mode, initial, increment, start);
    const QList<SavingTransaction> planned = rule->calculateAllTransactions();
    // The text names the first three deposits; if fewer are planned, the missing ones show as 0
    // instead of reading past the list.
    auto at = [&](int i) { return i < planned.size() ? planned[i].amount : 0.0; };
    const QString direction
        = mode == SavingsMode::reverseWeekly52 ? S::common_decrease() : S::common_increase();
    return S::saving_plan_increment_amount_hint(direction, money(increment), money(at(0)), money(at(1)),
        money(at(2)), money(rule->calculateTotalAmount().value_or(0)));
}

RuleCheck checkIncreasing(
    SavingsMode mode, const QString &initialText, const QString &incrementText, qint64 start)
{
    const double initial = readAmount(initialText.trimmed());
    if (!(initial > 0))
        return { nullptr, S::saving_plan_init_amount_empty() };
    const double increment = readAmount(incrementText.trimmed());
    if (increment < 0)
        return { nullptr, S::saving_plan_increment_amount_empty() };
    return { increasingRule(mode, initial, increment, start), QString() };
}

RuleCheck checkCustom(const QString &targetText, qint64 start, std::optional<QDate> endDate)
{
    const double target = readAmount(targetText.trimmed());
    if (!(target > 0))
        return { nullptr, S::saving_plan_custom_amount_error() };
    // Stays unset when no end date was picked, and the rule is then built without an end.
    std::optional<qint64> end;
    if (endDate) {
        end = dayStart(*endDate);
        // The end must fall on a later day: with a start at midnight on 1 May, an end date of 1
        // May gives the same second and is refused, while 2 May passes.
        if (start >= *end)
            return { nullptr, S::saving_plan_custom_end_date_error() };
    }
    auto rule = std::make_unique<CustomDepositRule>();
    rule->total = target;
    rule->startSec = start;
    rule->end = end;
    return { std::move(rule), QString() };
}

SavingPlan buildPlan(const PlanInput &in, const DepositRule &rule)
{
    SavingPlan plan;
    plan.planid = in.planId;
    plan.userid = in.userId;
    plan.name = in.name;
    plan.remark = in.remark;
    plan.icon = in.icon;
    plan.color = in.colorHex;
    plan.currency = in.currency;
    plan.mode = in.mode;
    // in.mode must be the mode the rule was built for, since nothing here compares them and the
    // stored JSON is later read according to the mode.
    plan.rule = rule.toJson();
    plan.createtime = 0;
    return plan;
}
} // namespace SavingPlanForm
