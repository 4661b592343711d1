/*
 * Turns one statistics result into the rows of the tab and decides what a tap on a category or
 * period row leads to. The functions keep no state: the caller passes the result and the shown
 * type, where 0 is spending and 1 is income. categoriesOf is the shared base, so the rows, the
 * type flip and the comparison with the previous period read the same list. Row carries an index
 * instead of data, which the caller resolves against that same result.
 */
#include "core/home_page/home_stat_tab_rules.h"

#include "core/statistics/local_stat_helper.h"
#include "generated/l10n/s.h"

namespace HomeStatTabRules {

namespace {
const std::vector<CategoryStat> &homeStatNoCategories()
{
    // Lives for the whole process, so categoriesOf can return a reference even when the result has
    // no list.
    static const std::vector<CategoryStat> none;
    return none;
}
} // namespace

// The reference may point into the result, which must therefore outlive its use.
const std::vector<CategoryStat> &categoriesOf(const TimeRangeStatistics &s, int cateType)
{
    const auto &list = cateType == 1 ? s.incomeCategoryStats : s.spendCategoryStats;
    return list ? *list : homeStatNoCategories();
}

QList<Row> rows(const TimeRangeStatistics &s, int cateType, const RowContext &context)
{
    QList<Row> out;
    // Needs a month period, at least two books and differing range settings; a single book never
    // gets the note.
    if (context.monthPeriod && context.bookCount >= 2 && !context.booksShareRangeSetting)
        out.append({ RowKind::Note });
    out.append({ RowKind::TopItems });
    if (s.hasTimeGroupStats())
        out.append({ RowKind::Chart });
    if (s.memberStats && s.memberStats->size() >= 2)
        out.append({ RowKind::Members });
    const auto &cates = categoriesOf(s, cateType);
    if (!cates.empty())
        out.append({ RowKind::Pie });
    // Three categories give indexes 0, 1 and 2, with only index 2 marked last.
    for (int i = 0; i < int(cates.size()); ++i)
        out.append({ RowKind::Category, i, i == int(cates.size()) - 1 });
    // A missing list and an empty one both count as 0, so the header never stands without period
    // rows.
    const int t = s.timeGroupStats ? int(s.timeGroupStats->size()) : 0;
    if (t > 0) {
        out.append({ RowKind::TableHeader });
        for (int i = 0; i < t; ++i)
            out.append({ RowKind::TimeGroup, i, i == t - 1 });
    }
    if (s.bills && !s.bills->isEmpty())
        out.append({ RowKind::AllBills });
    if (!context.mobileLayout)
        out.append({ RowKind::Footer });
    return out;
}

int typeAfterResult(const TimeRangeStatistics &s, int cateType)
{
    // The other type's list is not looked at: if both are empty, repeated calls go from 0 to 1 and
    // back to 0.
    if (categoriesOf(s, cateType).empty())
        return cateType == 0 ? 1 : 0;
    return cateType;
}

double shownTotal(const TimeRangeStatistics &s, int cateType)
{
    return cateType != 0 ? s.getTotalIncome() : s.getTotalSpend();
}

std::optional<double> previousValue(const TimeRangeStatistics &s, int cateType, const CategoryStat &stat)
{
    if (!s.previous || !stat.category)
        return std::nullopt;
    // Matches by category id, since the two periods hold separate statistics. Finding no match
    // gives no value, which the caller can tell apart from a previous value of 0.
    for (const CategoryStat &before : categoriesOf(*s.previous, cateType)) {
        if (before.category && before.category->id == stat.category->id)
            return before.getValue();
    }
    return std::nullopt;
}

CategoryTap categoryTap(const CategoryStat &stat)
{
    // Ordinary categories, and entries without a category, are settled here by whether they have a
    // sub-list; only special types reach the codes below.
    if (!stat.category || !stat.category->isSpecialType)
        return stat.hasSubList() ? CategoryTap::SubCategories : CategoryTap::CategoryBills;
    switch (stat.category->type) {
    case LocalStatHelper::kFeeCode:
        return CategoryTap::FeeBills;
    case 20021:
        return CategoryTap::DiscountBills;
    case 10022:
    case LocalStatHelper::kBaoxiaoIncomeCode:
        return CategoryTap::Reimbursement;
    case LocalStatHelper::kRefundSpendCode:
    case LocalStatHelper::kRefundIncomeCode:
        return CategoryTap::RefundDifference;
    case LocalStatHelper::kInterestSpendCode:
        return CategoryTap::InterestExpense;
    case LocalStatHelper::kInterestIncomeCode:
        return CategoryTap::InterestIncome;
    default:
        // A special code not listed above ends here instead of being treated as an ordinary
        // category.
        return CategoryTap::NotSupported;
    }
}

std::optional<DateFilter> periodOfTimeGroup(const TimeGroupStat &group)
{
    // Tested before the kind, because an average row has a kind as well but stands for no single
    // period.
    if (group.isAverage)
        return std::nullopt;
    switch (group.kind()) {
    case TimeGroupStat::Kind::day: {
        DateFilter f;
        // The cast is unchecked and relies on kind() naming the real type of the group, as do the
        // casts in the other cases.
        f.setSingleDayFilter(static_cast<const DayStat &>(group).time);
        return f;
    }
    case TimeGroupStat::Kind::month: {
        const auto &m = static_cast<const MonthStat &>(group);
        return DateFilter::newMonthFilter(m.year, m.month);
    }
    case TimeGroupStat::Kind::year:
        return DateFilter::newYearFilter(static_cast<const YearStat &>(group).year);
    }
    return std::nullopt;
}

TableHeader tableHeader(const TimeRangeStatistics &s)
{
    // The larger unit is tested first; days are the fallback, also for a result without time
    // groups.
    if (s.hasTimeGroupOfYear())
        return { S::stat_title_table_annual(), S::year_stat() };
    if (s.hasTimeGroupOfMonth())
        return { S::stat_title_table_month(), S::month_stat() };
    return { S::stat_title_table_daily(), S::date() };
}

int chartInitialType(const TimeRangeStatistics &s)
{
    // Income is also the start when both totals are 0.
    return s.getTotalSpend() > 0 ? 0 : 1;
}

} // namespace HomeStatTabRules
