#pragma once

#include "core/search/search_criteria.h"

// The working values of the more-filter panel. The panel edits its own
// copy; the page takes a copy of them only on Confirm, so nothing edited
// afterwards (typing an amount, choosing tags) reaches a search unconfirmed.
struct MoreFilterValues {
    MoneyFilter money { -1, -1 };
    TypesFilter types = singleAll();
    SourceFilter source { -1 };
    ImageFilter image { -1 };
    std::optional<AssetsFilter> assets;
    std::optional<TagsFilter> tags;
    std::optional<CategoriesFilter> categories;
    BillFlagFilter flags { 0 };
    bool onlyNoTags = false;
    bool onlyNoAsset = false;
    bool includeSubCategory = true;
    bool includeNotCount = true;
    bool includeNotBudget = true;

    static TypesFilter singleAll()
    {
        TypesFilter t(true);
        t.types = { -1 };
        return t;
    }

    // The values a panel starts with, from the page's criteria.
    static MoreFilterValues startingFrom(const SearchCriteria &page);
    // Every option back to its start; the page is not told.
    void reset();
    // What Confirm hands over: an inverted amount range (both ends set, min
    // above max) is dropped.
    MoreFilterValues confirmed() const;
    // The page's side of Confirm: the values replace the page's criteria,
    // "Loan Debt" expands, flag bits 0 become no flag filter.
    void applyTo(SearchCriteria &criteria) const;
};
