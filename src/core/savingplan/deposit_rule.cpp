/*
 * Turns a saving plan's rule map into an object that can list the planned deposits, add them up
 * and give their end. ruleOf hands the plan's mode and map to parseDepositRule, which picks the
 * form, and that form's fromJson copies the fields SavingRule has read. Fixed amounts walk from
 * date to date with nextPeriodDate, while increasing amounts use even steps and take each sum from
 * amountAt. In both, the list, the total and the end start from the same deposit count, so a
 * change to one must be made in the others.
 */
#include "core/savingplan/deposit_rule.h"

#include "common/json/json_field.h"
#include "common/money/decimal.h"
#include "common/rules/saving_rule.h"
#include "common/time/local_date.h"
#include "core/savingplan/saving_plan_figures.h"
#include "core/savingplan/schedule_calendar.h"

#include <algorithm>
#include <limits>

namespace {
// Seconds in a day of 24 hours. Steps built on it keep the distance in seconds, so the local time
// of day moves when the clocks change.
constexpr qint64 kDay = 86400;

// The rule as the shared reader gives it; a mode it does not know is an
// unreadable rule.
SavingRule::DepositFields fieldsOf(const char *mode, const Json &map)
{
    // An empty result becomes an exception here, so the fromJson methods need no check of their
    // own and ruleOf has one failure to catch.
    const std::optional<SavingRule::DepositFields> f = SavingRule::read(QString::fromLatin1(mode), map);
    if (!f)
        throw JsonFormatError(QStringLiteral("DepositRule: no %1 rule").arg(QString::fromLatin1(mode)));
    return *f;
}

// Shared by the three fixed forms, which differ only in the mode name they pass to the reader.
FixedAmountDepositRule readFixed(const char *mode, const Json &map)
{
    const SavingRule::DepositFields f = fieldsOf(mode, map);
    FixedAmountDepositRule r;
    r.amount = f.amount;
    r.startSec = f.start;
    r.period = f.period;
    r.frequency = f.frequency;
    return r;
}

// Leaves period and stepDays alone: they come from the constructor of R, so the map cannot change
// the length or the step of these plans.
template<typename R> void readIncreasing(R &r, const char *mode, const Json &map)
{
    const SavingRule::DepositFields f = fieldsOf(mode, map);
    r.initialAmount = f.initialAmount;
    r.increment = f.increment;
    r.startSec = f.start;
}
} // namespace

SavingTransaction DepositRule::planned(double amount, qint64 time)
{
    SavingTransaction t;
    t.amount = amount;
    t.time = time;
    return t;
}

// ---- Fixed amount --------------------------------------------------------------

FixedAmountDepositRule FixedAmountDepositRule::fromJson(const Json &map)
{
    return readFixed("fixedAmount", map);
}

// The list, the total and the end take their count from here and not from period, so a count that
// is refused gives none of them a deposit.
int FixedAmountDepositRule::scheduledPeriods() const
{
    return SavingRule::scheduledPeriods(period);
}

// Day and week steps add seconds and keep the time of day. The longer steps go through the local
// calendar and land on local midnight, so only the first deposit keeps the time held in startSec.
// An unknown frequency returns the date unchanged; the callers loop by count, so they still end.
qint64 FixedAmountDepositRule::nextPeriodDate(qint64 at) const
{
    if (frequency == QLatin1String("day"))
        return at + kDay;
    if (frequency == QLatin1String("week"))
        return at + 7 * kDay;
    // Each step starts from the previous date, not from the first one, so a day once cut stays
    // cut: 31 January 2023 gives 28 February, then 28 March.
    const QDate d = ScheduleCalendar::localDate(at);
    if (frequency == QLatin1String("month") || frequency == QLatin1String("quarter")) {
        // addOneMonth and addOneQuarter: the day cut to the target month's end.
        const QDate first
            = QDate(d.year(), d.month(), 1).addMonths(frequency == QLatin1String("month") ? 1 : 3);
        return ScheduleCalendar::localMidnight(
            QDate(first.year(), first.month(), std::min(d.day(), first.daysInMonth())));
    }
    // From 29 February 2024 the next date is 1 March 2025, and later years stay on 1 March.
    if (frequency == QLatin1String("year")) // 29 February rolls over to 1 March
        return ScheduleCalendar::localMidnight(normalizedDate(d.year() + 1, d.month(), d.day()));
    return at;
}

QList<SavingTransaction> FixedAmountDepositRule::calculateAllTransactions() const
{
    QList<SavingTransaction> out;
    const int n = scheduledPeriods();
    out.reserve(n);
    // The first deposit falls on startSec itself; a step is taken only after an entry is added.
    qint64 at = startSec;
    for (int i = 0; i < n; ++i) {
        out << planned(amount, at);
        at = nextPeriodDate(at);
    }
    return out;
}

