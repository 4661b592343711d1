/*
 * Checks the search rules as plain functions from criteria to a result, without a presenter, view
 * or database. The first two tests are tables: each case changes a fresh criteria object through
 * its own function, and the case name is printed on failure. The other two fix how a chosen type
 * expands and how criteria are translated into a database query. Much of the coverage is about
 * values that look set but must not act as a condition, such as empty filters, zero flags and -1
 * bounds.
 */
#include "core/search/search_criteria.h"
#include "search_test_support.h"

#include <gtest/gtest.h>

namespace {

Bill searchBill(qint64 id, std::optional<qint64> cate = std::nullopt, qint64 flag = 0,
    std::optional<QStringList> tags = std::nullopt, const char *user = "me")
{
    Bill b;
    b.id = id;
    b.cateid = cate;
    b.userid = QString::fromUtf8(user);
    // The extra part is created only when there is something to put in it. A bill can thus lack it
    // altogether, have it without tags, or have it with an empty tag list, and the no-tags rule
    // has to accept all three.
    if (flag != 0 || tags) {
        BillExtra e;
        e.flag = flag;
        e.tagIDs = tags;
        b.extra = e;
    }
    return b;
}

using search_test::categoryWithId;
using search_test::idsOf;

} // namespace

TEST(SearchRules, NarrowingByCategoriesFlagsNoTagsAndMembersKeepsOrder)
{
    // The flags 0, 1, 3, 2, 1 cover neither bit, each bit alone and both together. Bill 4 has no
    // category and bill 2 has an empty tag list, for the cases where absent and empty values
    // matter.
    const QList<Bill> bills { searchBill(1, 10, 0, std::nullopt, "a"),
        searchBill(2, 11, 1, QStringList {}, "b"), searchBill(3, 10, 3, QStringList { "t" }, "a"),
        searchBill(4, std::nullopt, 2, std::nullopt, "b"), searchBill(5, 12, 1, QStringList { "t" }, "a") };
    struct Case {
        const char *name;
        std::function<void(SearchCriteria &)> set;
        QList<qint64> expected;
    };
    const std::vector<Case> cases {
        { "nothing narrows", [](SearchCriteria &) {}, { 1, 2, 3, 4, 5 } },
        { "empty category list narrows nothing",
            [](SearchCriteria &c) { c.categoriesFilter = CategoriesFilter(); }, { 1, 2, 3, 4, 5 } },
        { "categories by exact id",
            [](SearchCriteria &c) {
                // Bills 1 and 3 have category 10 and bill 5 has 12. Bill 4, without a category,
                // drops out as soon as a category filter has entries.
                c.categoriesFilter = CategoriesFilter({ categoryWithId(10), categoryWithId(12) });
            },
            { 1, 3, 5 } },
        { "flag 0 narrows nothing", [](SearchCriteria &c) { c.billFlagFilter = BillFlagFilter(0); },
            { 1, 2, 3, 4, 5 } },
        { "flag 1", [](SearchCriteria &c) { c.billFlagFilter = BillFlagFilter(1); }, { 2, 3, 5 } },
        { "both flags need both bits", [](SearchCriteria &c) { c.billFlagFilter = BillFlagFilter(3); },
            { 3 } },
        { "no tags keeps an empty list", [](SearchCriteria &c) { c.onlyNoTags = true; }, { 1, 2, 4 } },
        { "members", [](SearchCriteria &c) { c.memberIds = { QStringLiteral("b") }; }, { 2, 4 } },
        { "all combined",
            [](SearchCriteria &c) {
                // The conditions are joined by "and": the categories leave 1, 2 and 3, flag 1
                // leaves 2 and 3, and no tags then drops 3, which leaves 2.
                c.categoriesFilter = CategoriesFilter({ categoryWithId(10), categoryWithId(11) });
                c.billFlagFilter = BillFlagFilter(1);
                c.onlyNoTags = true;
            },
            { 2 } },
    };
    for (const Case &c : cases) {
        SearchCriteria criteria;
        c.set(criteria);
        // Comparing id lists also checks the order, so narrowing must not rearrange the bills.
        EXPECT_EQ(idsOf(search_rules::narrow(bills, criteria)), c.expected) << c.name;
    }
}

