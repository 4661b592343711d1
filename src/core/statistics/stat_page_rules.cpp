/*
 * Derives what the statistics page shows from loaded figures, filters and route arguments, without
 * keeping any state. The category lookups all go through categories(), which hides whether a
 * side's list is absent; the other functions return none when there is nothing to show or open
 * with.
 */
#include "core/statistics/stat_page_rules.h"

#include "generated/l10n/s.h"

// The pointer leads into `s` and is valid only as long as that list is. Null means the list is
// absent, which is not the same as an empty one.
const std::vector<CategoryStat> *StatPageRules::categories(const TimeRangeStatistics &s, int type)
{
    const auto &list = type == 1 ? s.incomeCategoryStats : s.spendCategoryStats;
    return list ? &*list : nullptr;
}

bool StatPageRules::hasCategories(const TimeRangeStatistics &s, int type)
{
    const auto *list = categories(s, type);
    return list && !list->empty();
}

int StatPageRules::sideOnData(const TimeRangeStatistics &s, int statType)
{
    if (hasCategories(s, statType))
        return statType;
    // The other side is not checked, so with both lists empty 0 still becomes 1.
    return statType == 0 ? 1 : 0;
}

std::optional<double> StatPageRules::previousValue(
    const TimeRangeStatistics &s, int statType, const std::optional<qint64> &categoryId)
{
    // Without an id there is nothing to match, so an entry without a category never counts as a
    // counterpart. None means "no counterpart", which callers can tell from a value of 0.
    if (!s.previous || !categoryId)
        return std::nullopt;
    const auto *list = categories(*s.previous, statType);
    if (!list || list->empty())
        return std::nullopt;
    for (const CategoryStat &c : *list)
        if (c.category && c.category->id == categoryId)
            return c.getValue();
    return std::nullopt;
}

bool StatPageRules::showsBookRangeHint(const DateFilter &date, const BookFilter *books)
{
    return date.isMonthFilter() && books && books->books().size() >= 2 && !books->getBookConfig();
}

std::optional<std::pair<QString, QString>> StatPageRules::tableHeader(const TimeRangeStatistics &s)
{
    if (!s.hasTimeGroupStats())
        return std::nullopt;
    // Years are tested first, then months; any other grouping gets the daily header.
    if (s.hasTimeGroupOfYear())
        return std::pair { S::stat_title_table_annual(), S::year_stat() };
    if (s.hasTimeGroupOfMonth())
        return std::pair { S::stat_title_table_month(), S::month_stat() };
    return std::pair { S::stat_title_table_daily(), S::date() };
}

std::optional<DateFilter> StatPageRules::initialPeriod(const QVariantMap &args)
{
    if (args.contains(QStringLiteral("dateFilter"))) {
        const QVariant v = args.value(QStringLiteral("dateFilter"));
        // A value that does not convert is passed over, and the link's keys are tried instead.
        if (v.canConvert<DateFilter>())
            return v.value<DateFilter>();
    }
    const QString kind = args.value(QStringLiteral("filter")).toString();
    // Missing or unreadable numbers become 0 and fail the checks below. A "month" link with month
    // 13 gives none, while a "year" link ignores the month.
    const int year = args.value(QStringLiteral("year")).toInt();
    const int month = args.value(QStringLiteral("month")).toInt();
    if (kind == QLatin1String("year") && year > 0)
        return DateFilter::newYearFilter(year);
    if (kind == QLatin1String("month") && year > 0 && month >= 1 && month <= 12)
        return DateFilter::create(year, month);
    return std::nullopt;
}