std::optional<double> FixedAmountDepositRule::calculateTotalAmount() const
{
    return Decimal::multiple(amount, scheduledPeriods());
}

// Walks the same dates as the list but takes one step fewer than there are deposits: three monthly
// deposits from 1 January end on 1 March. Without a start or a deposit the result is 0, not an
// empty optional.
std::optional<qint64> FixedAmountDepositRule::getEndInSec() const
{
    const int n = scheduledPeriods();
    if (startSec <= 0 || n <= 0)
        return 0;
    qint64 at = startSec;
    for (int i = 1; i < n; ++i)
        at = nextPeriodDate(at);
    return at;
}

// Writes period as it was read, not the count from scheduledPeriods, so writing a rule back does
// not alter a count that gives no schedule.
Json FixedAmountDepositRule::toJson() const
{
    Json j = Json::object();
    j["amount"] = amount;
    j["start"] = startSec;
    j["period"] = period;
    j["frequency"] = toStd(frequency);
    return j;
}

// Each concrete form needs its own clone. An inherited one would copy only the base part and lose
// the derived type.
std::unique_ptr<DepositRule> FixedAmountDepositRule::clone() const
{
    return std::make_unique<FixedAmountDepositRule>(*this);
}

Month12DepositRule Month12DepositRule::fromJson(const Json &map)
{
    Month12DepositRule r;
    // readFixed returns the base type, so the cast assigns just the base part of r. It holds all
    // the data, as this form adds no fields.
    static_cast<FixedAmountDepositRule &>(r) = readFixed("fixedAmount12", map);
    return r;
}

std::unique_ptr<DepositRule> Month12DepositRule::clone() const
{
    return std::make_unique<Month12DepositRule>(*this);
}

Month36DepositRule Month36DepositRule::fromJson(const Json &map)
{
    Month36DepositRule r;
    static_cast<FixedAmountDepositRule &>(r) = readFixed("fixedAmount36", map);
    return r;
}

std::unique_ptr<DepositRule> Month36DepositRule::clone() const
{
    return std::make_unique<Month36DepositRule>(*this);
}

// ---- Increasing amounts --------------------------------------------------------

QList<SavingTransaction> IncreasingAmountAbsDepositRule::calculateAllTransactions() const
{
    QList<SavingTransaction> out;
    // A negative period would be an invalid size to reserve; the loop below then adds nothing.
    out.reserve(std::max(0, period));
    // Carries the last amount into the next call, as the daily form builds on it. The calls must
    // therefore run from 0 upwards without gaps.
    double amount = 0;
    for (int i = 0; i < period; ++i) {
        amount = amountAt(i, amount);
        // The cast comes first so that the product is worked out in 64 bits. The last weekly
        // deposit lies 51 × 7 × 86400 = 30844800 seconds after the start.
        out << planned(amount, startSec + qint64(i) * stepDays * kDay);
    }
    return out;
}

// Repeats the amounts of the schedule instead of using a closed formula, so the floor at 0 in the
// reverse form is counted too.
std::optional<double> IncreasingAmountAbsDepositRule::calculateTotalAmount() const
{
    double sum = 0;
    double amount = 0;
    for (int i = 0; i < period; ++i) {
        amount = amountAt(i, amount);
        sum = Decimal::add(sum, amount);
    }
    return sum;
}

std::optional<qint64> IncreasingAmountAbsDepositRule::getEndInSec() const
{
    if (startSec <= 0 || period <= 0)
        return 0;
    // There is one gap fewer than there are deposits: 365 daily ones end 364 days after the start.
    return startSec + qint64(period - 1) * stepDays * kDay;
}

// stepDays is not written, since the constructor of the form sets it again on reading.
Json IncreasingAmountAbsDepositRule::toJson() const
{
    Json j = Json::object();
    j["initialAmount"] = initialAmount;
    j["increment"] = increment;
    j["period"] = period;
    j["start"] = startSec;
    return j;
}

DepositRule365Daily::DepositRule365Daily()
{
    period = 365;
    stepDays = 1;
}

DepositRule365Daily DepositRule365Daily::fromJson(const Json &map)
{
    DepositRule365Daily r;
    readIncreasing(r, "daily365", map);
    return r;
}

// With 1 and an increment of 1 the amounts are 1, 2, 3 up to 365, in total 66795.
double DepositRule365Daily::amountAt(int i, double previous) const
{
    return i == 0 ? initialAmount : Decimal::add(previous, increment);
}

std::unique_ptr<DepositRule> DepositRule365Daily::clone() const
{
    return std::make_unique<DepositRule365Daily>(*this);
}

