/*
 * Computes the colour, target, progress and dates a plan is shown with from its mode and rule
 * JSON, keeping no state between calls. The private helpers read the rule leniently: a missing or
 * unreadable number becomes 0 and flows on as no target or no date. A schedule's end is derived
 * from its start, its number of periods and its frequency. Progress, percentage and remainder all
 * rest on totalAmount.
 */
#include "core/savingplan/saving_plan_figures.h"

#include "common/json/json_field.h"
#include "common/money/decimal.h"
#include "utils/date_utils.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace {
constexpr const char *kRule = "SavingPlan.rule";

// The rule's numbers arrive as numbers or their text; what cannot be read is 0.
double number(const Json &rule, const char *key)
{
    return JsonField::number(fieldOf(rule, key), Leniency::Tolerant, key, kRule).value_or(0);
}

qint64 integer(const Json &rule, const char *key)
{
    return JsonField::integer(fieldOf(rule, key), std::numeric_limits<qint64>::min(),
        std::numeric_limits<qint64>::max(), Leniency::Tolerant, key, kRule)
        .value_or(0);
}

QString text(const Json &rule, const char *key)
{
    // A missing key or a value that is not a string gives an empty text, which matches none of the
    // frequency tests below.
    const auto it = rule.find(key);
    return it != rule.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

bool isFixed(SavingsMode m)
{
    return m == SavingsMode::fixedAmount || m == SavingsMode::fixedAmount12
        || m == SavingsMode::fixedAmount36;
}

// The number of deposits in the schedule. Modes with a fixed length ignore any stored "period"; a
// stored count outside 0 to kMaxPeriods reads as 0, which endOf takes as no schedule.
int periodOf(const SavingPlan &p)
{
    switch (p.mode) {
    case SavingsMode::fixedAmount12:
        return 12;
    case SavingsMode::fixedAmount36:
        return 36;
    case SavingsMode::daily365:
        return 365;
    case SavingsMode::weekly52:
    case SavingsMode::reverseWeekly52:
        return 52;
    default:
        // The stored count bounds the schedule's loop: one beyond the form's
        // maximum is not a plan the app made.
        return int(JsonField::integer(
            fieldOf(p.rule, "period"), 0, SavingPlanFigures::kMaxPeriods, Leniency::Tolerant, "period", kRule)
                       .value_or(0));
    }
}

QString frequencyOf(const SavingPlan &p)
{
    return p.mode == SavingsMode::fixedAmount ? text(p.rule, "frequency") : QStringLiteral("month");
}

QDateTime localMidnight(int y, int m, int d)
{
    // Month 13 and day overflow roll into the next month or year.
    QDate first(y + (m - 1) / 12, (m - 1) % 12 + 1, 1);
    return first.addDays(d - 1).startOfDay();
}

qint64 nextPeriod(qint64 at, const QString &frequency)
{
    if (frequency == QLatin1String("day"))
        return at + 86400;
    if (frequency == QLatin1String("week"))
        return at + 604800;
    const QDate d = QDateTime::fromSecsSinceEpoch(at).date();
    if (frequency == QLatin1String("month") || frequency == QLatin1String("quarter")) {
        // The day is cut to the length of the target month: 31 January 2024 gives 29 February. The
        // next step starts from that result and so gives 29 March.
        const QDate next
            = QDate(d.year(), d.month(), 1).addMonths(frequency == QLatin1String("month") ? 1 : 3);
        return QDate(next.year(), next.month(), std::min(d.day(), next.daysInMonth()))
            .startOfDay()
            .toSecsSinceEpoch();
    }
    // A missing day rolls over here instead of being cut: 29 February 2024 asks for 29 February
    // 2025, which localMidnight counts as 1 February plus 28 days, 1 March 2025.
    if (frequency == QLatin1String("year"))
        return localMidnight(d.year() + 1, d.month(), d.day()).toSecsSinceEpoch();
    // An unknown frequency does not move, so endOf then returns the start itself.
    return at;
}

// The start of the last period in Unix seconds, or 0 when there is no end to show: random plans,
// custom plans without a positive "end", and schedules lacking a start or periods.
qint64 endOf(const SavingPlan &p, qint64 start)
{
    switch (p.mode) {
    case SavingsMode::random:
        return 0;
    case SavingsMode::custom: {
        const qint64 end = integer(p.rule, "end");
        return end < 1 ? 0 : end;
    }
    default:
        break;
    }
    const int period = periodOf(p);
    if (start <= 0 || period <= 0)
        return 0;
    // The first deposit falls on the start, so only period - 1 steps follow: 364 days for
    // daily365, 51 weeks (357 days) for the weekly modes.
    if (!isFixed(p.mode))
        return start + qint64(period - 1) * (p.mode == SavingsMode::daily365 ? 1 : 7) * 86400;
    qint64 at = start;
    const QString f = frequencyOf(p);
    for (int i = 1; i < period; ++i)
        at = nextPeriod(at, f);
    return at;
}
} // namespace

