#include "bean/billlist/time_range_statistics.h"

#include <algorithm>

bool TimeRangeStatistics::isEmpty() const
{
    return (!spendCategoryStats || spendCategoryStats->empty())
        && (!incomeCategoryStats || incomeCategoryStats->empty());
}

void TimeRangeStatistics::prepare()
{
    // Each key is worked out once: the totals round on every read.
    const auto rank = [](auto &list, auto value) {
        using Item = typename std::decay_t<decltype(list)>::value_type;
        std::vector<std::pair<double, Item>> keyed;
        keyed.reserve(list.size());
        for (auto &item : list)
            keyed.emplace_back(value(item), std::move(item));
        std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        for (size_t i = 0; i < keyed.size(); ++i)
            list[i] = std::move(keyed[i].second);
    };
    if (spendCategoryStats)
        rank(*spendCategoryStats, [](const CategoryStat &c) { return c.statSet.totalSpend(); });
    if (incomeCategoryStats)
        rank(*incomeCategoryStats, [](const CategoryStat &c) { return c.statSet.totalIncome(); });
    if (memberStats && !memberStats->empty())
        rank(*memberStats, [](const MemberStat &m) { return m.statSet.totalSpend(); });
}

std::shared_ptr<TimeGroupStat> TimeRangeStatistics::getAverageSpend() const
{
    if (!timeGroupStats || timeGroupStats->empty())
        return nullptr;
    const auto &last = timeGroupStats->back();
    return last && last->isAverage ? last : nullptr;
}

int TimeRangeStatistics::categoryCount(int type) const
{
    const auto &list = type == 1 ? incomeCategoryStats : spendCategoryStats;
    return list ? int(list->size()) : 0;
}

int TimeRangeStatistics::timeGroupCount() const
{
    return timeGroupStats ? int(timeGroupStats->size()) : 0;
}

bool TimeRangeStatistics::firstTimeGroupIs(TimeGroupStat::Kind kind) const
{
    return hasTimeGroupStats() && timeGroupStats->front() && timeGroupStats->front()->kind() == kind;
}

int TimeRangeStatistics::getCateStartPos(int type) const
{
    return categoryCount(type) > 0 ? 5 : -1;
}

int TimeRangeStatistics::getCateEndPos(int type) const
{
    const int n = categoryCount(type);
    return n > 0 ? n + 4 : -1;
}

int TimeRangeStatistics::getTimeStatHeaderPos(int type) const
{
    return categoryCount(type) + 5;
}

int TimeRangeStatistics::getTimeStatStartPos(int type) const
{
    return timeGroupCount() > 0 ? getTimeStatHeaderPos(type) + 1 : -1;
}

int TimeRangeStatistics::getTimeStatEndPos(int type) const
{
    const int m = timeGroupCount();
    return m > 0 ? getTimeStatHeaderPos(type) + m : -1;
}

int TimeRangeStatistics::getBillListEntryPos(int type) const
{
    return getTimeStatHeaderPos(type) + timeGroupCount() + 1;
}

int TimeRangeStatistics::getFooterPos(int type) const
{
    return getBillListEntryPos(type) + 1;
}

int TimeRangeStatistics::getListCount(int type) const
{
    return categoryCount(type) + timeGroupCount() + 8;
}
