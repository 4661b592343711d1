/*
 * Works out the periods of an instalment plan for display: the bills they would give, the next
 * date and the number already due. Amounts go through InstalmentRule in whole cents and are turned
 * back into money only for the result. generatePlanBills gets the periods from that rule and
 * builds each bill with _generatePlanBill. The date functions take the current time as an
 * argument, so equal input gives equal output within one time zone.
 */
#include "core/cycle/installment/installment_utils.h"

#include "common/money/decimal.h"
#include "common/rules/instalment_rule.h"
#include "common/time/local_date.h"
#include "utils/date_utils.h"

#include <algorithm>
#include <cmath>

namespace {
// Day `day` of the month, cut to the month's length.
QDate planDayInMonth(int year, int month, int day)
{
    // The month may be 13, because the caller adds 1 to December. The year and month are therefore
    // read back from the normalized date. Day 31 in April becomes 30.
    const QDate first = normalizedDate(year, month, 1);
    return QDate(first.year(), first.month(), std::min(day, first.daysInMonth()));
}

double fromCents(qint64 cents)
{
    return double(cents) / 100;
}
} // namespace

std::pair<double, double> getInstallmentLeftValue(int count, const QString &leftType, double amount)
{
    const InstalmentRule::Shares s
        = InstalmentRule::splitCents(count, leftType, InstalmentRule::toCents(amount));
    return { fromCents(s.first), fromCents(s.second) };
}

Bill _generatePlanBill(qint64 time, const std::optional<Category> &category,
    const std::optional<QString> &remark, const std::optional<QList<Tag>> &tags, double principal, double fee)
{
    const QString amounts = InstalmentRule::periodAmountsText(InstalmentRule::toCents(principal),
        InstalmentRule::toCents(fee), [](qint64 cents) { return formatMoney(fromCents(cents)); });

    Bill bill;
    bill.type = Bill::Spend;
    bill.status = Bill::StatusSynced;
    bill.time = time;
    bill.money = principal + fee;
    if (category) {
        bill.category = *category;
        bill.cateid = category->id.value_or(-1);
    } else {
        bill.cateid = -1;
    }
    // The remark ends with the period's amounts when there are any: after the user's own text and
    // a separator, or alone if that text is missing or empty.
    if (amounts.isEmpty())
        bill.remark = remark;
    else if (remark && !remark->isEmpty())
        bill.remark = *remark + QStringLiteral("；") + amounts;
    else
        bill.remark = amounts;
    if (tags)
        bill.tagList = *tags;
    return bill;
}

QList<Bill> generatePlanBills(const Installment &plan)
{
    QList<Bill> bills;
    const QString leftType = plan.data && plan.data->lefttype ? *plan.data->lefttype : QString();
    const QString feeType = plan.data && plan.data->feetype ? *plan.data->feetype : QString();
    const std::vector<InstalmentRule::Period> periods
        = InstalmentRule::planPeriods(plan.totalCount, plan.startInSec, leftType, feeType,
            InstalmentRule::toCents(plan.totalMoney), InstalmentRule::toCents(plan.totalFee), 120);
    // Points into the caller's plan and stays null for a plan without data, whose bills then have
    // no category, remark of its own or tags.
    const InstallmentData *data = plan.data ? &*plan.data : nullptr;
    bills.reserve(qsizetype(periods.size()));
    for (const InstalmentRule::Period &p : periods)
        bills.append(_generatePlanBill(p.time, data ? data->category : std::nullopt,
            data ? data->remark : std::nullopt, data ? data->tagList : std::nullopt, fromCents(p.principal),
            fromCents(p.fee)));
    return bills;
}

QDateTime getInstallmentNextRepeatDate(qint64 startInSec, const QDateTime &now)
{
    const QDateTime start = fromSeconds(startInSec);
    const int day = start.date().day();
    const QDate base = (now < start ? start : now.toLocalTime()).date();
    // The start's day number decides: with a start on the 15th, 10 May gives 15 May, while 15 May
    // itself already gives 15 June.
    const int month = base.day() < day ? base.month() : base.month() + 1;
    return QDateTime(planDayInMonth(base.year(), month, day), QTime(0, 0), Qt::LocalTime);
}

int getInstallmentExecutedCount(const std::optional<QDate> &start, const QDate &today, int periods)
{
    if (!start || today < *start)
        return 0;
    int count = 0;
    QDate d = today;
    // Each step keeps the day number; a day the earlier month lacks rolls
    // forward (31 March, 2 March, 2 February ...).
    while (*start < d && (periods < 1 || count < periods)) {
        ++count;
        d = normalizedDate(d.year(), d.month() - 1, d.day());
    }
    return count;
}
