/*
 * Creates budgets from maps, date filters and categories, and classifies them as whole-book, root
 * or child. The period is held as a type number plus a text, both derived from the same
 * DateFilter. BudgetSetV2 groups by the classification here and feeds the category sums back
 * through setTotalCateLimitAndUsed.
 */
#include "bean/budget/user_budget.h"

#include "bean/filter/date_filter.h"
#include "bean/resource_hosts.h"
#include "common/json/json_field.h"
#include "common/records/record_services.h"
#include "core/session/session_context.h"
#include "generated/l10n/s/budget.h"

#include <stdexcept>

namespace {

constexpr const char *kRecord = "UserBudget";

qint64 currentBookId()
{
    return SessionContext::instance().currentBookId();
}

double readMoney(const Json &map, const char *key)
{
    const auto it = map.find(key);
    return it == map.end() ? 0.0 : parseAsDouble(*it, 0);
}

// Level and parent have to agree with the root and child tests below: parent -1 makes level 1, any
// other parent level 2.
Category demoCategory(qint64 id, const QString &name, const char *icon, qint64 parent)
{
    Category c(0);
    c.id = id;
    c.name = name;
    c.icon = ResourceHosts::resUrl(QLatin1String(icon));
    c.parentId = parent;
    c.level = parent == -1 ? 1 : 2;
    return c;
}

} // namespace

UserBudget::UserBudget(std::optional<qint64> bookid_, std::optional<int> flag_, std::optional<int> type_,
    std::optional<QString> typeinfo_, std::optional<QString> userid_, double money_)
    : userid(std::move(userid_))
    , bookid(bookid_)
    , type(type_)
    , typeinfo(std::move(typeinfo_))
    , flag(flag_)
    , money(money_)
{
}

std::optional<UserBudget> UserBudget::fromJson(const Json &map)
{
    // The presence of "budgetid" is tested, not its value.
    if (!map.is_object() || map.empty() || !map.contains("budgetid"))
        return std::nullopt;
    UserBudget b;
    b.budgetId = optInt(map, "budgetid", kRecord);
    b.userid = optText(map, "userid", kRecord);
    b.bookid = optInt(map, "bookid", kRecord);
    b.type = optInt<int>(map, "type", kRecord);
    b.typeinfo = optText(map, "typeinfo", kRecord);
    b.flag = optInt<int>(map, "flag", kRecord);
    b.cateid = optInt(map, "cateid", kRecord);
    b.money = readMoney(map, "money");
    b.createtimeInSec = optInt(map, "createtime", kRecord);
    b.used = readMoney(map, "used");
    b.totalCateUsed = readMoney(map, "totalCateUsed");
    const auto count = map.find("count");
    b.count = count == map.end() ? 0 : parseAsInt<int>(*count, 0);
    if (map.contains("category"))
        b.category = Category::fromJson(map["category"]);
    return b;
}

// Used amounts, count and category are left out, so a budget read back from this map has them at 0
// or none.
Json UserBudget::toJson() const
{
    Json j = Json::object();
    j["budgetid"] = jsonOf(budgetId);
    j["userid"] = jsonOf(userid);
    j["bookid"] = jsonOf(bookid);
    j["type"] = jsonOf(type);
    j["typeinfo"] = jsonOf(typeinfo);
    j["flag"] = jsonOf(flag);
    j["cateid"] = jsonOf(cateid);
    j["money"] = money;
    j["createtime"] = jsonOf(createtimeInSec);
    return j;
}

// Year 2024 with month 3 gives 1, 2024 with month 0 gives 2, and a filter without a year gives -1.
int UserBudget::buildTypeByFilter(const DateFilter &filter)
{
    if (filter.year > 0 && filter.month > 0)
        return 1;
    if (filter.year < 1 || filter.month > 0)
        return -1;
    return 2;
}

// The text is none in just the cases where buildTypeByFilter gives -1. The month is not padded:
// March 2024 is "2024,3".
std::optional<QString> UserBudget::buildTypeInfo(const DateFilter &filter)
{
    if (filter.year > 0 && filter.month > 0)
        return QString::number(filter.year) + u',' + QString::number(filter.month);
    if (filter.year > 0)
        return QString::number(filter.year);
    return std::nullopt;
}

