/*
 * Turns a period's statistics into the cards of a share list. The category builder first settles
 * which kind to show, then sorts and numbers the cards; the member builder keeps the order it is
 * given. Both take ratio and colour from the same helpers. A card keeps its ratio unclamped,
 * because formatSharePercent and shareFillWidth clamp what they are given.
 */
#include "core/chart/stat_share.h"

#include "common/money/decimal.h"

#include <algorithm>
#include <cmath>
#include <optional>

const std::vector<QColor> &expenseChartPalette()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const std::vector<QColor> colors { QColor::fromRgba(0xFFFD663F), QColor::fromRgba(0xFFFDA93D),
        QColor::fromRgba(0xFF28C384), QColor::fromRgba(0xFF92D66B), QColor::fromRgba(0xFF448AFF),
        QColor::fromRgba(0xFF03A9F4), QColor::fromRgba(0xFF00BFA5), QColor::fromRgba(0xFF80CBC4),
        QColor::fromRgba(0xFF8C9EFF), QColor::fromRgba(0xFFB388FF), QColor::fromRgba(0xFFFC65D5) };
    return colors;
}

const std::vector<QColor> &incomeChartPalette()
{
    static const std::vector<QColor> colors { QColor::fromRgba(0xFF00C853), QColor::fromRgba(0xFF0091EA),
        QColor::fromRgba(0xFF00BFA5), QColor::fromRgba(0xFFFF7043), QColor::fromRgba(0xFFFFAB00),
        QColor::fromRgba(0xFF00B0FF), QColor::fromRgba(0xFF00BFA5), QColor::fromRgba(0xFF42A5F5),
        QColor::fromRgba(0xFF5C6BC0), QColor::fromRgba(0xFF7E57C2), QColor::fromRgba(0xFFFF80AB),
        QColor::fromRgba(0xFF8C9EFF), QColor::fromRgba(0xFF607D8B) };
    return colors;
}

QColor chartPaletteColor(int kind, int row)
{
    const auto &p = kind == 1 ? incomeChartPalette() : expenseChartPalette();
    const int n = static_cast<int>(p.size());
    // The second modulo keeps negative rows in range: with 11 colours, row -1 gives (-1 + 11) % 11
    // = 10, the last colour, and row 11 wraps to 0.
    return p[((row % n) + n) % n];
}

QString formatSharePercent(double ratio)
{
    // Tested before the clamp, which would let a NaN through. An infinite ratio also reads "0%",
    // not "100%".
    if (!std::isfinite(ratio))
        return QStringLiteral("0%");
    return toFixedText(std::clamp(ratio, 0.0, 1.0) * 100, 2) + QLatin1Char('%');
}

double shareFillWidth(double ratio, double width)
{
    const double v = std::isfinite(ratio) ? std::clamp(ratio, 0.0, 1.0) : 0.0;
    // The upper bound is raised to 0 for a negative width, since std::clamp is undefined when its
    // bounds are reversed; such a width gives no fill.
    return std::clamp(v * width, 0.0, std::max(width, 0.0));
}

double shareRatio(double value, double total)
{
    return total > 0 ? value / total : 0;
}

int resolveShareShowType(int showType, bool hasExpense, bool hasIncome, std::optional<int> singleCategoryType)
{
    // A single category decides even when the period has no entry of its type. Otherwise the
    // caller's showType counts only when both kinds or neither are present; one kind alone is
    // shown whatever was asked.
    if (singleCategoryType)
        return *singleCategoryType;
    if (hasExpense && hasIncome)
        return showType;
    if (hasExpense)
        return 0;
    if (hasIncome)
        return 1;
    return showType;
}

#include "core/config/server_host_config.h"
#include "currency/currency_helper.h"
#include "utils/date_utils.h"

QString otherCategoryIconUrl()
{
    return ServerHostConfig::getResUrl(QStringLiteral("/cateic_other.png"));
}

CategoryShareList buildCategoryShareList(const CategoryStatsByType &stats, const StatSet &totals,
    int showType, const std::optional<Category> &singleCategory)
{
    CategoryShareList out;
    out.kind = resolveShareShowType(showType, stats.contains(0), stats.contains(1),
        singleCategory ? std::optional<int>(singleCategory->type) : std::nullopt);
    // The switch depends on how many types the period holds, even when a single category has fixed
    // the kind.
    out.showSwitch = stats.size() > 1;
    const int statType = singleCategory ? singleCategory->type : out.kind;
    // The divisor comes from the period's totals and is not summed from the cards. Any type other
    // than 0 is measured against income.
    const double total = statType != 0 ? totals.totalIncome() : totals.totalSpend();
    const auto *ofType = stats.find(statType);
    // kind and showSwitch are already filled in, so a period without categories still returns
    // them, with no cards.
    if (!ofType || ofType->isEmpty())
        return out;
    std::vector<const CategoryStat *> sorted;
    for (const auto &[id, s] : *ofType)
        sorted.push_back(&s);
    // The sort is stable, so categories of equal value keep their order from stats and do not swap
    // places or colours between calls.
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const CategoryStat *a, const CategoryStat *b) { return a->getValue() > b->getValue(); });
    const QString sign = CurrencyHelper::getBaseCurrencySign(QStringLiteral("¥"));
    for (int n = 0; n < static_cast<int>(sorted.size()); ++n) {
        const CategoryStat &s = *sorted[n];
        ShareCard c;
        c.row = n;
        c.value = s.getValue();
        c.ratio = shareRatio(c.value, total);
        // The colour follows the rank after sorting, so the largest category takes the first
        // colour of the palette.
        c.color = chartPaletteColor(out.kind, n);
        c.name = s.category && s.category->name ? *s.category->name : QString();
        // The fixed icon steps in for a missing category, a missing icon and an empty icon address
        // alike.
        c.iconUrl = s.category && s.category->icon && !s.category->icon->isEmpty() ? *s.category->icon
                                                                                   : otherCategoryIconUrl();
        c.withSub = s.hasSubList();
        c.amountText = formatMoney(c.value, -1, sign);
        out.cards.push_back(std::move(c));
    }
    return out;
}

std::vector<ShareCard> buildMemberShareCards(const TimeRangeStatistics &statistics, int type)
{
    std::vector<ShareCard> out;
    if (!statistics.memberStats)
        return out;
    // Uses the same type as getValue below, so a member's value is divided by the total of its own
    // kind.
    const double total = type != 0 ? statistics.statSet.totalIncome() : statistics.statSet.totalSpend();
    const QString sign = CurrencyHelper::getCommonCurrencySign();
    int n = 0;
    for (const MemberStat &m : *statistics.memberStats) {
        ShareCard c;
        c.row = n;
        c.value = m.getValue(type);
        c.ratio = shareRatio(c.value, total);
        // Members are not sorted here, so the colour depends on the position in memberStats and
        // not on the amount.
        c.color = chartPaletteColor(type, n);
        c.name = m.userName.value_or(QString());
        c.amountText = formatMoney(c.value, -1, sign);
        c.member = m;
        out.push_back(std::move(c));
        ++n;
    }
    return out;
}
