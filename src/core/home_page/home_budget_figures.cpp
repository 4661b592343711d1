/*
 * Turns budget sets into the numbers and texts of the budget card, the compare chart and the
 * category table. figuresOf comes first for the card: its limit and dailyBudget decide whether
 * todaysSpend looks for today's group at all. The chart and the table are worked out from the
 * budgets directly. The functions keep no state, and the current time is passed in.
 */
#include "core/home_page/home_budget_figures.h"

#include "common/money/decimal.h"
#include "common/time/local_date.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"

#include <cmath>

namespace HomeBudgetFigures {

// With a limit of 100, 30 used gives 70 / 100 = 0.7, and 130 used gives 130 / 100 = 1.3. The bar
// thus shrinks to 0 at the limit and jumps above 1 once it is passed.
double progressOf(double limit, double used, double left)
{
    if (limit <= 0)
        return 0;
    return left >= 0 ? left / limit : used / limit;
}

BudgetCardFigures figuresOf(const BudgetSetV2 &set, const std::optional<BookConfig> &config, qint64 nowSec)
{
    BudgetCardFigures f;
    if (set.filter.isYearFilter())
        f.title = S::budget_year();
    else if (set.filter.isMonthFilter())
        f.title = S::budget_month();
    else
        f.title = S::budget_manage_title_short();
    const UserBudget *full = set.getFullBudget();
    // Without a whole-book budget the numbers keep their zeros and dailyBudget stays unset, so
    // todaysSpend gives 0 for this card.
    if (!full) {
        f.leftLine = f.leftLineShort = f.rightLine = S::budget_not_set();
        f.semantics = S::budget_total() + QStringLiteral(" ") + S::budget_not_set();
        return f;
    }
    f.hasFull = true;
    f.limit = full->money;
    f.used = full->getHasUsed();
    f.left = Decimal::sub(f.limit, f.used);
    f.progress = progressOf(f.limit, f.used, f.left);
    f.over = f.progress > 1;
    // The label already says whether money is left or overspent, so the amount is shown without
    // its sign.
    const QString amount = formatMoney(std::abs(f.left));
    f.leftLineShort
        = (f.left >= 0 ? S::common_money_left() : S::budget_money_overflow()) + QStringLiteral(":") + amount;
    f.rightLine = S::budget_total_prefix() + QStringLiteral(":") + formatMoney(f.limit);
    const auto range = BookConfig::getTimeRangeByDateFilter(set.filter, config);
    // A daily share exists only inside the period, both ends included, and with money left. On the
    // 21st of a month ending on the 30th, 200 left is spread over 10 days, 20 each.
    if (f.limit > 0 && nowSec >= range[0] && nowSec <= range[1] && f.left > 0) {
        // Calendar days from today to the period's last day, today included.
        const qint64 days = fromSeconds(nowSec).date().daysTo(fromSeconds(range[1]).date()) + 1;
        if (days > 0)
            f.dailyBudget = f.left / double(days);
    }
    f.leftLine = f.leftLineShort;
    if (f.dailyBudget)
        f.leftLine += QStringLiteral(" | ") + S::budget_left_average(formatMoney(*f.dailyBudget));
    f.semantics
        = S::budget_total() + QStringLiteral(" ") + f.leftLineShort + QStringLiteral("  ") + f.rightLine;
    return f;
}

double todaysSpend(const HomePageDataList &list, const BudgetCardFigures &figures, qint64 nowSec)
{
    if (!list.dayList)
        return 0;
    return todaysSpend(PeriodDaySums::of(*list.dayList), figures, nowSec);
}

double todaysSpend(const PeriodDaySums &days, const BudgetCardFigures &figures, qint64 nowSec)
{
    // An unset dailyBudget also covers an overspent or used-up budget, so the result is 0 there
    // even if something was spent today.
    if (figures.limit <= 0 || !figures.dailyBudget)
        return 0;
    const QDate today = fromSeconds(nowSec).date();
    for (const PeriodDaySums::Day &day : days.days)
        if (fromSeconds(day.time).date() == today)
            return day.statSet.totalSpend();
    return 0;
}

CompareData compareData(const QList<UserBudget> &budgets)
{
    CompareData d;
    int n = 0;
    for (const UserBudget &b : budgets) {
        ++n;
        const double spent = b.isFull() ? b.getHasUsed() : b.used;
        d.groups.push_back(
            { n, spent, b.money, b.category ? b.category->name.value_or(QString()) : QString() });
        // Both extremes start at 0, so the chart's range includes 0 even when all the values are
        // above it.
        d.largest = std::max({ d.largest, spent, b.money });
        d.smallest = std::min({ d.smallest, spent, b.money });
    }
    const double interval = (d.largest - d.smallest) / 5;
    // Five steps span the range: 0 to 500 gives 100. With no budgets or only zeros the interval
    // stays unset rather than 0.
    if (interval > 0)
        d.gridInterval = interval;
    return d;
}

QString compareTooltip(double spent, double amount)
{
    QString text = QStringLiteral("支出 ") + formatMoney(spent) + QStringLiteral("\n预算 ")
        + formatMoney(amount) + QStringLiteral("\n");
    if (spent <= amount)
        text += QStringLiteral("可用 ") + formatMoney(Decimal::sub(amount, spent));
    else
        text += QStringLiteral("超额 ") + formatMoney(Decimal::sub(spent, amount));
    return text;
}

std::vector<TableRow> tableRows(const BudgetSetV2 &set)
{
    std::vector<TableRow> rows;
    for (const UserBudget &b : set.budgets) {
        // Whole-book budgets are skipped here so that the total is added once, as the last row.
        // That row leaves its budget field empty.
        if (b.isFull())
            continue;
        TableRow r;
        const double left = Decimal::sub(b.money, b.used);
        r.cells
            = QStringList { b.category ? b.category->name.value_or(QStringLiteral("-")) : QStringLiteral("-"),
                  QString::number(b.count), formatMoney(b.money), formatMoney(b.used), formatMoney(left) };
        r.lastCellWarns = left <= 0;
        r.budget = b;
        rows.push_back(std::move(r));
    }
    if (const UserBudget *full = set.getFullBudget()) {
        TableRow r;
        const double used = full->getHasUsed();
        const double left = Decimal::sub(full->money, used);
        r.cells = QStringList { S::budget_total(), QString::number(full->count), formatMoney(full->money),
            formatMoney(used), formatMoney(left) };
        r.lastCellWarns = left <= 0;
        r.total = true;
        rows.push_back(std::move(r));
    }
    return rows;
}

} // namespace HomeBudgetFigures
