#pragma once

#include "bean/billlist/abs_range_bill_list.h"
#include "bean/billlist/bill_groups.h"
#include "bean/billlist/local_span_cache.h"

#include <QDate>
#include <utility>

// A credit card's bills grouped by statement cycle. With `statein` on, bills
// of the statement day close that day's statement; otherwise they open the
// next cycle. A missing statement day, or one below 1, counts as 1.
class RangeBillListCredit : public AbsRangeBillList<BillGroupCredit> {
public:
    explicit RangeBillListCredit(const Asset &asset);

    // Year and month of the statement that closes the cycle holding the
    // time; (-1, -1) for time 0.
    static std::pair<int, int> getStartCreditMonth(qint64 time, std::optional<int> stateDate, bool statein);
    // The statement day, cut to the length of that month.
    static int clampStateDate(int year, int month, int stateDate);
    // First and last local day of the cycle holding the time.
    static QDate getStart(qint64 time, int stateDate, bool statein);
    static QDate getEnd(qint64 time, int stateDate, bool statein);
    // Day `day` of the month starting at `firstOfMonth`. Past the month's
    // end: its last day with clamping, else the first of the next month.
    // 0 or below: the last day of the month before.
    static QDate applyCycleDay(const QDate &firstOfMonth, int day, bool clamp);

    void reset() override
    {
        AbsRangeBillList::reset();
        _day.startWalk(); // the zone or the card's statement day may have changed since
    }

protected:
    bool isSameGroup(qint64 time, std::optional<qint64> previous) override;
    std::unique_ptr<BillGroupCredit> buildNewGroup(const Bill &bill) override;

private:
    // getStartCreditMonth, worked out once per local day of the walk.
    std::pair<int, int> cycleOf(qint64 time);
    LocalSpanCache _day { LocalSpanCache::Unit::day };
    std::pair<int, int> _dayCycle { -1, -1 };
    int stateDate() const;
    bool stateIn() const;
};
