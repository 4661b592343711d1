/*
 * Turns amounts into the shares, texts, colours and slices of the ranking rows and pies. The
 * functions are pure, so they can be called in any order. Both pies take their colours from
 * rowColor() and their percentages from categoryShareText(), which, unlike shareText(), has no
 * lower cut-off.
 */
#include "core/statistics/stat_ranking_rules.h"

#include "common/money/decimal.h"
#include "core/chart/stat_share.h"
#include "utils/date_utils.h"

#include <cmath>

double StatRankingRules::share(double value, double total)
{
    // Written as a negation so that a NaN total is refused along with 0 and negative totals.
    if (!(total > 0) || !std::isfinite(value))
        return 0;
    return value / total;
}

QString StatRankingRules::shareText(double share)
{
    // A NaN share also ends here. 0.019 gives " <2%", and 0.02 is the first share shown as a
    // number.
    if (!(share >= 0.02))
        return QStringLiteral(" <2%");
    return u' ' + formatSharePercent(share);
}

double StatRankingRules::barFraction(double share)
{
    // A share of 0 gets 0.01 too, so its row still has a bar.
    return share < 0.005 ? 0.01 : share;
}

QColor StatRankingRules::rowColor(int type, int index)
{
    return chartPaletteColor(type == 1 ? 1 : 0, index);
}

std::optional<double> StatRankingRules::momDelta(double value, std::optional<double> lastValue, bool showMoM)
{
    if (!lastValue || !showMoM)
        return std::nullopt;
    // The threshold is on the plain difference: rounded first, half a cent
    // would already count as a cent.
    if (std::abs(value - *lastValue) < 0.01)
        return std::nullopt;
    // Positive for a rise: 120 against 100 gives 20.
    return Decimal::sub(value, *lastValue);
}

bool StatRankingRules::isFavourable(int type, bool up, bool moneyColorFlag)
{
    // Switch on: a rise in income and a fall in expense are good news.
    const bool good = type == 1 ? up : !up;
    // With the switch off the answer is reversed: a rise in expense is not good, which gives false
    // with the switch on and true with it off.
    return good == moneyColorFlag;
}

QString StatRankingRules::periodValueText(double amount, const QString &sign)
{
    // The size decides, so large negative amounts are shortened as well. Exactly 1000000 stays in
    // full; 2500000 is formatted as 2.5 with "M" behind it.
    if (std::abs(amount) > 1000000)
        return formatMoney(amount / 1000000, -1, sign) + u'M';
    return formatMoney(amount, -1, sign);
}

QString StatRankingRules::balanceText(double balance, const QString &sign)
{
    const QString text = periodValueText(balance, sign);
    return balance > 0 ? u'+' + text : text;
}

QString StatPieRules::categoryShareText(double value, double total)
{
    if (!(total > 0))
        return QStringLiteral("0%");
    return formatSharePercent(value / total);
}

std::vector<StatPieSlice> StatPieRules::categorySlices(
    const std::vector<CategoryStat> &stats, int type, double total, int colorIndex)
{
    std::vector<StatPieSlice> out;
    if (stats.empty()) {
        StatPieSlice ring;
        // Any value above 0 would do: a lone slice fills the whole ring.
        ring.value = 1;
        ring.placeholder = true;
        out.push_back(ring);
        return out;
    }
    for (size_t i = 0; i < stats.size(); ++i) {
        const CategoryStat &s = stats[i];
        const double spend = s.statSet.totalSpend();
        // Spending comes first whatever `type` is, and income is used only when there is none;
        // `type` merely picks the palette.
        const double value = spend > 0 ? spend : s.statSet.totalIncome();
        StatPieSlice slice;
        slice.value = value;
        // Categories without an amount keep their slice, so colours follow list positions: with
        // `colorIndex` 3 the second category gets entry 4.
        slice.color = StatRankingRules::rowColor(type, colorIndex + static_cast<int>(i));
        slice.name = s.category ? s.category->name.value_or(QString()) : QString();
        slice.shareText = categoryShareText(value, total);
        out.push_back(slice);
    }
    return out;
}

std::vector<StatPieSlice> StatPieRules::memberSlices(
    const std::vector<MemberStat> &members, int type, double total)
{
    std::vector<StatPieSlice> out;
    int place = 0;
    for (const MemberStat &m : members) {
        const double value = m.getValue(type);
        if (!(value > 0))
            continue;
        StatPieSlice slice;
        slice.value = value;
        // The place advances only for members that are kept: amounts 50, 0 and 20 get entries 0
        // and 1. With nobody left the result is empty, without a placeholder.
        slice.color = StatRankingRules::rowColor(type, place++);
        slice.name = m.userName.value_or(QString());
        slice.shareText = categoryShareText(value, total);
        slice.userId = m.userid;
        out.push_back(slice);
    }
    return out;
}