TEST(SearchRules, MoreFilterAppliedCountsEveryOptionButKeywordExactAndSort)
{
    struct Case {
        const char *name;
        std::function<void(SearchCriteria &)> set;
        bool applied;
    };
    // The two money bounds differ at zero: a minimum of 0 counts as a filter while a maximum of 0
    // does not, and -1 means unset for both. The last three switches start as true, so turning
    // them off is what counts.
    const std::vector<Case> cases {
        { "start values", [](SearchCriteria &) {}, false },
        { "keyword, exact and order do not count",
            [](SearchCriteria &c) {
                // All three are changed in one case, so the result stays false only if none of
                // them counts.
                c.keyword = QStringLiteral("x");
                c.exactSearch = true;
                c.sortByTimeDesc = false;
            },
            false },
        { "an unset amount range", [](SearchCriteria &c) { c.moneyFilter = MoneyFilter(-1, -1); }, false },
        { "minimum 0", [](SearchCriteria &c) { c.moneyFilter = MoneyFilter(0, -1); }, true },
        { "maximum 0 is unset", [](SearchCriteria &c) { c.moneyFilter = MoneyFilter(-1, 0); }, false },
        { "one type", [](SearchCriteria &c) { c.typesFilter.types = { 1 }; }, true },
        { "source all", [](SearchCriteria &c) { c.sourceFilter = SourceFilter(-1); }, false },
        { "source manual", [](SearchCriteria &c) { c.sourceFilter = SourceFilter(0); }, true },
        { "with images", [](SearchCriteria &c) { c.imageFilter = ImageFilter(1); }, true },
        { "an account filter without accounts", [](SearchCriteria &c) { c.assetsFilter = AssetsFilter(); },
            false },
        { "an empty category filter", [](SearchCriteria &c) { c.categoriesFilter = CategoriesFilter(); },
            false },
        { "flag bits 0", [](SearchCriteria &c) { c.billFlagFilter = BillFlagFilter(0); }, false },
        { "flag bit 2", [](SearchCriteria &c) { c.billFlagFilter = BillFlagFilter(2); }, true },
        { "no account", [](SearchCriteria &c) { c.onlyNoAsset = true; }, true },
        { "no tags", [](SearchCriteria &c) { c.onlyNoTags = true; }, true },
        { "subcategories off", [](SearchCriteria &c) { c.includeSubCategory = false; }, true },
        { "not counted left out", [](SearchCriteria &c) { c.includeNotCount = false; }, true },
        { "not in budget left out", [](SearchCriteria &c) { c.includeNotBudget = false; }, true },
    };
    for (const Case &c : cases) {
        // Start values for each case, so an option set by one case cannot leak into the next.
        SearchCriteria criteria;
        c.set(criteria);
        EXPECT_EQ(search_rules::hasMoreFilterApplied(criteria), c.applied) << c.name;
    }
}

TEST(SearchRules, LoanDebtTypeExpandsAndOtherTypesStayAsChosen)
{
    // Built as a single choice on purpose, so the check below shows that expanding turns it into a
    // multiple choice.
    TypesFilter chosen(true);
    chosen.add(search_rules::kLoanDebtType);
    const TypesFilter expanded = search_rules::expandTypes(chosen);
    // The list comparison fixes the order as well as the members, with the chosen type itself kept
    // in front.
    EXPECT_EQ(expanded.types, (QList<int> { 679, 6, 7, 11, 10, 9, 4 }));
    EXPECT_FALSE(expanded.singleSelect) << "the page's filter is a multiple choice";
    TypesFilter income(true);
    income.add(1);
    EXPECT_EQ(search_rules::expandTypes(income).types, QList<int> { 1 });
}

TEST(SearchRules, QueryCarriesTheDatabaseCriteria)
{
    SearchCriteria c;
    c.keyword = QStringLiteral("lunch");
    Book a;
    a.bookId = 7;
    Book b;
    // A negative book id is a value like others here: it must reach the query beside 7 and not be
    // filtered out.
    b.bookId = -1;
    c.books = { a, b };
    c.dateFilter = DateFilter::create(2024, 3);
    c.moneyFilter = MoneyFilter(5, -1);
    // Match mode "all" with no tags: the mode alone must not produce a tag condition.
    c.tagsFilter = TagsFilter(false, {}, TagMatchMode::all);
    c.onlyNoAsset = true;
    c.exactSearch = true;
    c.sortByTimeDesc = false;
    const BillSearchQuery q = search_rules::toBillSearchQuery(c, QStringLiteral("u1"));
    EXPECT_EQ(q.userId, QStringLiteral("u1"));
    EXPECT_EQ(q.keyword, QStringLiteral("lunch"));
    EXPECT_EQ(q.bookIds, (QList<qint64> { 7, -1 }));
    // Stops the test before the range is dereferenced below, since it can be unset.
    ASSERT_TRUE(q.range);
    // Compared with the filter's own bounds instead of fixed seconds, so the check does not depend
    // on the time zone of the machine.
    EXPECT_EQ(q.range->start, c.dateFilter.getStartDayInSec());
    EXPECT_EQ(q.range->end, c.dateFilter.getEndDayInSec());
    ASSERT_TRUE(q.money);
    EXPECT_EQ(q.money->first, 5);
    EXPECT_TRUE(q.tagIds.isEmpty()) << "a tag filter without tags is no tag condition";
    EXPECT_TRUE(q.noAsset);
    EXPECT_TRUE(q.exact);
    EXPECT_FALSE(q.newestFirst);
    // Default criteria have no date restriction, which the query expresses as an absent range and
    // not as a very wide one.
    EXPECT_FALSE(search_rules::toBillSearchQuery(SearchCriteria(), QString()).range) << "all time";
}
