/*
 * Loads the budgets of a book for a period, works out how much of them the bills have used, and
 * saves an edited list. listByDateFilter gathers budgets, bills and missing categories in that
 * order, then leaves the arithmetic to applyUsage, which does no database work itself. Bills come
 * through functions that setSources must have registered; without them no spending is counted.
 * Flag 1 marks the budget of the whole book and flag 2 that of one category. Reading and saving
 * derive type and typeInfo from the date filter in the same way, so they address the same rows.
 */
#include "database/user_budget_dao.h"

#include "bean/budget/budget_set_v2.h"
#include "common/money/decimal.h"
#include "database/category_dao.h"
#include "database/dao_support.h"
#include "utils/logger/logger.h"

#include <QDebug>
#include <QHash>
#include <QMap>

#include <cmath>

const QString UserBudgetDao::kTable = QStringLiteral("user_budget");

namespace {

// One shared instance, created at first use, so it exists however early setSources is called.
UserBudgetSources &sources()
{
    static UserBudgetSources s;
    return s;
}

// Goes through two-decimal text, so 0.1 + 0.2 gives 0.3 and not 0.30000000000000004.
double round2(double v)
{
    return toFixedText(v, 2).toDouble();
}

std::vector<Json> budgetRows(
    SqlConnection &c, const QString &userId, qint64 bookId, int type, const std::optional<QString> &typeInfo)
{
    QStringList items;
    QVariantList args;
    // The user narrows the rows for book id -1 alone; with other ids the book decides.
    if (bookId == -1) {
        items << QStringLiteral("userid=?");
        args << userId;
    }
    items << QStringLiteral("bookid=?") << QStringLiteral("type=?");
    args << bookId << type;
    if (typeInfo) {
        items << QStringLiteral("typeinfo=?");
        args << *typeInfo;
    } else {
        // A bound null would match no row, so a missing typeInfo needs its own condition.
        items << QStringLiteral("typeinfo is NULL");
    }
    // Ascending "flag" puts the whole-book budget ahead of the category budgets.
    return dao_support::listOn(c, UserBudgetDao::kTable, items, args,
        { { QStringLiteral("flag"), true }, { QStringLiteral("createtime"), true } }, false);
}

QCoro::Task<std::vector<UserBudget>> readBudgets(
    QString userId, qint64 bookId, int type, std::optional<QString> typeInfo)
{
    return DBProvider::db().run<std::vector<UserBudget>>([=](SqlConnection &c) {
        std::vector<UserBudget> out;
        for (const Json &row : budgetRows(c, userId, bookId, type, typeInfo)) {
            if (auto b = UserBudgetDao::read(row))
                out.push_back(std::move(*b));
        }
        return out;
    });
}

// An id without a readable row is simply absent from the map.
QCoro::Task<QMap<qint64, Category>> readCategories(QList<qint64> ids)
{
    return DBProvider::db().run<QMap<qint64, Category>>([=](SqlConnection &c) {
        QMap<qint64, Category> out;
        for (qint64 id : ids) {
            const auto rows = c.query(CategoryDao::kTable, QStringLiteral("id = ?"), { id }, QString(), 1);
            if (!rows.empty())
                if (auto cat = CategoryDao::read(rows.front()))
                    out.insert(id, *cat);
        }
        return out;
    });
}

} // namespace

void UserBudgetDao::setSources(UserBudgetSources s)
{
    sources() = std::move(s);
}

std::optional<UserBudget> UserBudgetDao::read(const std::optional<Json> &row)
{
    return dao_support::readRecord<UserBudget>(row, [](const Json &r) { return UserBudget::fromJson(r); });
}

