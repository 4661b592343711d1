/*
 * Picks the strings of one month row from its statistics: the filter decides which amount and
 * label go on the right and whether the subtitle carries the month's total after the bill count.
 */
#include "core/baoxiao/baoxiao_month_texts.h"

#include "generated/l10n/s.h"
#include "utils/date_utils.h"

BaoxiaoMonthTexts baoxiaoMonthTexts(const StatSet &stat, BXFilterType filter, const QString &sign)
{
    BaoxiaoMonthTexts t;
    const QString count = S::common_gong2() + QString::number(stat.totalBaoXiaoCount) + S::common_bi();
    const QString total = formatMoney(stat.totalBaoXiao, -1, sign);
    // Any filter value other than OnlyHas shows the amount not yet reimbursed.
    if (filter == BXFilterType::OnlyHas) {
        t.amount = formatMoney(stat.hasBaoXiao, -1, sign);
        t.label = S::baoxiao_ed();
    } else {
        t.amount = formatMoney(stat.notBaoXiao, -1, sign);
        t.label = S::baoxiao_not();
    }
    t.subtitle = filter == BXFilterType::Not
        ? count
        : count + S::common_comma() + S::total_low_case() + QStringLiteral(" ") + total;
    return t;
}
