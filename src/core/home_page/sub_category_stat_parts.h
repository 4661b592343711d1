#pragma once

#include "bean/billlist/base_stat.h"

#include <vector>

// The parts of a category's figure: its own bills (booked on the category
// itself) and each sub-category. The rows keep the category's own statistic
// for its own part, so a tap lists its bills; the pie gets a statistic that
// holds the own amount alone, so its slice is the own part, not the total.
struct SubCategoryStatParts {
    std::vector<CategoryStat> items;
    std::vector<CategoryStat> pieStats;

    static SubCategoryStatParts build(const CategoryStat &categoryStat);
    // Own amount when above 0, else the part's spend, else its income.
    static double partValue(const CategoryStat &part);
    // The category's type, 0 without a category.
    static int typeOf(const CategoryStat &categoryStat);
    // The category's name (empty without one) and "-子类统计"; " (N)" from 5 parts.
    static QString title(const CategoryStat &categoryStat, int partCount);
};