// Works in two passes: the bills are first summed by category and for the book, then the budgets
// pick up their sums. `budgets` is the function's own copy, so it can be filled in place.
std::vector<UserBudget> UserBudgetDao::applyUsage(std::vector<UserBudget> budgets,
    const std::vector<Bill> &bills, const std::function<BudgetBillStat(const Bill &)> &statOf,
    const std::function<std::optional<Category>(qint64)> &findCategory)
{
    QHash<qint64, BudgetUsed> used;
    double bookTotal = 0;
    int bookCount = 0;
    double notBudgetTotal = 0;
    for (const Bill &bill : bills) {
        const BudgetBillStat stat = statOf ? statOf(bill) : BudgetBillStat();
        double e = 0;
        if (bill.type == 0 || bill.type == 5 || bill.type == 10) {
            e = stat.totalSpend;
            std::optional<qint64> mainKey = bill.cateid;
            std::optional<qint64> secondKey;
            // A second-level category counts for its parent as well as for itself. A spend of 20
            // in category 12 under parent 3 adds 20 and one bill to both 3 and 12, but just 20 to
            // the book total.
            if (bill.category && bill.category->level == 2 && bill.category->parentId.value_or(-1) > 0) {
                mainKey = *bill.category->parentId;
                secondKey = bill.category->id;
            }
            for (const auto &key : { mainKey, secondKey }) {
                if (!key)
                    continue;
                BudgetUsed &entry = used[*key];
                if (e > 0)
                    entry.amount = Decimal::add(entry.amount, e);
                // The bill counts for its category even when its spend is not positive, unlike in
                // the book's count below.
                entry.count += 1;
            }
        } else if (bill.type == 2 || bill.type == 3) {
            // These types touch no category; a positive fee goes into the book total.
            e = stat.transferFee > 0 ? stat.transferFee : 0;
        }
        if (e > 0) {
            // Rounding after each addition keeps binary fractions from piling up over many bills.
            bookTotal = round2(bookTotal + e);
            bookCount += 1;
        }
        if (bill.extra && bill.extra->isHasFlag(2)) {
            // Absolute values keep opposite signs from cancelling out: -5 and 3 give 8.
            const double f = std::abs(stat.notCountAndNotBudget) + std::abs(stat.notBudgetOnly);
            if (f != 0)
                notBudgetTotal = round2(notBudgetTotal + f);
        }
    }

    std::vector<UserBudget> result;
    // An index and not a pointer, because `result` may move its elements while it grows.
    std::optional<size_t> whole;
    for (UserBudget &b : budgets) {
        if (b.flag == 1) {
            whole = result.size();
            result.push_back(b);
        } else if (b.flag == 2) {
            const BudgetUsed entry = b.cateid ? used.value(*b.cateid) : BudgetUsed();
            // Writes through the reference into `budgets`, which the category totals below are
            // taken from.
            b.setUseData(entry.count, entry.amount);
            if (!b.category && b.cateid && findCategory)
                b.category = findCategory(*b.cateid);
            // A category budget whose category cannot be found is left out of the result.
            if (!b.category)
                continue;
            result.push_back(b);
        }
    }
    if (whole) {
        UserBudget &w = result[*whole];
        w.used = bookTotal;
        w.count = bookCount;
        // Has to follow the loop, when the category budgets carry their use. The list is built
        // from `budgets`, so it also holds those left out of the result.
        QList<UserBudget> all(budgets.begin(), budgets.end());
        w.setTotalCateLimitAndUsed(BudgetSetV2::getLimitAndUsedOfCategory(all));
        w.notBudgetMoney = notBudgetTotal;
        qCDebug(lcDovane).noquote() << "========预算总支出  " << bookTotal
                                    << "  totalCateUsed=" << w.totalCateUsed
                                    << "  totalCateLimit=" << w.totalCateLimit;
    }
    return result;
}

