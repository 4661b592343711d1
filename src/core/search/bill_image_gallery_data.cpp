/*
 * Turns search or statistics criteria into the gallery's own arguments, and found bills into the
 * rows it shows. toCriteria gives the criteria back for the query; the bills that return are
 * flattened by fromBills into one item per image and sorted by itemBefore. Those items can be
 * narrowed by filter and cut into month sections by group, and both keep the order they receive.
 * The functions work on their arguments alone and hold no state between calls.
 */
#include "core/search/bill_image_gallery_data.h"

#include "common/json/json.h"
#include "common/money/decimal.h"
#include "currency/currency_helper.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>

// Copies field by field, so a new criterion has to be added here and in toCriteria or the gallery
// drops it silently. memberIds is not taken over and stays empty, which means no narrowing by
// member.
BillImageGalleryArgs BillImageGalleryArgs::fromSearch(const SearchCriteria &c)
{
    BillImageGalleryArgs a;
    a.keyword = c.keyword;
    a.dateFilter = c.dateFilter;
    a.books = c.books;
    a.moneyFilter = c.moneyFilter;
    a.typesFilter = c.typesFilter;
    a.sourceFilter = c.sourceFilter;
    a.assetsFilter = c.assetsFilter;
    a.tagsFilter = c.tagsFilter;
    a.categoriesFilter = c.categoriesFilter;
    a.billFlagFilter = c.billFlagFilter;
    a.onlyNoAsset = c.onlyNoAsset;
    a.onlyNoTags = c.onlyNoTags;
    a.includeSubCategory = c.includeSubCategory;
    a.sortByTimeDesc = c.sortByTimeDesc;
    a.exactSearch = c.exactSearch;
    a.includeNotCount = c.includeNotCount;
    a.includeNotBudget = c.includeNotBudget;
    return a;
}

// Conditions without a parameter keep the struct's defaults, such as all types, newest first and
// sub-categories included.
BillImageGalleryArgs BillImageGalleryArgs::fromStatistics(DateFilter date, QList<Book> books,
    std::optional<TagsFilter> tags, std::optional<CategoriesFilter> categories, QSet<QString> memberIds)
{
    BillImageGalleryArgs a;
    a.dateFilter = std::move(date);
    a.books = std::move(books);
    a.tagsFilter = std::move(tags);
    a.categoriesFilter = std::move(categories);
    a.memberIds = std::move(memberIds);
    return a;
}

SearchCriteria BillImageGalleryArgs::toCriteria() const
{
    SearchCriteria c;
    c.keyword = keyword;
    c.dateFilter = dateFilter;
    c.books = books;
    c.moneyFilter = moneyFilter;
    c.typesFilter = typesFilter;
    c.sourceFilter = sourceFilter;
    // Set here because the loader counts its pages in bills: bills without images would use up
    // places in a page and add nothing to it.
    c.imageFilter = ImageFilter(1);
    c.assetsFilter = assetsFilter;
    c.tagsFilter = tagsFilter;
    c.categoriesFilter = categoriesFilter;
    c.billFlagFilter = billFlagFilter;
    c.memberIds = memberIds;
    c.onlyNoAsset = onlyNoAsset;
    c.onlyNoTags = onlyNoTags;
    c.includeSubCategory = includeSubCategory;
    c.sortByTimeDesc = sortByTimeDesc;
    c.exactSearch = exactSearch;
    c.includeNotCount = includeNotCount;
    c.includeNotBudget = includeNotBudget;
    return c;
}