UserBudget UserBudget::newFullBudget(const DateFilter &filter, double limit)
{
    return UserBudget(
        currentBookId(), 1, buildTypeByFilter(filter), buildTypeInfo(filter), recordLoginUserId(), limit);
}

UserBudget UserBudget::newCategoryBudget(const QString &userId, qint64 bookId, int type,
    const std::optional<QString> &typeinfo, const Category &category, int count, double limit, double used)
{
    UserBudget b(bookId, 2, type, typeinfo, userId, limit <= 0 ? 100 : limit);
    b.category = category;
    // Copied from the category because BudgetSetV2 finds and replaces budgets by cateid.
    b.cateid = category.id;
    b.count = count;
    b.used = used;
    return b;
}

QList<UserBudget> UserBudget::buildDemoList(const DateFilter &filter)
{
    const int type = filter.year < 1 || filter.month < 1 ? 2 : 1;
    const auto info = buildTypeInfo(filter);
    struct Row {
        qint64 id;
        QString name;
        const char *icon;
        qint64 parent;
        int count;
        double limit;
        double used;
    };
    // The figures fit together: the children of 528 have limits 200 + 800 + 800 = 1800 and used
    // amounts 50 + 200 + 200 = 450, equal to their root's. Row 277 is overspent, 1000.35 against
    // 400.
    const Row rows[] = {
        { 272, S::budget_demo_category_sancan(), "cateic_yinshi.png", -1, 12, 800, 600 },
        { 273, S::budget_demo_category_gouwu(), "cateic_gouwu.png", -1, 6, 2200, 180 },
        { 528, S::budget_demo_category_jiaotong(), "cateic_jiaotong.png", -1, 11, 1800, 450 },
        { 274, S::budget_demo_category_ditie(), "ic_cate2_ditie2.png", 528, 3, 200, 50 },
        { 275, S::budget_demo_category_gongjiao(), "ic_cate2_gongjiao.png", 528, 4, 800, 200 },
        { 276, S::budget_demo_category_chuzuche(), "ic_cate2_dache.png", 528, 4, 800, 200 },
        { 277, S::budget_demo_category_lvxing(), "cateic_lvxing.png", -1, 5, 400, 1000.35 },
    };
    QList<UserBudget> list;
    // The 300 is less than the root limits, 800 + 2200 + 1800 + 400 = 5200, so
    // BudgetSetV2::refresh raises it to 5200.
    list << newFullBudget(filter, 300);
    for (const Row &r : rows)
        list << newCategoryBudget(QString(), -1, type, info, demoCategory(r.id, r.name, r.icon, r.parent),
            r.count, r.limit, r.used);
    return list;
}

// The parent must be exactly -1; a category with no parent id at all is not a root here.
bool UserBudget::isRootCategoryBudget() const
{
    return isCategory() && category && category->level == 1 && category->parentId == -1;
}

// Needs a category with a positive parent id, which lets BudgetSetV2 read the parent without
// further checks.
bool UserBudget::isChildCategoryBudget() const
{
    return isCategory() && category && category->level == 2 && category->parentId && *category->parentId > 0;
}

// Clears the category total as well, so setTotalCateLimitAndUsed has to come after this call, not
// before.
void UserBudget::setUseData(int count_, double used_)
{
    count = count_;
    used = used_;
    totalCateUsed = 0;
}

// Identity, count and category stay as they are; just the two amounts change.
void UserBudget::copyData(const UserBudget &other)
{
    money = other.money;
    used = other.used;
}

// Expects limit first and used second, as getLimitAndUsedOfCategory returns them. getHasUsed()
// relies on both: with category limits of 5200, a limit of 6000 reports used, while 5200 reports
// totalCateUsed.
void UserBudget::setTotalCateLimitAndUsed(const Pair<double, double> &pair)
{
    totalCateLimit = pair.first;
    totalCateUsed = pair.second;
}
