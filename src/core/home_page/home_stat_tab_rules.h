#pragma once

#include "bean/billlist/base_stat.h"
#include "bean/billlist/time_range_statistics.h"
#include "bean/filter/date_filter.h"

#include <QList>

#include <optional>
#include <vector>

// What the narrow home's statistics tab shows of one result, and what its
// taps open. The tab computes no figures: they come from the statistics
// presenter; these rules only choose rows and actions.
namespace HomeStatTabRules {

enum class RowKind {
    Note,
    TopItems,
    Chart,
    Members,
    Pie,
    Category,
    TableHeader,
    TimeGroup,
    AllBills,
    Footer
};

struct Row {
    RowKind kind = RowKind::TopItems;
    // Category rows: the place in the list of the shown type; period rows:
    // the place among the time groups.
    int index = -1;
    bool last = false;
};

struct RowContext {
    // The period, books and their range settings the list is shown for.
    bool monthPeriod = false;
    int bookCount = 1;
    bool booksShareRangeSetting = true;
    bool mobileLayout = true;
};

const std::vector<CategoryStat> &categoriesOf(const TimeRangeStatistics &s, int cateType);

// The rows that have content, top to bottom; rows of zero size are left out.
QList<Row> rows(const TimeRangeStatistics &s, int cateType, const RowContext &context);

// A result whose list of the shown type is empty flips the type (0 and 1).
int typeAfterResult(const TimeRangeStatistics &s, int cateType);

// The total a ranking row of the shown type is a share of.
double shownTotal(const TimeRangeStatistics &s, int cateType);

// The same category's value in the previous period, when there is one.
std::optional<double> previousValue(const TimeRangeStatistics &s, int cateType, const CategoryStat &stat);

enum class CategoryTap {
    SubCategories,
    CategoryBills,
    FeeBills,
    DiscountBills,
    Reimbursement,
    RefundDifference,
    InterestExpense,
    InterestIncome,
    NotSupported,
};
CategoryTap categoryTap(const CategoryStat &stat);

// The period a row of the period table opens; none for the average row.
std::optional<DateFilter> periodOfTimeGroup(const TimeGroupStat &group);

// The table header's title and first column caption.
struct TableHeader {
    QString title;
    QString firstColumn;
};
TableHeader tableHeader(const TimeRangeStatistics &s);

// The period chart's starting type: expense when anything was spent.
int chartInitialType(const TimeRangeStatistics &s);

} // namespace HomeStatTabRules
