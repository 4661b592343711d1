/*
 * Pins down how a budget record is read from and written to JSON, how its period follows from a
 * date filter, how the factory functions fill it and which used amount it reports. Budgets and
 * categories come from the BudgetEnv helpers, and the environment also supplies user u1 and book
 * 88 where a call does not pass them. The demo list test additionally swaps the global resource
 * URL provider and the login user before it builds anything.
 */
#include "bean/budget/user_budget.h"
#include "common/json/json_field.h"
#include "support/json_text.h"

#include "bean/filter/date_filter.h"
#include "bean/resource_hosts.h"
#include "core/bean/budget/budget_fixture.h"
#include "generated/l10n/s/budget.h"

namespace {

class UserBudgetTest : public BudgetEnv { };

TEST_F(UserBudgetTest, ReaderNeedsBudgetId)
{
    for (const char *text : { "null", "{}", R"({"bookid":1,"money":20})" })
        EXPECT_FALSE(UserBudget::fromJson(j(text))) << text;
    // Presence of the key decides, not its value: a null budgetid still gives a budget, only one
    // without an id, while the texts above lack the key and give none.
    const auto unsaved = UserBudget::fromJson(j(R"({"budgetid":null,"money":20})"));
    ASSERT_TRUE(unsaved);
    EXPECT_FALSE(unsaved->budgetId);
}

TEST_F(UserBudgetTest, ReaderOfServerMapWithUsedAmounts)
{
    // The id is beyond 2^53, so it would lose digits if it were read through a double. The amounts
    // and count arrive partly as text ("800.5", "7") and partly as numbers, and both must be
    // accepted.
    const auto b
        = UserBudget::fromJson(j(R"({"budgetid":1734567890123456789,"userid":"u1","bookid":5,"type":1,)"
                                 R"("typeinfo":"2024,3","flag":2,"cateid":272,"money":"800.5",)"
                                 R"("createtime":1700000000,"used":"12.3","totalCateUsed":4,"count":"7",)"
                                 R"("category":{"id":272,"type":0,"name":"Food"}})"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->budgetId, 1734567890123456789LL);
    EXPECT_EQ(b->typeinfo, "2024,3");
    EXPECT_DOUBLE_EQ(b->money, 800.5);
    EXPECT_DOUBLE_EQ(b->used, 12.3);
    EXPECT_DOUBLE_EQ(b->totalCateUsed, 4);
    EXPECT_EQ(b->count, 7);
    ASSERT_TRUE(b->category);
    EXPECT_EQ(b->category->name, "Food");

    const auto bare = UserBudget::fromJson(j(R"({"budgetid":3,"category":null})"));
    ASSERT_TRUE(bare);
    EXPECT_DOUBLE_EQ(bare->money, 0);
    EXPECT_EQ(bare->count, 0);
    EXPECT_FALSE(bare->category);
    // The tolerance for numbers in text stops at the id, where "3" in quotes is an error.
    EXPECT_THROW(UserBudget::fromJson(j(R"({"budgetid":"3"})")), JsonFormatError);
}

TEST_F(UserBudgetTest, WriterLeavesOutReadOnlyAndRuntimeFields)
{
    // The used amount of 30 and the fields set below exist only so that the dump can show they are
    // left out.
    UserBudget b = cat(root(272), 100, 30);
    b.budgetId = 9;
    b.createtimeInSec = 1700000000;
    b.count = 4;
    b.totalCateLimit = 5;
    b.hasSub = true;
    const Json out = b.toJson();
    // Comparing the dumped text fixes the key order as well as the values.
    EXPECT_EQ(out.dump(),
        R"({"budgetid":9,"userid":"u1","bookid":88,"type":1,"typeinfo":"2024,3","flag":2,)"
        R"("cateid":272,"money":100.0,"createtime":1700000000})");
    // Compared through JSON because the unwritten fields, such as the used 30, cannot come back.
    const auto back = UserBudget::fromJson(out);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toJson(), out);
    EXPECT_EQ(UserBudget().toJson().dump(),
        R"({"budgetid":null,"userid":null,"bookid":null,"type":null,)"
        R"("typeinfo":null,"flag":null,"cateid":null,"money":0.0,)"
        R"("createtime":null})");
}

TEST_F(UserBudgetTest, PeriodKindAndText)
{
    struct Case {
        const char *name;
        DateFilter filter;
        int type;
        // Empty for a filter that is neither one month nor one year; such a filter has type -1. A
        // month is written without a leading zero, so March is "2024,3".
        std::optional<QString> info;
    } cases[] = {
        { "month", DateFilter::create(2024, 3), 1, QStringLiteral("2024,3") },
        { "december", DateFilter::create(2024, 12), 1, QStringLiteral("2024,12") },
        { "year", DateFilter::newYearFilter(2024), 2, QStringLiteral("2024") },
        { "all", DateFilter(), -1, std::nullopt },
        { "range",
            DateFilter().setTimeRangeFilter(QDateTime::currentDateTime(), QDateTime::currentDateTime()), -1,
            std::nullopt },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(UserBudget::buildTypeByFilter(c.filter), c.type) << c.name;
        EXPECT_EQ(UserBudget::buildTypeInfo(c.filter), c.info) << c.name;
    }
}

TEST_F(UserBudgetTest, Constructors)
{
    // Neither user nor book is passed, so both must be taken from the environment. An omitted
    // limit is 0.
    const UserBudget f = UserBudget::newFullBudget(DateFilter::create(2024, 3), 250);
    EXPECT_EQ(f.flag, 1);
    EXPECT_EQ(f.bookid, 88);
    EXPECT_EQ(f.userid, "u1");
    EXPECT_EQ(f.type, 1);
    EXPECT_EQ(f.typeinfo, "2024,3");
    EXPECT_DOUBLE_EQ(f.money, 250);
    EXPECT_DOUBLE_EQ(UserBudget::newFullBudget(DateFilter::newYearFilter(2024)).money, 0);

    // A limit of zero or less is replaced by 100, whereas the 40 further down is kept.
    for (double limit : { 0.0, -5.0 })
        EXPECT_DOUBLE_EQ(
            UserBudget::newCategoryBudget("u1", 5, 1, "2024,3", root(1), 2, limit, 3).money, 100);
    const UserBudget c = UserBudget::newCategoryBudget("u2", 5, 2, "2024", child(7, 1), 2, 40, 3);
    EXPECT_EQ(c.flag, 2);
    EXPECT_EQ(c.cateid, 7);
    EXPECT_EQ(c.count, 2);
    EXPECT_DOUBLE_EQ(c.money, 40);
    EXPECT_DOUBLE_EQ(c.used, 3);
    EXPECT_EQ(c.userid, "u2");
}

TEST_F(UserBudgetTest, UsedAmounts)
{
    UserBudget f = full(300);
    f.used = 120;
    f.totalCateUsed = 90;
    // The pair holds the categories' limit first and their used amount second. With 300 on both
    // sides the category total of 90 is reported; at 301 the limits differ and the budget's own
    // 120 is used.
    f.setTotalCateLimitAndUsed(Pair(300.0, 90.0));
    EXPECT_DOUBLE_EQ(f.getHasUsed(), 90); // limit equals the category limits
    f.money = 301;
    EXPECT_DOUBLE_EQ(f.getHasUsed(), 120);

    // New use data also resets the category total, here from 90 to 0.
    f.setUseData(3, 44);
    EXPECT_EQ(f.count, 3);
    EXPECT_DOUBLE_EQ(f.used, 44);
    EXPECT_DOUBLE_EQ(f.totalCateUsed, 0);

    UserBudget other = cat(root(1), 70, 12);
    other.count = 9;
    UserBudget target = cat(root(1), 5);
    // Only the limit and used amount are expected to move; the count of 9 must not reach the
    // target.
    target.copyData(other);
    EXPECT_DOUBLE_EQ(target.money, 70);
    EXPECT_DOUBLE_EQ(target.used, 12);
    EXPECT_EQ(target.count, 0);
}

TEST_F(UserBudgetTest, DemoList)
{
    ResourceHosts::setResUrlProvider([](const QString &p) { return "https://res.test/" + p; });
    setLoginUser(QString());
    const auto list = UserBudget::buildDemoList(DateFilter::create(2025, 6));
    const auto yearly = UserBudget::buildDemoList(DateFilter());
    // Cleared before the first ASSERT, since a failing ASSERT leaves the test at once and would
    // keep the provider set for later tests. The icon checks below still expect full URLs, so
    // these must be resolved while the list is built.
    ResourceHosts::setResUrlProvider(nullptr);

    ASSERT_EQ(list.size(), 8);
    EXPECT_EQ(list[0].flag, 1);
    EXPECT_DOUBLE_EQ(list[0].money, 300);
    EXPECT_EQ(list[0].bookid, 88);
    struct Row {
        qint64 id;
        QString name;
        const char *icon;
        // A parent of -1 marks a root category; the three rows with 528 belong to the row with
        // that id.
        qint64 parent;
        int count;
        double limit, used;
    } rows[] = {
        { 272, S::budget_demo_category_sancan(), "cateic_yinshi.png", -1, 12, 800, 600 },
        { 273, S::budget_demo_category_gouwu(), "cateic_gouwu.png", -1, 6, 2200, 180 },
        { 528, S::budget_demo_category_jiaotong(), "cateic_jiaotong.png", -1, 11, 1800, 450 },
        { 274, S::budget_demo_category_ditie(), "ic_cate2_ditie2.png", 528, 3, 200, 50 },
        { 275, S::budget_demo_category_gongjiao(), "ic_cate2_gongjiao.png", 528, 4, 800, 200 },
        { 276, S::budget_demo_category_chuzuche(), "ic_cate2_dache.png", 528, 4, 800, 200 },
        { 277, S::budget_demo_category_lvxing(), "cateic_lvxing.png", -1, 5, 400, 1000.35 },
    };
    for (int i = 0; i < 7; ++i) {
        // Shifted by one because entry 0 is the full budget, which has no row.
        const UserBudget &b = list[i + 1];
        const Row &r = rows[i];
        EXPECT_EQ(b.flag, 2) << r.id;
        EXPECT_EQ(b.cateid, r.id);
        // Unlike the full budget with book 88, the demo category budgets belong to no real book.
        EXPECT_EQ(b.bookid, -1);
        EXPECT_EQ(b.userid, "");
        EXPECT_EQ(b.type, 1);
        EXPECT_EQ(b.typeinfo, "2025,6");
        EXPECT_EQ(b.count, r.count) << r.id;
        EXPECT_DOUBLE_EQ(b.money, r.limit) << r.id;
        EXPECT_DOUBLE_EQ(b.used, r.used) << r.id;
        ASSERT_TRUE(b.category);
        EXPECT_EQ(b.category->name, r.name);
        EXPECT_EQ(b.category->icon, "https://res.test/" + QString::fromLatin1(r.icon));
        EXPECT_EQ(b.category->parentId, r.parent);
        EXPECT_EQ(b.category->level, r.parent == -1 ? 1 : 2);
        EXPECT_EQ(b.category->type, 0);
    }
    // An empty filter gives type 2 without a period text here, although buildTypeByFilter returns
    // -1 for the same filter.
    EXPECT_EQ(yearly[1].type, 2);
    EXPECT_FALSE(yearly[1].typeinfo);
}

} // namespace
