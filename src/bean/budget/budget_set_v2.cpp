/*
 * Keeps the budgets of a period grouped for display and their limits consistent. refresh() and
 * addCategory() finish with order(), which rebuilds the list, the id sets and the display flags;
 * addFull() edits the whole-book entry in place. Limits are only raised to cover what lies beneath
 * them, children under a root and categories under the whole book. Pointers to the whole-book
 * budget point into the list and do not outlive a change to it.
 */
#include "bean/budget/budget_set_v2.h"

#include "common/money/decimal.h"

#include <QHash>
#include <algorithm>

namespace {

qint64 keyOf(const UserBudget &b)
{
    if (b.cateid)
        return *b.cateid;
    return b.category && b.category->id ? *b.category->id : -1;
}

// Reads category without a check, so callers test isChildCategoryBudget() first.
qint64 parentOf(const UserBudget &b)
{
    return b.category->parentId.value_or(-1);
}

} // namespace

void BudgetGroup::add(const UserBudget &sub)
{
    if (!subs)
        subs = QList<UserBudget>();
    subs->append(sub);
}

BudgetSetV2::BudgetSetV2(DateFilter filter_)
    : filter(std::move(filter_))
{
}

BudgetSetV2 &BudgetSetV2::refresh(const std::optional<QList<UserBudget>> &list)
{
    budgets = list.value_or(QList<UserBudget>());
    order();
    return *this;
}

const UserBudget *BudgetSetV2::getFullBudget() const
{
    for (const UserBudget &b : budgets)
        if (b.isFull())
            return &b;
    return nullptr;
}

UserBudget *BudgetSetV2::fullBudget()
{
    for (UserBudget &b : budgets)
        if (b.isFull())
            return &b;
    return nullptr;
}

double BudgetSetV2::getTotalCateLimit() const
{
    const UserBudget *full = getFullBudget();
    return full ? full->totalCateLimit : 0;
}

bool BudgetSetV2::addFull(const UserBudget &budget, double amount)
{
    if (!budget.isFull())
        return false;
    const auto pair = getLimitAndUsedOfCategory(budgets);
    // Asking for 1000 while the categories sum to 1400 stores 1400.
    const double limit = std::max(amount, pair.first);
    // An existing whole-book budget keeps its id and other fields; the one passed in is used just
    // when there is none.
    if (!fullBudget())
        budgets.prepend(budget);
    UserBudget *full = fullBudget();
    full->money = limit;
    full->setTotalCateLimitAndUsed(pair);
    return true;
}

bool BudgetSetV2::addCategory(UserBudget budget, double amount)
{
    if (!budget.isCategory() || !budget.category)
        return false;
    budget.money = amount;
    const auto found = std::find_if(budgets.begin(), budgets.end(),
        [&budget](const UserBudget &b) { return b.isCategory() && b.cateid == budget.cateid; });
    if (found != budgets.end()) {
        // copyData takes over limit and used amount, so the entry already listed keeps its budget
        // id.
        if (amount > 0)
            found->copyData(budget);
        else
            budgets.erase(found);
    } else if (amount > 0) {
        budgets.append(budget);
    }
    // A root limit set too low is corrected here: 500 above children of 300 and 400 becomes 700.
    order();
    return true;
}

Pair<double, double> BudgetSetV2::getLimitAndUsedOfCategory(const QList<UserBudget> &list)
{
    double limit = 0;
    double used = 0;
    // Roots are collected in a pass of their own, so a child listed before its root is still
    // recognized. A root of 1800 with children of 200 and 800 counts 1800; without that root the
    // children count 1000.
    QSet<qint64> roots;
    for (const UserBudget &b : list) {
        if (!b.isRootCategoryBudget())
            continue;
        roots.insert(keyOf(b));
        limit = Decimal::add(limit, b.money);
        used = Decimal::add(used, b.used);
    }
    for (const UserBudget &b : list) {
        if (!b.isChildCategoryBudget() || roots.contains(parentOf(b)))
            continue;
        limit = Decimal::add(limit, b.money);
        used = Decimal::add(used, b.used);
    }
    return Pair(limit, used);
}

void BudgetSetV2::order()
{
    noParentCateIds.clear();
    std::optional<UserBudget> full;
    QList<qint64> keys;
    QHash<qint64, BudgetGroup> groups;
    // The first whole-book budget wins. Of two roots with one key, the later data takes the
    // earlier position. A category budget that is neither root nor child does not reach the new
    // list.
    for (const UserBudget &b : budgets) {
        if (b.isFull()) {
            if (!full)
                full = b;
        } else if (b.isRootCategoryBudget()) {
            const qint64 key = keyOf(b);
            if (!groups.contains(key))
                keys << key;
            groups[key] = BudgetGroup { b, std::nullopt };
        }
    }
    QList<UserBudget> orphans;
    for (const UserBudget &b : budgets) {
        if (!b.isChildCategoryBudget())
            continue;
        UserBudget child = b;
        // Display flags are recomputed on every ordering, so a budget that
        // moved (its root removed, a sibling added) never keeps a stale one.
        child.isLastSub = false;
        const auto group = groups.find(parentOf(child));
        if (group != groups.end()) {
            group->add(child);
        } else {
            orphans << child;
            noParentCateIds.insert(keyOf(child));
        }
    }
    // Category budgets need a whole-book entry above them; it starts at 0 and is raised to their
    // sum below. An empty list stays empty.
    if ((!groups.isEmpty() || !orphans.isEmpty()) && !full)
        full = UserBudget::newFullBudget(filter, 0);

    QList<UserBudget> ordered;
    if (full)
        ordered << *full;
    for (const qint64 key : keys) {
        BudgetGroup &g = groups[key];
        double subLimit = 0;
        if (g.subs)
            for (const UserBudget &s : *g.subs)
                subLimit += s.money; // a plain sum, compared with the root's own limit
        g.head.money = std::max(g.head.money, subLimit);
        g.head.hasSub = g.subs && !g.subs->isEmpty();
        ordered << g.head;
        if (g.head.hasSub) {
            g.subs->last().isLastSub = true;
            ordered << *g.subs;
        }
    }
    ordered << orphans;
    budgets = ordered;
    rootCateIds = QSet<qint64>(keys.begin(), keys.end());

    // Must follow the loop above, because root limits may have just grown and the sum has to
    // include that. Removing a category does not lower this limit again.
    if (UserBudget *f = fullBudget()) {
        const auto pair = getLimitAndUsedOfCategory(budgets);
        f->money = std::max(f->money, pair.first);
        f->setTotalCateLimitAndUsed(pair);
    }
}