namespace BillImageMapper {

// The two later keys keep items with equal times from changing places when the loader sorts again
// after a page: at the same time, image 1 of bill 7 comes before image 0 of bill 9. sortByTimeDesc
// has no influence here.
bool itemBefore(const BillImageItem &a, const BillImageItem &b)
{
    if (a.time != b.time)
        return a.time > b.time;
    if (a.billId != b.billId)
        return a.billId < b.billId;
    return a.imageIndex < b.imageIndex;
}

QList<BillImageItem> fromBills(const QList<Bill> &bills)
{
    QList<BillImageItem> out;
    for (const Bill &bill : bills) {
        if (!bill.images || bill.images->isEmpty())
            continue;
        BillImageItem common;
        common.billId = bill.id;
        common.billType = bill.type;
        // When the bill has a currency extra, its srcValue is the amount shown, and so also the
        // amount the text search compares with.
        const auto currency = bill.getCurrencyExtra();
        common.money = currency ? currency->srcValue : bill.money;
        common.currencySymbol = CurrencyHelper::getBillCurrencySymbol(bill);
        // The category's own name wins; catename fills in when there is no category or it has no
        // name.
        common.categoryName = bill.category && bill.category->name ? bill.category->name : bill.catename;
        common.time = bill.time;
        common.accountText = bill.getDescInfo();
        common.remark = bill.remark;
        if (bill.tagList)
            for (const Tag &t : *bill.tagList)
                if (!t.name.isEmpty())
                    common.tagNames << t.name;
        common.userName = bill.userName;
        // The index counts empty entries too, so a key follows the position in the bill's own
        // list: bill 42 with an empty second image out of three gives 42_0 and 42_2. The loader
        // tells items apart by these keys when it merges pages.
        for (int i = 0; i < bill.images->size(); ++i) {
            const QString &image = bill.images->at(i);
            if (image.isEmpty())
                continue;
            BillImageItem item = common;
            item.key = QString::number(bill.id) + QLatin1Char('_') + QString::number(i);
            item.largeUrl = Bill::parseLargeImage(image);
            item.mediumUrl = Bill::parseMediumImage(image);
            item.imageIndex = i;
            out << std::move(item);
        }
    }
    std::stable_sort(out.begin(), out.end(), itemBefore);
    return out;
}

} // namespace BillImageMapper

namespace BillImageMonthGrouper {

// Sections appear in the order their first item is met, so items sorted newest first give the
// newest month first. Items of one month need not be adjacent to land in the same section.
QList<BillImageMonthSection> group(const QList<BillImageItem> &items)
{
    QList<BillImageMonthSection> sections;
    QHash<QString, int> at;
    for (const BillImageItem &item : items) {
        // The month is that of the local date, so an item near midnight at a month's end can fall
        // in another month under another time zone.
        const QDate d = QDateTime::fromSecsSinceEpoch(item.time).date();
        const QString key = QString::number(d.year()) + QLatin1Char('-')
            + QString::number(d.month()).rightJustified(2, QLatin1Char('0'));
        auto it = at.find(key);
        if (it == at.end()) {
            BillImageMonthSection s;
            s.key = key;
            // The title's month is filled in below, once the count is known.
            s.title = QString::number(d.year()) + QStringLiteral("年") + QString::number(d.month());
            // Keeps the index and not a pointer, because the list may move its sections when it
            // grows.
            it = at.insert(key, int(sections.size()));
            sections << s;
        }
        sections[*it].items << item;
    }
    for (BillImageMonthSection &s : sections)
        s.title += QStringLiteral("月 · ") + QString::number(s.items.size()) + QStringLiteral(" 张");
    return sections;
}

} // namespace BillImageMonthGrouper

namespace BillImageSearchFilter {

namespace {
// lowerQuery must already be in lower case; only the text is converted here.
bool galleryTextHas(const std::optional<QString> &text, const QString &lowerQuery)
{
    return text && !text->isEmpty() && text->toLower().contains(lowerQuery);
}
} // namespace

QList<BillImageItem> filter(const QList<BillImageItem> &items, const QString &query)
{
    const QString q = query.trimmed();
    if (q.isEmpty())
        return items;
    // Amounts get their own copy of the query: ¥1,200 becomes 1200, while the text fields are
    // compared with the signs still in place.
    QString amount = q;
    for (const QString &sign :
        { QStringLiteral("¥"), QStringLiteral("￥"), QStringLiteral("元"), QStringLiteral(",") })
        amount.remove(sign);
    amount = amount.trimmed();
    const QString text = q.toLower();
    QList<BillImageItem> out;
    for (const BillImageItem &item : items) {
        bool hit = galleryTextHas(item.categoryName, text) || galleryTextHas(item.remark, text)
            || galleryTextHas(item.accountText, text) || galleryTextHas(item.userName, text);
        if (!hit)
            for (const QString &tag : item.tagNames)
                if (!tag.isEmpty() && tag.toLower().contains(text)) {
                    hit = true;
                    break;
                }
        // A query of signs alone, such as ¥, leaves the amount empty, and every text contains the
        // empty string, so without this check all items would match. Both spellings are needed:
        // 12.50 is found only in the two-decimal form of 12.5, and 12.345 only in the plain form.
        if (!hit && !amount.isEmpty())
            hit = doubleToText(item.money).contains(amount) || toFixedText(item.money, 2).contains(amount);
        if (hit)
            out << item;
    }
    return out;
}

} // namespace BillImageSearchFilter