std::optional<QColor> SavingPlanFigures::planColor(const SavingPlan &plan)
{
    QString c = plan.color.value_or(QString());
    if (c.isEmpty())
        return std::nullopt;
    // Six digits are RRGGBB and get an opaque alpha in front, so "FF8800" is read as FFFF8800;
    // longer values already carry their alpha first.
    if (c.size() == 6)
        c = QStringLiteral("FF") + c;
    bool ok = false;
    const quint32 argb = c.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return QColor::fromRgba(argb);
}

double SavingPlanFigures::totalAmount(const SavingPlan &plan)
{
    const Json &r = plan.rule;
    switch (plan.mode) {
    case SavingsMode::fixedAmount:
    case SavingsMode::fixedAmount12:
    case SavingsMode::fixedAmount36:
        return Decimal::multiple(number(r, "amount"), periodOf(plan));
    case SavingsMode::daily365: {
        // The amount grows after it is added, so day 1 takes the initial amount and day 365 adds
        // 364 increments to it. With 10 and 1 the sum is 3650 + 66430 = 70080.
        double sum = 0;
        double amount = number(r, "initialAmount");
        for (int i = 0; i < 365; ++i) {
            sum = Decimal::add(sum, amount);
            amount = Decimal::add(amount, number(r, "increment"));
        }
        return sum;
    }
    case SavingsMode::weekly52:
    case SavingsMode::reverseWeekly52: {
        double sum = 0;
        const bool reverse = plan.mode == SavingsMode::reverseWeekly52;
        for (int i = 0; i < 52; ++i) {
            const double step = Decimal::multiple(number(r, "increment"), i);
            double amount = reverse ? Decimal::sub(number(r, "initialAmount"), step)
                                    : Decimal::add(number(r, "initialAmount"), step);
            // A falling deposit stops at 0 instead of reducing the sum: with 100 and 10 the weeks
            // give 100, 90, down to 10, then 0, in total 550.
            sum = Decimal::add(sum, std::max(0.0, amount));
        }
        return sum;
    }
    case SavingsMode::random:
        return 0;
    case SavingsMode::custom:
        return number(r, "total");
    }
    return 0;
}

double SavingPlanFigures::progress(const SavingPlan &plan, bool to100)
{
    // Nothing to reach, or nothing that divides to a number: 0, never NaN.
    const double total = totalAmount(plan);
    const double share = total == 0 ? 0 : plan.savedAmount / total;
    if (!std::isfinite(share))
        return 0;
    return to100 ? std::clamp(100 * share, 0.0, 100.0) : std::clamp(share, 0.0, 1.0);
}

std::optional<QString> SavingPlanFigures::dateRange(const SavingPlan &plan)
{
    // Random plans skip the stored start, and endOf gives them 0, so they show no date.
    const qint64 start = plan.mode == SavingsMode::random ? 0 : integer(plan.rule, "start");
    const qint64 end = endOf(plan, start);
    if (start >= 1 && end >= 1)
        return time2Date(start) + QStringLiteral("~") + time2Date(end);
    if (start >= 1)
        return time2Date(start);
    if (end >= 1)
        return time2Date(end);
    return std::nullopt;
}

bool SavingPlanFigures::isDailyList(const SavingPlan &plan)
{
    if (!isFixed(plan.mode))
        return true;
    // The 12 and 36 month plans are monthly by their mode, so only fixedAmount has to look at its
    // stored frequency.
    if (plan.mode != SavingsMode::fixedAmount)
        return false;
    const QString f = text(plan.rule, "frequency");
    return f == QLatin1String("day") || f == QLatin1String("week");
}

QString SavingPlanFigures::percentText(const SavingPlan &plan)
{
    const double p = progress(plan);
    if (std::isnan(p) || std::isinf(p))
        return QStringLiteral("0%");
    // Whole percentages print without decimals: 50 of 200 gives "25%", while 50 of 150 gives
    // "33.33%".
    if (p == std::floor(p))
        return QString::number(qint64(p)) + QStringLiteral("%");
    return QString::number(Decimal::forceDigital(p), 'f', 2) + QStringLiteral("%");
}

double SavingPlanFigures::remaining(const SavingPlan &plan)
{
    // Not clamped, unlike progress: 120 saved of 100 gives -20.
    return Decimal::sub(totalAmount(plan), plan.savedAmount);
}
