#include "bean/billlist/range_bill_list_credit.h"

#include "bean/billlist/range_bill_list_month.h"
#include "common/time/local_date.h"
#include "utils/date_utils.h"

namespace {

int effectiveDay(int stateDate)
{
    return stateDate < 1 ? 1 : stateDate;
}

QDate firstOfMonth(int year, int month)
{
    return normalizedDate(year, month, 1); // month 0 and 13 roll over the year
}

} // namespace

RangeBillListCredit::RangeBillListCredit(const Asset &asset)
    : AbsRangeBillList(asset, accountListCurrency(asset), false)
{
}

int RangeBillListCredit::clampStateDate(int year, int month, int stateDate)
{
    return std::min(effectiveDay(stateDate), getLastDateOfMonth(year, month));
}

std::pair<int, int> RangeBillListCredit::getStartCreditMonth(
    qint64 time, std::optional<int> stateDate, bool statein)
{
    if (time == 0)
        return { -1, -1 };
    const QDate d = fromSeconds(time).date();
    const int s = clampStateDate(d.year(), d.month(), stateDate.value_or(1));
    int month = d.month();
    if (statein ? d.day() > s : d.day() >= s)
        ++month;
    if (month == 13)
        return { d.year() + 1, 1 };
    return { d.year(), month };
}

QDate RangeBillListCredit::applyCycleDay(const QDate &first, int day, bool clamp)
{
    if (day <= 0)
        return first.addDays(-1);
    const int days = first.daysInMonth();
    if (day > days)
        return clamp ? QDate(first.year(), first.month(), days) : first.addMonths(1);
    return QDate(first.year(), first.month(), day);
}

QDate RangeBillListCredit::getStart(qint64 time, int stateDate, bool statein)
{
    const QDate d = fromSeconds(time).date();
    const int e = clampStateDate(d.year(), d.month(), stateDate);
    const bool previousMonth = d.day() < e || (d.day() == e && statein);
    const QDate b = firstOfMonth(d.year(), d.month() - (previousMonth ? 1 : 0));
    const int day = clampStateDate(b.year(), b.month(), stateDate) + (statein ? 1 : 0);
    return applyCycleDay(b, day, false);
}

QDate RangeBillListCredit::getEnd(qint64 time, int stateDate, bool statein)
{
    const QDate d = fromSeconds(time).date();
    const int e = clampStateDate(d.year(), d.month(), stateDate);
    const bool nextMonth = d.day() > e || (d.day() == e && !statein);
    const QDate b = firstOfMonth(d.year(), d.month() + (nextMonth ? 1 : 0));
    const int day = clampStateDate(b.year(), b.month(), stateDate) - (statein ? 0 : 1);
    return applyCycleDay(b, day, true);
}

int RangeBillListCredit::stateDate() const
{
    return asset && asset->creditInfo ? effectiveDay(asset->creditInfo->statedate) : 1;
}

bool RangeBillListCredit::stateIn() const
{
    return asset && asset->creditInfo && asset->creditInfo->statein == 1;
}

std::pair<int, int> RangeBillListCredit::cycleOf(qint64 time)
{
    if (_day.contains(time))
        return _dayCycle;
    const auto cycle = getStartCreditMonth(time, stateDate(), stateIn());
    if (_day.cover(time))
        _dayCycle = cycle;
    return cycle;
}

bool RangeBillListCredit::isSameGroup(qint64 time, std::optional<qint64> previous)
{
    return previous && time != 0 && *previous != 0 && cycleOf(*previous) == cycleOf(time);
}

std::unique_ptr<BillGroupCredit> RangeBillListCredit::buildNewGroup(const Bill &bill)
{
    const QString cardCurrency = asset ? accountListCurrency(*asset) : *currency;
    return std::make_unique<BillGroupCredit>(
        getStart(bill.time, stateDate(), stateIn()), getEnd(bill.time, stateDate(), stateIn()), cardCurrency);
}
