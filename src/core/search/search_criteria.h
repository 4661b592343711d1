#pragma once

#include "bean/book.h"
#include "bean/filter/assets_filter.h"
#include "bean/filter/bill_flag_filter.h"
#include "bean/filter/categories_filter.h"
#include "bean/filter/date_filter.h"
#include "bean/filter/image_filter.h"
#include "bean/filter/money_filter.h"
#include "bean/filter/source_filter.h"
#include "bean/filter/tags_filter.h"
#include "bean/filter/types_filter.h"
#include "common/records/bill.h"
#include "database/bill_query.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// Every criterion of one local bill search, as the search page holds them,
// with the page's starting values. Plain values: a copy taken for a search
// or a gallery never changes under it.
struct SearchCriteria {
    QString keyword; // trimmed
    DateFilter dateFilter; // all time
    std::optional<MoneyFilter> moneyFilter;
    TypesFilter typesFilter = allTypes();
    QList<Book> books; // searched in this order
    std::optional<SourceFilter> sourceFilter;
    std::optional<ImageFilter> imageFilter;
    std::optional<AssetsFilter> assetsFilter;
    std::optional<TagsFilter> tagsFilter;
    bool onlyNoAsset = false;
    bool includeSubCategory = true;
    std::optional<BillFlagFilter> billFlagFilter;
    std::optional<CategoriesFilter> categoriesFilter;
    bool exactSearch = false;
    bool includeNotBudget = true;
    bool includeNotCount = true;
    bool onlyNoTags = false;
    bool sortByTimeDesc = true;
    // Only the gallery opened from statistics sets it: user ids of members.
    QSet<QString> memberIds;

    static TypesFilter allTypes()
    {
        TypesFilter t(false);
        t.types = { -1 };
        return t;
    }
};

namespace search_rules {
// The pseudo type of the "Loan Debt" button and the types it stands for.
constexpr int kLoanDebtType = 679;
QList<int> loanDebtTypes();

// The database side of a search, in the table's own terms.
BillSearchQuery toBillSearchQuery(const SearchCriteria &criteria, const QString &userId);

// The in-memory narrowing after the table's answer, keeping the order:
// members, categories, flags, no tags.
QList<Bill> narrow(QList<Bill> bills, const SearchCriteria &criteria);

// Whether the "Filter" entry shows as applied.
bool hasMoreFilterApplied(const SearchCriteria &criteria);

// The page's copy of a confirmed type choice: "Loan Debt" also adds the
// debt and loan types (the pseudo type stays in the set).
TypesFilter expandTypes(const TypesFilter &chosen);

// True when the bill carries no tags (no extra, no list, or an empty list).
bool hasNoTags(const Bill &bill);
} // namespace search_rules