DepositRule52Week::DepositRule52Week()
{
    period = 52;
    stepDays = 7;
}

DepositRule52Week DepositRule52Week::fromJson(const Json &map)
{
    DepositRule52Week r;
    readIncreasing(r, "weekly52", map);
    return r;
}

// Works from the index alone and ignores the previous amount. With 10 and an increment of 10 the
// last deposit, i = 51, is 520 and the total is 13780.
double DepositRule52Week::amountAt(int i, double) const
{
    return Decimal::add(initialAmount, Decimal::multiple(increment, i));
}

std::unique_ptr<DepositRule> DepositRule52Week::clone() const
{
    return std::make_unique<DepositRule52Week>(*this);
}

DepositRule52WeekReverse DepositRule52WeekReverse::fromJson(const Json &map)
{
    // The inherited constructor has already set 52 deposits, 7 days apart.
    DepositRule52WeekReverse r;
    readIncreasing(r, "reverseWeekly52", map);
    return r;
}

// From 520 with an increment of 10 the last deposit is 10. From 100 the amount reaches 0 at i = 10
// and stays there, but the schedule still has 52 entries.
double DepositRule52WeekReverse::amountAt(int i, double) const
{
    return std::max(0.0, Decimal::sub(initialAmount, Decimal::multiple(increment, i)));
}

std::unique_ptr<DepositRule> DepositRule52WeekReverse::clone() const
{
    return std::make_unique<DepositRule52WeekReverse>(*this);
}

// ---- Without a schedule --------------------------------------------------------

RandomDepositRule RandomDepositRule::fromJson(const Json &map)
{
    const SavingRule::DepositFields f = fieldsOf("random", map);
    RandomDepositRule r;
    r.min = f.min;
    r.max = f.max;
    return r;
}

Json RandomDepositRule::toJson() const
{
    Json j = Json::object();
    j["min"] = min;
    j["max"] = max;
    return j;
}

std::unique_ptr<DepositRule> RandomDepositRule::clone() const
{
    return std::make_unique<RandomDepositRule>(*this);
}

CustomDepositRule CustomDepositRule::fromJson(const Json &map)
{
    const SavingRule::DepositFields f = fieldsOf("custom", map);
    CustomDepositRule r;
    r.total = f.total;
    r.startSec = f.start;
    r.end = f.end;
    return r;
}

Json CustomDepositRule::toJson() const
{
    Json j = Json::object();
    j["total"] = total;
    j["start"] = startSec;
    // A missing end is written as an explicit null, so the key is present in either case.
    j["end"] = end ? Json(*end) : Json(nullptr);
    return j;
}

std::unique_ptr<DepositRule> CustomDepositRule::clone() const
{
    return std::make_unique<CustomDepositRule>(*this);
}

// ---- Reading by mode -----------------------------------------------------------

std::unique_ptr<DepositRule> SavingPlanRules::parseDepositRule(SavingsMode mode, const Json &map)
{
    // A map that is no object gives null before any reader runs; an object that cannot be read
    // throws from fieldsOf instead.
    if (!map.is_object())
        return nullptr;
    // There is no default case, so a compiler can warn when a new mode is not handled. A value
    // outside the enum falls through to null.
    switch (mode) {
    case SavingsMode::fixedAmount:
        return std::make_unique<FixedAmountDepositRule>(FixedAmountDepositRule::fromJson(map));
    case SavingsMode::fixedAmount36:
        return std::make_unique<Month36DepositRule>(Month36DepositRule::fromJson(map));
    case SavingsMode::fixedAmount12:
        return std::make_unique<Month12DepositRule>(Month12DepositRule::fromJson(map));
    case SavingsMode::daily365:
        return std::make_unique<DepositRule365Daily>(DepositRule365Daily::fromJson(map));
    case SavingsMode::weekly52:
        return std::make_unique<DepositRule52Week>(DepositRule52Week::fromJson(map));
    case SavingsMode::reverseWeekly52:
        return std::make_unique<DepositRule52WeekReverse>(DepositRule52WeekReverse::fromJson(map));
    case SavingsMode::random:
        return std::make_unique<RandomDepositRule>(RandomDepositRule::fromJson(map));
    case SavingsMode::custom:
        return std::make_unique<CustomDepositRule>(CustomDepositRule::fromJson(map));
    }
    return nullptr;
}

// Callers get null both for a map that is no object and for one that cannot be read. Other
// exceptions pass through.
std::unique_ptr<DepositRule> SavingPlanRules::ruleOf(const SavingPlan &plan)
{
    try {
        return parseDepositRule(plan.mode, plan.rule);
    } catch (const JsonFormatError &) {
        return nullptr;
    }
}
