/*
 * Splits a category's figure into its own part and its sub-categories, as two parallel lists for
 * the rows and the pie. build fills both in the same order and sorts both by partValue; the two
 * differ only in the entry for the own part.
 */
#include "core/home_page/sub_category_stat_parts.h"

#include <algorithm>

namespace {
void sortPartsByMoney(std::vector<CategoryStat> &list)
{
    // Both lists sort by the same values, so a part keeps its place and its
    // colour in the pie and in the rows.
    std::stable_sort(list.begin(), list.end(), [](const CategoryStat &a, const CategoryStat &b) {
        // Larger parts come first, and the stable sort leaves equal ones in the order build added
        // them, in both lists alike.
        return SubCategoryStatParts::partValue(a) > SubCategoryStatParts::partValue(b);
    });
}
} // namespace

double SubCategoryStatParts::partValue(const CategoryStat &part)
{
    // The row of the own part is the whole category's statistic, so its own amount must be
    // preferred or it would sort by the total.
    return part.selfValue > 0 ? part.selfValue : part.getValue();
}

int SubCategoryStatParts::typeOf(const CategoryStat &categoryStat)
{
    return categoryStat.category ? categoryStat.category->type : 0;
}

QString SubCategoryStatParts::title(const CategoryStat &categoryStat, int partCount)
{
    QString t = categoryStat.title() + QStringLiteral("-子类统计");
    if (partCount >= 5)
        t += QStringLiteral(" (") + QString::number(partCount) + QLatin1Char(')');
    return t;
}

SubCategoryStatParts SubCategoryStatParts::build(const CategoryStat &categoryStat)
{
    SubCategoryStatParts parts;
    const bool own = categoryStat.selfValue > 0;
    if (own) {
        parts.items.push_back(categoryStat);
        CategoryStat self(categoryStat.category);
        // Type 0 is booked as spend, every other type as income.
        if (typeOf(categoryStat) != 0)
            self.statSet.addPureIncome(categoryStat.selfValue);
        else
            self.statSet.addPureSpend(categoryStat.selfValue);
        parts.pieStats.push_back(std::move(self));
    }
    // A category with neither an own amount nor sub-categories ends with two empty lists.
    if (categoryStat.subStats) {
        for (const CategoryStat &sub : *categoryStat.subStats) {
            parts.items.push_back(sub);
            parts.pieStats.push_back(sub);
        }
    }
    sortPartsByMoney(parts.items);
    sortPartsByMoney(parts.pieStats);
    return parts;
}
