#pragma once

#include "bean/bill_image_item.h"
#include "common/records/bill.h"
#include "core/search/search_criteria.h"

#include <QList>
#include <QMetaType>
#include <QString>

// The criteria the bill image gallery was opened with. The search page's
// image filter is not carried: the gallery always asks for bills with images.
struct BillImageGalleryArgs {
    QString keyword;
    DateFilter dateFilter;
    QList<Book> books;
    std::optional<MoneyFilter> moneyFilter;
    TypesFilter typesFilter = SearchCriteria::allTypes();
    std::optional<SourceFilter> sourceFilter;
    std::optional<AssetsFilter> assetsFilter;
    std::optional<TagsFilter> tagsFilter;
    std::optional<CategoriesFilter> categoriesFilter;
    std::optional<BillFlagFilter> billFlagFilter;
    QSet<QString> memberIds; // user ids of the members whose bills are shown; empty: everyone
    bool onlyNoAsset = false;
    bool onlyNoTags = false;
    bool includeSubCategory = true;
    bool sortByTimeDesc = true;
    bool exactSearch = false;
    bool includeNotCount = true;
    bool includeNotBudget = true;

    static BillImageGalleryArgs fromSearch(const SearchCriteria &criteria);
    // The statistics page's filters: period, books, tags, categories and
    // members; every type, no other condition.
    static BillImageGalleryArgs fromStatistics(DateFilter date, QList<Book> books,
        std::optional<TagsFilter> tags, std::optional<CategoriesFilter> categories, QSet<QString> memberIds);
    // The search the gallery runs: these criteria and bills with images only.
    SearchCriteria toCriteria() const;
};
Q_DECLARE_METATYPE(BillImageGalleryArgs)

// One month of the gallery.
struct BillImageMonthSection {
    QString key; // 2024-03
    QString title; // 2024年3月 · 12 张, in every language
    QList<BillImageItem> items;
};

namespace BillImageMapper {
// Newest first; on equal times the smaller bill id, then the image's position.
bool itemBefore(const BillImageItem &a, const BillImageItem &b);
// One item per non-empty image key of each bill, sorted by itemBefore.
QList<BillImageItem> fromBills(const QList<Bill> &bills);
} // namespace BillImageMapper

namespace BillImageMonthGrouper {
QList<BillImageMonthSection> group(const QList<BillImageItem> &items);
} // namespace BillImageMonthGrouper

namespace BillImageSearchFilter {
// The items whose texts contain the query (ignoring case) or whose amount,
// written plainly or with two decimals, contains the query without money signs.
QList<BillImageItem> filter(const QList<BillImageItem> &items, const QString &query);
} // namespace BillImageSearchFilter
