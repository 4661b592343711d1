/*
 * Checks how the bill filters describe themselves as a key and a value, and how buildFilterParams
 * joins several of them into one JSON text. Small helpers make an asset, a tag or a category from
 * an id, since those ids are what the expected values are built from. Text filters go through one
 * table of TextFilter pointers, while integer filters and the static choice titles are checked
 * apart from it.
 */
#include "bean/filter/assets_filter.h"
#include "bean/filter/book_filter.h"
#include "bean/filter/book_member_filter.h"
#include "bean/filter/category_filter.h"
#include "bean/filter/currency_filter.h"
#include "bean/filter/date_filter.h"
#include "bean/filter/image_filter.h"
#include "bean/filter/keyword_filter.h"
#include "bean/filter/money_filter.h"
#include "bean/filter/sort_filter.h"
#include "bean/filter/source_filter.h"
#include "bean/filter/tag_group_filter.h"
#include "bean/filter/tags_filter.h"
#include "bean/filter/types_filter.h"

#include <gtest/gtest.h>

namespace {

Asset asset(qint64 id)
{
    Asset a(QStringLiteral("u1"));
    a.assetId = id;
    return a;
}

Tag tag(const char *id)
{
    Tag t;
    t.id = QString::fromLatin1(id);
    return t;
}

Category category(qint64 id)
{
    Category c(0);
    c.id = id;
    return c;
}

TEST(BaseFilter, KeysAndValuesOfEveryTextFilter)
{
    // The second id has 19 digits, more than a double can hold exactly, so the expected text also
    // shows that ids are written as whole 64-bit numbers.
    BookFilter books(Book(12, "u1"));
    books.addBook(Book(1734567890123456789LL, "u2"));
    // Both members belong to book 12 and differ by user id; the value keeps the order in which
    // they were added, u7 before u3, and is not sorted.
    BookMemberFilter members(BookMember(12, "A", "u7"));
    members.addMember(BookMember(12, "B", "u3"));
    // Asset 5 is given as the single asset and again in the list, yet the expected value 5,9 names
    // it once.
    const AssetsFilter assets(false, asset(5), { asset(9), asset(5) });
    CurrencyFilter currency;
    Currency cny;
    cny.symbol = "CNY";
    currency.add(cny);
    TypesFilter types;
    types.add(0);
    types.add(5);
    // The flag makes this a single-select filter, which also changes its key from types to type.
    TypesFilter single(true);
    single.add(1);
    TagsFilter tags(false, { tag("t1"), tag("t2") });
    TagGroup group;
    group.id = "g1";
    CategoryFilter cates;
    cates.add(category(272));
    cates.add(category(528));
    const KeywordFilter keyword(QStringLiteral("taxi"));
    const KeywordFilter noKeyword;
    // A money range without bounds still writes a pair, -1.0,-1.0, where an unset keyword writes
    // an empty text.
    const MoneyFilter unset;
    const MoneyFilter bounds(10, 99.5);
    const SortFilter ascending(4, true);
    const SortFilter initial;
    const TagGroupFilter tagGroup(group);
    const BookFilter noBooks;
    const BookMemberFilter noMembers;
    const AssetsFilter noAssets;

    // Holding base pointers sends both calls through the TextFilter interface; the table owns
    // nothing, so the filters above must outlive it.
    struct Case {
        const TextFilter *filter;
        const char *key;
        const char *value;
    } cases[] = {
        { &books, "books", "12,1734567890123456789" },
        { &members, "members", "u7,u3" },
        { &assets, "assets", "5,9" },
        { &currency, "currency", "CNY" },
        { &types, "types", "0,5" },
        { &single, "type", "1" },
        { &keyword, "keyword", "taxi" },
        { &noKeyword, "keyword", "" },
        { &unset, "moneyrange", "-1.0,-1.0" },
        { &bounds, "moneyrange", "10.0,99.5" },
        { &ascending, "sort", "4,1" },
        { &initial, "sort", "0,0" },
        { &tags, "tags", "t1,t2" },
        { &tagGroup, "tag_group", "g1" },
        { &cates, "cates", "272,528" },
        { &noBooks, "books", "" },
        { &noMembers, "members", "" },
        { &noAssets, "assets", "" },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.filter->getKey(), c.key) << c.key << " " << c.value;
        EXPECT_EQ(c.filter->getValue(), c.value) << c.key << " " << c.value;
    }
}

TEST(BaseFilter, IntegerFilters)
{
    EXPECT_EQ(SourceFilter(122).getKey(), "source");
    EXPECT_EQ(SourceFilter(122).getValue(), 122);
    // Without an argument the value is -1, the same code that has the title All in ChoiceTitles.
    EXPECT_EQ(SourceFilter().getValue(), -1);
    EXPECT_EQ(ImageFilter(1).getKey(), "images");
    EXPECT_EQ(ImageFilter().getValue(), -1);
}

TEST(BaseFilter, ParamsKeepListOrderAndLetALaterKeyReplaceInPlace)
{
    const DateFilter march = DateFilter::create(2025, 3);
    const SortFilter sort(2, false);
    const KeywordFilter first(QStringLiteral("a"));
    const KeywordFilter second(QStringLiteral("b \"quoted\""));
    // The null entry is skipped. Both keyword filters share a key, so the second value replaces
    // the first but keeps its place ahead of month and sort, and its inner quotes are escaped.
    EXPECT_EQ(TextFilter::buildFilterParams({ &first, nullptr, &march, &sort, &second }),
        R"({"keyword":"b \"quoted\"","month":"2025,3","sort":"2,0"})");
}

TEST(BaseFilter, ChoiceTitles)
{
    struct Case {
        int value;
        const char *title;
    } sources[] = {
        { 0, "Manual" },
        { 1, "Import" },
        { 120, "Recurring" },
        { 121, "Installment" },
        { 122, "Auto Record" },
        { -1, "All" },
        { 7, "All" },
    };
    // Code 7 has no title of its own and falls back to All, just as -1 does.
    for (const Case &c : sources)
        EXPECT_EQ(SourceFilter::getTitle(c.value), c.title) << c.value;
    Case images[] = { { 1, "With images" }, { 0, "No images" }, { -1, "All" }, { 2, "All" } };
    for (const Case &c : images)
        EXPECT_EQ(ImageFilter::getTitle(c.value), c.title) << c.value;
}

} // namespace
