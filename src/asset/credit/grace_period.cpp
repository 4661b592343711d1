/*
 * Works out interest-free days from a card's statement day and its paydate string, which holds
 * either a day of the month or, with a trailing 'd', a number of days after the statement. Both
 * calculations choose a statement month, let dueDateOf() find its payment date and count the days
 * inclusively. They do not check for missing dates themselves; hasDates() is the test for that.
 */
#include "asset/credit/grace_period.h"

#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "core/presenter/presenter.h"
#include "generated/l10n/s.h"

#include <algorithm>

namespace {

bool isDaysMode(const CreditInfo &info)
{
    return info.paydate && info.paydate->endsWith(QLatin1Char('d'));
}

int payN(const CreditInfo &info)
{
    return CreditInfo::getPayDateInt(info.paydate.value_or(QString()));
}

// The payment date of the statement of month (y, m).
QDate dueDateOf(const CreditInfo &info, int y, int m)
{
    const int s = info.statedate;
    const int n = payN(info);
    if (isDaysMode(info))
        return normalizedDate(y, m, s).addDays(n);
    // A payment day before the statement day belongs to the next month: statement 5 with payment
    // 25 stays in month m, statement 20 with payment 8 moves to m + 1. In December the callers
    // already pass 13, so normalizedDate() has to carry months past 12.
    return n >= s ? normalizedDate(y, m, n) : normalizedDate(y, m + 1, n);
}

QDate today()
{
    return fromSeconds(nowSeconds()).date();
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

bool GracePeriod::hasDates(const CreditInfo &info)
{
    return info.statedate > 0 && info.paydate && !info.paydate->isEmpty();
}

int GracePeriod::calculateMaxGracePeriod(const CreditInfo &info, const QDate &t)
{
    QDate start = normalizedDate(t.year(), t.month(), info.statedate);
    // With statein 1 a purchase on the statement day is still on the closing statement, so the
    // longest period starts a day later. Statement 5, payment 25, in March: 5 March to 25 April is
    // 52 days, or 51 with statein 1.
    if (info.statein == 1)
        start = start.addDays(1);
    const QDate due = dueDateOf(info, t.year(), t.month() + 1);
    return static_cast<int>(start.daysTo(due)) + 1;
}

int GracePeriod::calculateCurrentGracePeriod(const CreditInfo &info, const QDate &t)
{
    const int d = t.day();
    const int s = info.statedate;
    // Before the statement day the purchase is billed this month, after it next month; statein
    // decides the day itself. With statement 5 and payment 25, 3 March gives 23 days and 10 March
    // gives 47.
    const bool thisMonth = d < s || (d == s && info.statein == 1);
    const QDate due = dueDateOf(info, t.year(), t.month() + (thisMonth ? 0 : 1));
    return static_cast<int>(t.daysTo(due)) + 1;
}

int GracePeriod::calculateCurrentGracePeriod(const CreditInfo &info)
{
    return calculateCurrentGracePeriod(info, today());
}

int GracePeriod::calculateMaxGracePeriod(const CreditInfo &info)
{
    return calculateMaxGracePeriod(info, today());
}

void GracePeriod::sort(std::vector<GracePeriodItem> &list)
{
    // The stable sort keeps cards with equal periods in the order they were loaded.
    std::stable_sort(list.begin(), list.end(), [](const GracePeriodItem &a, const GracePeriodItem &b) {
        return a.currentGracePeriod > b.currentGracePeriod;
    });
}

GracePeriodRules GracePeriod::rules()
{
    // The date is read once and captured, so one load uses the same day for every card even across
    // midnight.
    const QDate t = today();
    GracePeriodRules r;
    r.currentGracePeriod = [t](const CreditInfo &info) { return calculateCurrentGracePeriod(info, t); };
    r.maxGracePeriod = [t](const CreditInfo &info) { return calculateMaxGracePeriod(info, t); };
    return r;
}

QString GracePeriod::stateAndPayLabel(const CreditInfo &info, const QDate &t)
{
    const int n = payN(info);
    // Only the day of the month is kept: statement 20 with "20d" in March ends on 9 April and
    // shows 09.
    const int payDay
        = isDaysMode(info) ? normalizedDate(t.year(), t.month(), info.statedate).addDays(n).day() : n;
    return S::account_state_date_short() + S::common_money_space() + twoDigits(info.statedate)
        + QLatin1Char(' ') + S::account_pay_date_short() + S::common_money_space() + twoDigits(payDay);
}

QCoro::Task<Result<std::vector<GracePeriodItem>>> GracePeriod::loadList()
{
    AssetDao dao;
    auto read = tableResult(dao.loadGracePeriodList(rules()));
    co_return co_await std::move(read);
}

QCoro::Task<Done> GracePeriod::saveDisabled(std::vector<GracePeriodDisable> rows)
{
    GracePeriodDisableDao dao;
    auto write = tableResult(dao.saveAll(std::move(rows), true));
    co_return co_await std::move(write);
}
