/*
 * Moves filter values between the page's criteria and the panel. startingFrom takes over accounts,
 * categories, flags and the no-tags choice, and the rest start at their defaults; applyTo then
 * overwrites the page's filters with the panel's values.
 */
#include "core/search/more_filter_values.h"

MoreFilterValues MoreFilterValues::startingFrom(const SearchCriteria &page)
{
    MoreFilterValues v;
    if (page.assetsFilter)
        v.assets = AssetsFilter(page.assetsFilter->singleAccount, std::nullopt, page.assetsFilter->assets);
    if (page.categoriesFilter)
        v.categories = page.categoriesFilter->copy();
    if (page.billFlagFilter)
        v.flags = *page.billFlagFilter;
    v.onlyNoTags = page.onlyNoTags;
    return v;
}

void MoreFilterValues::reset()
{
    *this = MoreFilterValues();
}

MoreFilterValues MoreFilterValues::confirmed() const
{
    MoreFilterValues out = *this;
    // A maximum of 0 or less counts as open, so 100 to 0 stays while 100 to 50 is cleared.
    if (out.money.min >= 0 && out.money.max > 0 && out.money.min > out.money.max)
        out.money.clear();
    return out;
}

void MoreFilterValues::applyTo(SearchCriteria &c) const
{
    c.typesFilter = search_rules::expandTypes(types);
    c.moneyFilter = money;
    c.sourceFilter = source;
    c.imageFilter = image;
    c.onlyNoAsset = onlyNoAsset;
    c.includeSubCategory = includeSubCategory;
    c.assetsFilter = assets;
    c.tagsFilter = tags;
    c.categoriesFilter = categories;
    // Without flag bits the filter is removed, so narrow has no mask to test.
    c.billFlagFilter = flags.flags() != 0 ? std::optional<BillFlagFilter>(flags) : std::nullopt;
    c.onlyNoTags = onlyNoTags;
    c.includeNotCount = includeNotCount;
    c.includeNotBudget = includeNotBudget;
}
