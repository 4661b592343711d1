/*
 * Works out instalment plans in whole cents: how a sum divides over the periods, when each period
 * falls, and what is still owed after some are billed. splitCents gives two shares, one for the
 * odd period and one for all the others; planPeriods lays them over the dates, once for the
 * principal and once for an averaged fee; owedAfter subtracts the planned periods from the totals.
 * The card balance functions at the end work on amounts as doubles instead, and the text helpers
 * turn cents into display strings.
 */
#include "common/rules/instalment_rule.h"

#include "common/money/decimal.h"
#include "common/time/local_date.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace InstalmentRule {

namespace {

// In this group the first period takes the odd share; in the group below it is the last one.
// planPeriods relies on this to tell which member of Shares belongs to which period.
bool firstGroup(const QString &t)
{
    return t == QLatin1String("first") || t == QLatin1String("rndf") || t == QLatin1String("intf");
}

bool lastGroup(const QString &t)
{
    return t == QLatin1String("last") || t == QLatin1String("rnd") || t == QLatin1String("intl");
}

QDate dayInMonth(int year, int month, int day)
{
    const QDate first = normalizedDate(year, month, 1);
    // A day the month does not have falls back to its last day, so 31 in April gives the 30th.
    return QDate(first.year(), first.month(), std::min(day, first.daysInMonth()));
}

} // namespace

bool knownLeftType(const QString &t)
{
    return firstGroup(t) || lastGroup(t);
}

bool knownFeeType(const QString &t)
{
    return t == QLatin1String("ave") || t == QLatin1String("first") || t == QLatin1String("last");
}

// The pair follows the order of the periods: for the first group it is the first period, then each
// later one; for the last group it is each earlier period, then the last one.
Shares splitCents(int count, const QString &leftType, qint64 cents)
{
    if (count < 1)
        return {};
    const qint64 n = count;
    // An even split ignores the left type, known or not. With a count of 1 both shares are the
    // full sum, so it does not matter which one is picked.
    if (cents % n == 0)
        return { cents / n, cents / n };
    // The share cut to whole cents, and what is left for one period.
    const qint64 cut = cents / n;
    // The odd period takes whatever the others leave, which keeps the total exact: 1000 over 3
    // cuts to 333 and leaves 334.
    const qint64 cutRest = cents - (n - 1) * cut;
    if (leftType == QLatin1String("first"))
        return { cutRest, cut };
    if (leftType == QLatin1String("last"))
        return { cut, cutRest };
    if (leftType == QLatin1String("rndf") || leftType == QLatin1String("rnd")) {
        // Rounded to the nearest cent, halves away from zero; when that
        // leaves less than nothing for the other period, the cut share.
        const qint64 rounded = (2 * cents + n) / (2 * n);
        // 200 over 3 rounds to 67 and leaves 66. 2 over 4 rounds to 1 and would leave -1, so the
        // cut shares 0 and 2 are used.
        const qint64 rest = cents - rounded * (n - 1);
        if (leftType == QLatin1String("rndf"))
            return rest >= 0 ? Shares { rest, rounded } : Shares { cutRest, cut };
        return rest >= 0 ? Shares { rounded, rest } : Shares { cut, cutRest };
    }
    if (leftType == QLatin1String("intf") || leftType == QLatin1String("intl")) {
        // Shares are cut to full hundreds of cents: 1000 over 3 gives 300 and leaves 400. Sums
        // that divide evenly have already returned, so 1050 over 3 stays at 350 each.
        const qint64 whole = cents / (100 * n) * 100;
        const qint64 rest = cents - (n - 1) * whole;
        return leftType == QLatin1String("intf") ? Shares { rest, whole } : Shares { whole, rest };
    }
    return {};
}