QCoro::Task<std::vector<UserBudget>> UserBudgetDao::listByDateFilter(
    QString userId, Book book, DateFilter filter)
{
    const int type = UserBudget::buildTypeByFilter(filter);
    const std::optional<QString> typeInfo = UserBudget::buildTypeInfo(filter);
    std::vector<UserBudget> budgets = co_await readBudgets(userId, book.bookId, type, typeInfo);
    // No ternary around co_await: GCC 12 mis-builds the temporaries.
    std::vector<Bill> bills;
    // Without budgets the period's bills change nothing: a year of them is
    // not read for an empty answer.
    if (sources().listBillsOfBook && !budgets.empty())
        bills = co_await sources().listBillsOfBook(userId, book, filter);
    // Categories are fetched up front because the lookup passed to applyUsage is an ordinary
    // function and cannot await the database.
    QList<qint64> missing;
    for (const UserBudget &b : budgets) {
        if (b.flag == 2 && !b.category && b.cateid)
            missing << *b.cateid;
    }
    const QMap<qint64, Category> categories = co_await readCategories(missing);
    // Capturing by reference is enough: applyUsage finishes before this frame ends and does not
    // keep the function.
    co_return applyUsage(std::move(budgets), bills, sources().budgetStatOf, [&categories](qint64 id) {
        return categories.contains(id) ? std::optional<Category>(categories.value(id)) : std::nullopt;
    });
}

// Takes the bills of one category from the source and counts them all. Spends are added with their
// sign, so 30 and -10 give 20 over 2 bills.
QCoro::Task<UserBudget> UserBudgetDao::loadCateBudgetStat(
    QString userId, DateFilter filter, UserBudget budget)
{
    const qint64 cateId = budget.cateid.value_or(-1);
    std::vector<Bill> bills;
    if (sources().listBillsOfCategory)
        bills = co_await sources().listBillsOfCategory(userId, cateId, filter);
    double total = 0;
    for (const Bill &bill : bills)
        total += sources().budgetStatOf ? sources().budgetStatOf(bill).totalSpend : 0;
    budget.setUseData(int(bills.size()), total);
    co_return budget;
}

QCoro::Task<bool> UserBudgetDao::saveBudgetList(
    qint64 bookId, DateFilter filter, std::vector<UserBudget> budgets)
{
    const int type = UserBudget::buildTypeByFilter(filter);
    const std::optional<QString> typeInfo = UserBudget::buildTypeInfo(filter);
    // One per key, in list order; a later one wins only when created later.
    std::vector<UserBudget> kept;
    QHash<qint64, size_t> byKey;
    for (const UserBudget &b : budgets) {
        std::optional<qint64> key;
        // -1 is the key of the whole-book budget, category budgets go by category id, and other
        // flags are not saved.
        if (b.flag == 1)
            key = -1;
        else if (b.flag == 2)
            key = b.cateid.value_or(-1);
        if (!key)
            continue;
        const auto it = byKey.constFind(*key);
        // Two budgets for category 7 created at 100 and 200 leave the second, in the place of the
        // first. Equal times keep the earlier entry, and a missing time counts as 0.
        if (it == byKey.cend()) {
            byKey.insert(*key, kept.size());
            kept.push_back(b);
        } else if (b.createtimeInSec.value_or(0) > kept[*it].createtimeInSec.value_or(0)) {
            kept[*it] = b;
        }
    }
    // Categories that came along with the budgets are stored too, one row per id.
    QMap<qint64, Json> categories;
    for (const UserBudget &b : kept) {
        if (b.flag == 2 && b.category && b.cateid)
            categories.insert(*b.cateid, b.category->toDbJson());
    }
    const std::vector<Json> rows = dao_support::dbRows(kept);
    const std::vector<Json> categoryRows(categories.begin(), categories.end());
    return DBProvider::db().run<bool>([=](SqlConnection &c) {
        try {
            c.transaction([&] {
                // With a typeInfo, the period's old rows go first, so a budget taken off the list
                // does not survive the save.
                if (typeInfo)
                    c.remove(kTable, QStringLiteral("bookid=? AND type=? AND typeinfo=?"),
                        { bookId, type, *typeInfo });
                dao_support::saveOn(c, kTable, rows);
                dao_support::saveOn(c, CategoryDao::kTable, categoryRows);
            });
        } catch (const DbError &e) {
            qWarning().noquote() << "预算保存失败" << e.what();
            return false;
        }
        qCDebug(lcDovane).noquote() << "========保存的预算 " << rows.size() << " 保存分类 "
                                    << categoryRows.size();
        return true;
    });
}
