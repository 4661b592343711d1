#pragma once

#include "bean/billlist/range_bill_list_day.h"
#include "bean/filter/date_filter.h"

#include <memory>
#include <optional>

// The home page's data for the displayed period: the period filter and the
// period's bills grouped by day. Day titles carry the year exactly when the
// period has none (all time or a range of days). `Filter` is the period
// filter record; only its `year` is read here.
template<typename Filter> class HomePageDataListOf {
public:
    explicit HomePageDataListOf(Filter dateFilter, const std::optional<QList<Bill>> &billList = std::nullopt)
        : dateFilter(dateFilter)
        , dayList(std::make_unique<RangeBillListDay>(dateFilter.year < 1))
    {
        refresh(billList, std::move(dateFilter));
    }

    Filter dateFilter;
    std::unique_ptr<RangeBillListDay> dayList;

    // Keeps the day list as made, so a period of another kind needs a new
    // data list to change whether days show their year.
    void refresh(const std::optional<QList<Bill>> &bills, Filter filter)
    {
        dateFilter = std::move(filter);
        if (dayList)
            dayList->refresh(bills, true);
    }

    double totalIncome() const { return dayList ? dayList->totalIncome() : 0; }
    double totalSpend() const { return dayList ? dayList->totalSpend() : 0; }
    double getYuE() const { return dayList ? dayList->jieYu() : 0; }
    std::optional<qsizetype> size() const
    {
        return dayList ? std::optional<qsizetype>(qsizetype(dayList->items().size())) : std::nullopt;
    }
    std::optional<BillListRow> item(qsizetype index) const
    {
        return dayList ? std::optional<BillListRow>(dayList->items().at(index)) : std::nullopt;
    }
    bool isEmpty() const { return !dayList || dayList->items().empty(); }
    bool remove(const Bill &bill) { return dayList && dayList->remove(bill); }
    bool update(const std::optional<Bill> &bill) { return bill && dayList && dayList->update(bill); }
    bool append(const Bill &bill)
    {
        if (dayList)
            dayList->append({ bill });
        return true;
    }
};

using HomePageDataList = HomePageDataListOf<DateFilter>;
