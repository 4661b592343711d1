/*
 * Decides whether a bill's category passes the filter, letting every bill through when no category
 * is listed.
 */
#include "bean/filter/categories_filter.h"

bool CategoriesFilter::matchBillCategoryId(const std::optional<qint64> &categoryId) const
{
    if (categories.isEmpty())
        return true;
    // Needed before the loop: without it, a missing id would equal that of a listed category that
    // has no id.
    if (!categoryId)
        return false;
    for (const Category &c : categories)
        if (c.id == categoryId)
            return true;
    return false;
}