std::vector<Period> planPeriods(int count, qint64 startSeconds, const QString &leftType,
    const QString &feeType, qint64 moneyCents, qint64 feeCents, int limit)
{
    std::vector<Period> out;
    if (count < 1)
        return out;
    // A negative limit means all periods. The limit only shortens the list; the shares and the
    // test for the last period still use the full count, so a shortened plan matches the start of
    // the whole one.
    const int shown = limit < 0 ? count : std::min(count, limit);
    const Shares p = splitCents(count, leftType, moneyCents);
    const Shares f = splitCents(count, leftType, feeCents);
    const bool first = firstGroup(leftType);
    const bool last = lastGroup(leftType);
    const QDate startDate = fromSeconds(startSeconds).date();
    const int day = startDate.day();
    QDate date = startDate;
    out.reserve(size_t(shown));
    for (int i = 0; i < shown; ++i) {
        Period period;
        period.time = startSeconds;
        if (i > 0) {
            // The start's day is passed each time, not the previous period's, so a plan from 31
            // January goes to the end of February and back to 31 March. The first period keeps the
            // exact start time instead.
            date = dayInMonth(date.year(), date.month() + 1, day);
            period.time = localSeconds(date.year(), date.month(), date.day());
        }
        if (first || last) {
            const bool firstValue = first ? i == 0 : i < count - 1;
            period.principal = firstValue ? p.first : p.second;
            if (feeType == QLatin1String("ave"))
                period.fee = firstValue ? f.first : f.second;
            else if (feeType == QLatin1String("first"))
                period.fee = i == 0 ? feeCents : 0;
            else if (feeType == QLatin1String("last"))
                period.fee = i == count - 1 ? feeCents : 0;
        }
        out.push_back(period);
    }
    return out;
}

Owed owedAfter(int count, qint64 startSeconds, const QString &leftType, const QString &feeType,
    qint64 moneyCents, qint64 feeCents, qint64 billed)
{
    Owed owed { moneyCents, feeCents };
    // The clamp keeps the limit from going negative, which planPeriods would take as no limit.
    // With 0 billed the list is empty and everything is still owed.
    const std::vector<Period> periods = planPeriods(
        count, startSeconds, leftType, feeType, moneyCents, feeCents, int(std::clamp<qint64>(billed, 0, count)));
    for (const Period &p : periods) {
        owed.principal -= p.principal;
        owed.fee -= p.fee;
    }
    return owed;
}

double owedOnCard(const Installment &plan)
{
    // Only plans with inCount 1 that are not completed weigh on the card, and they do so with
    // their full amount including the fee.
    if (plan.inCount != 1 || plan.status == Installment::statusCompleted)
        return 0;
    return plan.getMoneyWithFee();
}

double balanceWithPlans(double balance, const QList<const Installment *> &plans)
{
    if (plans.isEmpty())
        return balance;
    double owed = 0;
    for (const Installment *plan : plans)
        if (plan)
            owed = Decimal::add(owed, owedOnCard(*plan));
    const double left = Decimal::sub(balance, owed);
    // A remainder under one cent either way is shown as exactly zero, so no tiny negative balance
    // is left over.
    return std::fabs(left) < 0.01 ? 0.0 : left;
}

QString centsText(qint64 cents)
{
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    // The sign is taken off first because -5 / 100 is 0 in integers and would lose it; this way -5
    // reads "-0.05".
    const qint64 a = cents < 0 ? -cents : cents;
    return sign + QString::number(a / 100) + QLatin1Char('.')
        + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString periodAmountsText(qint64 principal, qint64 fee, const std::function<QString(qint64)> &money)
{
    if (principal > 0 && fee > 0)
        return QStringLiteral("本金 ") + money(principal) + QStringLiteral(" + 利息 ") + money(fee);
    if (principal > 0)
        return QStringLiteral("本金 ") + money(principal);
    if (fee > 0)
        return QStringLiteral("利息 ") + money(fee);
    return QString();
}

qint64 toCents(double amount)
{
    // Rounded rather than cut, since 0.29 * 100 falls just below 29 in a double and a plain cast
    // would give 28.
    return qint64(std::llround(fixedN(amount, 2) * 100));
}

} // namespace InstalmentRule
