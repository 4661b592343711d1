/*
 * Turns budget figures, periods and book data into the captions, amounts and flags that budget
 * cards and rows show. The functions keep no state and can be called in any order; absent input
 * yields a fixed text, none or false, depending on the function.
 */
#include "core/budget/budget_view_rules.h"

#include "common/deploy/deploy_settings.h"
#include "common/money/decimal.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"

#include <cmath>

namespace BudgetViewRules {

Ring ringOf(double used, double limit)
{
    Ring r;
    r.left = Decimal::sub(limit, used);
    // With limit 200 and used 50, left is 150 and ratio 0.75, the share left. With used 300, left
    // is -100 and ratio 1.5, the share used. The limit test keeps the division away from zero.
    if (limit > 0)
        r.ratio = r.left >= 0 ? r.left / limit : used / limit;
    // Spending exactly the limit gives left 0 and ratio 0, which is not over.
    r.over = r.ratio > 1;
    r.drawn = std::min(r.ratio, 1.0);
    r.caption = r.over ? S::budget_money_overflow() : S::common_money_left();
    const double shown = std::abs(r.left);
    // 100 is formatted with no decimals, 12.5 with two; 0 is kept out of the whole numbers and
    // also gets two.
    const bool whole = shown != 0 && std::floor(shown) == shown;
    r.amount = formatMoney(shown, -1, QString(), whole ? 0 : 2);
    return r;
}

QString fullTitle(const std::optional<QString> &bookName)
{
    const QString book = bookName && !bookName->isEmpty() ? *bookName : S::book_default_name();
    return S::budget_total() + QStringLiteral(" · ") + book;
}

QString fullSummaryLine(const UserBudget *full)
{
    if (!full)
        return S::budget_not_set();
    const QString total = S::budget_total_prefix() + QStringLiteral(":") + formatMoney(full->money);
    const double used = full->getHasUsed();
    if (used > 0)
        return total + QStringLiteral(" | ") + S::budget_total_spend_prefix() + QStringLiteral(":")
            + formatMoney(used);
    return total;
}

std::optional<QString> fullDateLine(const DateFilter &period, const std::optional<BookConfig> &config)
{
    if (!period.isMonthFilter() || !config || !config->isCustomMonth())
        return std::nullopt;
    const std::optional<QString> range = BookConfig::getRangDisplay(config, period.year, period.month);
    if (!range)
        return std::nullopt;
    return S::date() + QStringLiteral(":") + *range;
}

QString categoryDetailLine(const UserBudget &budget)
{
    const QString total = S::budget_total_prefix() + QStringLiteral(":") + formatMoney(budget.money);
    if (budget.count < 1)
        return total;
    return total + QStringLiteral(" | ") + QString::number(budget.count) + S::budget_count_suffix()
        + QStringLiteral("(") + formatMoney(budget.used) + QStringLiteral(")");
}

std::optional<QDate> autoCopyStartDate(const DateFilter &period, const QDate &today)
{
    if (period.isYearFilter())
        return period.year > today.year() ? std::optional(QDate(period.year, 1, 1)) : std::nullopt;
    if (period.isMonthFilter()) {
        // The year is compared first: seen from November, February of the next year is later
        // although 2 is less than 11. The month running now is not later.
        const bool later
            = period.year > today.year() || (period.year == today.year() && period.month > today.month());
        return later ? std::optional(QDate(period.year, period.month, 1)) : std::nullopt;
    }
    return std::nullopt;
}

bool isIndented(const UserBudget &budget, bool withoutParent)
{
    if (!budget.category || withoutParent)
        return false;
    // A missing parent id reads as -1 and so counts as having no parent; level 2 alone does not
    // indent.
    return budget.category->level == 2 && budget.category->parentId.value_or(-1) > 0;
}

QString guideUrl()
{
    QString url = DeploySettings::value(QStringLiteral("guide_budget_url")).trimmed();
    // A configured address that is blank after trimming falls back to a page on the help host.
    if (url.isEmpty())
        url = QStringLiteral("https://") + DeploySettings::value(QStringLiteral("help_docs_host"))
            + QStringLiteral("/budget.html");
    // The page opens in the user's browser: never over plain http.
    if (url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        url = QStringLiteral("https://") + url.mid(7);
    return url;
}

} // namespace BudgetViewRules
