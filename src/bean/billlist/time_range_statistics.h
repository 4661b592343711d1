#pragma once

#include "bean/billlist/base_stat.h"
#include "bean/billlist/stat_set.h"
#include "common/records/bill.h"

#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

// The bills a statistics was made of: always their count, and the bills
// themselves only where the maker had them in hand. A statistics read from
// the table keeps no bill: a caller that lists them reads them itself.
class StatBills {
public:
    StatBills() = default;
    StatBills(QList<Bill> bills)
        : _count(bills.size())
        , _bills(std::move(bills))
    {
    }
    static StatBills counted(qsizetype count)
    {
        StatBills b;
        b._count = count;
        return b;
    }

    qsizetype size() const { return _count; }
    bool isEmpty() const { return _count == 0; }
    // Empty when only counted.
    const std::optional<QList<Bill>> &list() const { return _bills; }

private:
    qsizetype _count = 0;
    std::optional<QList<Bill>> _bills;
};

// The aggregated bills of one period for a statistics page, and the row
// layout of its list: five fixed rows, the category rows, a header row of
// the time groups, the time-group rows, the bill-list entry and a footer.
class TimeRangeStatistics {
public:
    StatSet statSet;
    std::optional<std::vector<CategoryStat>> spendCategoryStats;
    std::optional<std::vector<CategoryStat>> incomeCategoryStats;
    // All of one kind, optionally followed by one average entry.
    std::optional<std::vector<std::shared_ptr<TimeGroupStat>>> timeGroupStats;
    std::optional<std::vector<MemberStat>> memberStats;
    std::optional<StatBills> bills;
    std::optional<QSet<QString>> currencies;
    std::shared_ptr<TimeRangeStatistics> previous;

    double getTotalSpend() const { return statSet.totalSpend(); }
    double getTotalIncome() const { return statSet.totalIncome(); }
    bool isEmpty() const;
    // Ranks categories and members, largest first.
    void prepare();

    bool hasTimeGroupStats() const { return timeGroupCount() > 0; }
    bool hasTimeGroupOfYear() const { return firstTimeGroupIs(TimeGroupStat::Kind::year); }
    bool hasTimeGroupOfMonth() const { return firstTimeGroupIs(TimeGroupStat::Kind::month); }
    bool hasTimeGroupOfDay() const { return firstTimeGroupIs(TimeGroupStat::Kind::day); }
    // The trailing average entry, when there is one.
    std::shared_ptr<TimeGroupStat> getAverageSpend() const;

    // Row positions for the categories of a bill type (1 income, else expense).
    int getCateStartPos(int type) const;
    int getCateEndPos(int type) const;
    int getTimeStatHeaderPos(int type) const;
    int getTimeStatStartPos(int type) const;
    int getTimeStatEndPos(int type) const;
    int getBillListEntryPos(int type) const;
    int getFooterPos(int type) const;
    int getListCount(int type) const;

private:
    int categoryCount(int type) const;
    int timeGroupCount() const;
    bool firstTimeGroupIs(TimeGroupStat::Kind kind) const;
};
