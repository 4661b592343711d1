/*
 * Splits a search into a database part and an in-memory part, and answers questions about its
 * filters. toBillSearchQuery leaves out members, categories, flags and the no-tags choice; narrow
 * must run on the rows afterwards to apply them, or the result is too wide.
 */
#include "core/search/search_criteria.h"

#include <algorithm>
#include <cmath>

namespace search_rules {

QList<int> loanDebtTypes()
{
    return { 6, 7, 11, 10, 9, 4 };
}

BillSearchQuery toBillSearchQuery(const SearchCriteria &c, const QString &userId)
{
    BillSearchQuery q;
    q.userId = userId;
    q.keyword = c.keyword;
    if (!c.dateFilter.isAll())
        q.range = BillTimeRange { c.dateFilter.getStartDayInSec(), c.dateFilter.getEndDayInSec() };
    if (c.moneyFilter)
        q.money = std::make_pair(c.moneyFilter->min, c.moneyFilter->max);
    // An empty type list is sent as -1, the same value allTypes holds.
    q.types = c.typesFilter.types.isEmpty() ? QList<int> { -1 } : c.typesFilter.types;
    for (const Book &b : c.books)
        q.bookIds << b.bookId;
    if (c.sourceFilter)
        q.source = c.sourceFilter->source;
    if (c.imageFilter)
        q.image = c.imageFilter->value;
    if (c.assetsFilter)
        q.assetIds = QList<qint64>(c.assetsFilter->ids().cbegin(), c.assetsFilter->ids().cend());
    if (c.tagsFilter && c.tagsFilter->hasFilter()) {
        const QSet<QString> ids = c.tagsFilter->getTagIds();
        q.tagIds = QList<QString>(ids.cbegin(), ids.cend());
        q.tagMode = c.tagsFilter->mode;
    }
    q.noAsset = c.onlyNoAsset;
    q.includeSubCategories = c.includeSubCategory;
    q.exact = c.exactSearch;
    q.includeNotBudget = c.includeNotBudget;
    q.includeNotCount = c.includeNotCount;
    q.newestFirst = c.sortByTimeDesc;
    return q;
}

bool hasNoTags(const Bill &bill)
{
    return !bill.extra || !bill.extra->tagIDs || bill.extra->tagIDs->isEmpty();
}

// A bill has to pass every condition that is set. With none set the list is returned as it came,
// without a copy loop.
QList<Bill> narrow(QList<Bill> bills, const SearchCriteria &c)
{
    const bool members = !c.memberIds.isEmpty();
    const bool categories = c.categoriesFilter && !c.categoriesFilter->isEmpty();
    const qint64 mask = c.billFlagFilter ? c.billFlagFilter->flags() : 0;
    if (!members && !categories && mask == 0 && !c.onlyNoTags)
        return bills;
    QList<Bill> out;
    out.reserve(bills.size());
    for (Bill &b : bills) {
        if (members && !c.memberIds.contains(b.userid))
            continue;
        if (categories && !c.categoriesFilter->matchBillCategoryId(b.cateid))
            continue;
        // A bill without extra data carries no flags, so it fails as soon as a mask is set.
        if (mask != 0 && !(b.extra && b.extra->isHasFlag(mask)))
            continue;
        if (c.onlyNoTags && !hasNoTags(b))
            continue;
        out << std::move(b);
    }
    return out;
}

bool hasMoreFilterApplied(const SearchCriteria &c)
{
    // A filter being present is not enough, since applyTo sets the money, source and image filters
    // even when nothing was chosen. A range of -1 to -1 is not applied, while a minimum of 0 is.
    if (c.moneyFilter && (c.moneyFilter->min >= 0 || c.moneyFilter->max > 0))
        return true;
    if (!c.typesFilter.isAll())
        return true;
    if (c.sourceFilter && c.sourceFilter->source != -1)
        return true;
    if (c.imageFilter && c.imageFilter->value != -1)
        return true;
    if (c.assetsFilter && !c.assetsFilter->isAll())
        return true;
    if (c.tagsFilter && c.tagsFilter->hasFilter())
        return true;
    if (c.categoriesFilter && !c.categoriesFilter->isEmpty())
        return true;
    if (c.billFlagFilter && c.billFlagFilter->flags() != 0)
        return true;
    return c.onlyNoAsset || c.onlyNoTags || !c.includeSubCategory || !c.includeNotCount
        || !c.includeNotBudget;
}

// Works on a copy, so the panel keeps its short choice. Types already chosen are not added twice:
// 679 and 6 become 679, 6, 7, 11, 10, 9 and 4.
TypesFilter expandTypes(const TypesFilter &chosen)
{
    TypesFilter out(false);
    out.copy(&chosen);
    if (out.contains(kLoanDebtType))
        for (int t : loanDebtTypes())
            if (!out.contains(t))
                out.types << t;
    return out;
}

} // namespace search_rules
