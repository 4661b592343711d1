/*
 * Builds the summary cells above the statistics, the explaining texts behind them, the cell grid's
 * shape and the decision to offer a year's statistics. cells() gives each cell a tap kind and an
 * argument telling its owner what to open; the tip functions write the matching texts from the
 * same figures. All amounts pass through getValue(), so a cell and its tip format money alike.
 * Nothing is stored between calls.
 */
#include "core/statistics/stat_summary_rules.h"

#include "common/time/clock.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"

#include <QDate>
#include <QStringList>

#include <cmath>

namespace stat_summary_rules {
QString line(const QString &label, const QString &value)
{
    return label + S::common_colon() + value;
}

// Keeps the raw amount beside its formatted text. The defaults make a plain cell that does not
// react to taps.
SummaryCell money(const QString &caption, double amount, const std::optional<QString> &currency,
    SummaryTap tap = SummaryTap::None, int arg = 0, const QString &sheetTitle = QString())
{
    SummaryCell c;
    c.caption = caption;
    c.valueText = StatSummaryRules::getValue(currency, amount);
    c.amount = amount;
    c.tap = tap;
    c.arg = arg;
    c.sheetTitle = sheetTitle;
    return c;
}
} // namespace stat_summary_rules

QString StatSummaryRules::getValue(const std::optional<QString> &currency, double amount)
{
    return formatMoney(amount, -1, CurrencyHelper::getCurrencySign(currency));
}

// The list order is the display order. Spend, income and balance are always there, even at 0; the
// cells after them appear only when they have something to show.
QList<SummaryCell> StatSummaryRules::cells(
    const TimeRangeStatistics &statistics, const std::optional<QString> &currency)
{
    using stat_summary_rules::money;
    const StatSet &s = statistics.statSet;
    QList<SummaryCell> out;

    // Without any of these parts the cell gets no tap.
    const bool spendTaps
        = s.baoxiaoSpend > 0 || s.transferFee > 0 || s.zhaiwuLixiSpend > 0 || s.refundSpend > 0;
    SummaryCell spend
        = money(S::spend(), s.totalSpend(), currency, spendTaps ? SummaryTap::SpendTip : SummaryTap::None);
    spend.a11yCaption = S::total_spend();
    out << spend;

    const bool incomeTaps = s.baoxiaoIncome > 0 || s.refundIncome > 0 || s.zhaiwuLixiIncome > 0;
    SummaryCell income = money(
        S::income(), s.totalIncome(), currency, incomeTaps ? SummaryTap::IncomeTip : SummaryTap::None);
    income.a11yCaption = S::total_income();
    out << income;

    // Always tappable, since its tip shows the subtraction behind the figure.
    SummaryCell balance = money(S::balance(), s.jieYu(), currency, SummaryTap::BalanceTip);
    balance.a11yCaption = S::all_default_balance();
    out << balance;

    // Left out when the statistics have no average, the same condition under which averageTip()
    // gives none.
    if (const auto average = statistics.getAverageSpend())
        out << money(average->getTitleStr(), average->statSet.totalSpend(), currency, SummaryTap::AverageTip);

    // For the type sheets the argument is the bill type to list.
    if (s.transfer > 0)
        out << money(
            S::transfer(), s.transfer, currency, SummaryTap::TypeSheet, Bill::Transfer, S::transfer());
    if (s.creditHuanKuan > 0)
        out << money(S::credit_huankuan(), s.creditHuanKuan, currency, SummaryTap::TypeSheet,
            Bill::CreditRepay, S::credit_huankuan());
    // The total passes 0 to the same tap target for which the two cells below pass 1.
    if (s.totalBaoXiao > 0) {
        SummaryCell c = money(S::baoxiao(), s.totalBaoXiao, currency, SummaryTap::BxManage, 0);
        c.a11yCaption = S::baoxiao_total();
        out << c;
    }
    if (s.baoxiaoIncome > 0)
        out << money(S::baoxiao_income(), s.baoxiaoIncome, currency, SummaryTap::BxManage, 1);
    if (s.baoxiaoSpend > 0)
        out << money(S::baoxiao_spend(), s.baoxiaoSpend, currency, SummaryTap::BxManage, 1);
    if (s.transferFee > 0)
        out << money(
            S::fee(), s.transferFee, currency, SummaryTap::FeeSheet, 1, QStringLiteral("含手续费账单"));
    if (s.coupon > 0)
        out << money(
            S::coupon_short(), s.coupon, currency, SummaryTap::FeeSheet, 0, QStringLiteral("含优惠账单"));
    if (s.refund > 0)
        out << money(S::refund_title(), s.refund, currency, SummaryTap::TypeSheet, Bill::Refund,
            S::refund_title_records());
    // This cell and the next share tap kind and argument, so only the sheet title tells them
    // apart.
    if (s.refundIncome > 0)
        out << money(S::refund_income_title(), s.refundIncome, currency, SummaryTap::RefundDiffSheet, 0,
            S::refund_income_title());
    if (s.refundSpend > 0)
        out << money(S::refund_spend_title(), s.refundSpend, currency, SummaryTap::RefundDiffSheet, 0,
            S::refund_spend_title());
    const double notCount = s.totalFlagCount();
    // Compared with 0 rather than tested for being above it, so a negative sum gets its cell too.
    if (notCount != 0)
        out << money(S::bill_flag_not_count_short(), notCount, currency, SummaryTap::FlagSheet, 0,
            S::bill_flag_not_count_short());
    // Absolute values keep opposite signs from cancelling out: 30 and -30 give 60, where a plain
    // sum of 0 would hide the cell.
    const double notBudget = std::abs(s.totalFlagBoth) + std::abs(s.totalFlagNotBudget);
    if (notBudget != 0)
        out << money(S::bill_flag_not_budget_short(), notBudget, currency, SummaryTap::FlagSheet, 1,
            S::bill_flag_not_budget_short());
    if (s.imageCount > 0) {
        // Built by hand because it shows a count: money() would format it as an amount with a
        // currency sign.
        SummaryCell c;
        c.caption = S::image();
        c.valueText = QString::number(s.imageCount);
        c.tap = SummaryTap::Gallery;
        c.a11yLabel = S::a11y_stat_image_count(int(s.imageCount));
        out << c;
    }
    return out;
}

// The total and the pure spending are always listed; fee and the other parts follow only when
// above 0, so the tip has two to five lines.
QString StatSummaryRules::spendTip(const StatSet &s, const std::optional<QString> &currency)
{
    using stat_summary_rules::line;
    QStringList lines { line(S::total_spend(), getValue(currency, s.totalSpend())),
        line(S::total_pure_spend(), getValue(currency, s.pureSpend)) };
    if (s.transferFee > 0)
        lines << line(S::fee(), getValue(currency, s.transferFee));
    if (s.baoxiaoSpend > 0)
        lines << line(S::baoxiao_spend(), getValue(currency, s.baoxiaoSpend));
    if (s.refundSpend > 0)
        lines << line(S::refund_spend_title(), getValue(currency, s.refundSpend));
    return lines.join(QLatin1Char('\n'));
}

// Works like spendTip(), with two to four lines.
QString StatSummaryRules::incomeTip(const StatSet &s, const std::optional<QString> &currency)
{
    using stat_summary_rules::line;
    QStringList lines { line(S::total_income(), getValue(currency, s.totalIncome())),
        line(S::total_pure_income(), getValue(currency, s.pureIncome)) };
    if (s.baoxiaoIncome > 0)
        lines << line(S::baoxiao_income(), getValue(currency, s.baoxiaoIncome));
    if (s.refundIncome > 0)
        lines << line(S::refund_income_title(), getValue(currency, s.refundIncome));
    return lines.join(QLatin1Char('\n'));
}

QString StatSummaryRules::balanceTip(const StatSet &s, const std::optional<QString> &currency)
{
    using stat_summary_rules::line;
    const QString i = getValue(currency, s.totalIncome());
    const QString sp = getValue(currency, s.totalSpend());
    const QString b = getValue(currency, s.jieYu());
    // The last line spells out the sum, as in "100 - 60 = 40", each figure formatted with the
    // currency. The result comes from the statistics and is not recomputed from the two texts.
    return QStringList { line(S::total_income(), i), line(S::total_spend(), sp),
        line(S::balance(), i + QStringLiteral(" - ") + sp + QStringLiteral(" = ") + b) }
        .join(QLatin1Char('\n'));
}

std::optional<QString> StatSummaryRules::averageTip(
    const TimeRangeStatistics &statistics, const std::optional<QString> &currency)
{
    using stat_summary_rules::line;
    const auto average = statistics.getAverageSpend();
    if (!average)
        return std::nullopt;
    QString count;
    // The grouping names what the average was divided by: days, months or years. Without a
    // grouping the count would have no caption, so there is no tip even though an average exists.
    if (statistics.hasTimeGroupOfDay())
        count = S::day_count();
    else if (statistics.hasTimeGroupOfMonth())
        count = S::month_count();
    else if (statistics.hasTimeGroupOfYear())
        count = S::year_count();
    else
        return std::nullopt;
    return QStringList { line(count, QString::number(average->averageCount)),
        line(S::total_spend(), getValue(currency, statistics.statSet.totalSpend())),
        line(average->getTitleStr(), getValue(currency, average->statSet.totalSpend())) }
        .join(QLatin1Char('\n'));
}

// The widest windows ignore the cell count and the orientation. Between 500 and 1100 more than
// four cells are needed: at 600 in portrait, 5 cells give { 4, 1.5 }, while 4 cells fall through
// to { 2, 0 }.
StatSummaryRules::Grid StatSummaryRules::grid(double windowWidth, bool landscape, int cellCount)
{
    if (windowWidth >= 1100)
        return { 4, 3 };
    if (windowWidth >= 500 && cellCount > 4)
        return { 4, landscape ? 2.5 : 1.5 };
    return { 2, 0 };
}

// Returns the filter's year when its statistics should be offered, else -1. `now` is passed in, so
// the calendar rules can be checked for any day.
int checkShouldShowYearStat(const DateFilter &filter, const QDateTime &now)
{
    const int y = filter.year;
    // Only a whole year qualifies; a filter with a month or without a year is refused.
    if (y <= 0 || filter.month > 0)
        return -1;
    const QDate today = now.date();
    if (y > today.year())
        return -1;
    // In January and February only past years are offered: in February 2026 a 2025 filter gives
    // 2025 and a 2026 filter gives -1.
    if (today.month() <= 2)
        return y < today.year() ? y : -1;
    // Future years are already ruled out, so from 21 December this accepts the current year and
    // any earlier one.
    if (today.month() == 12 && today.day() >= 21)
        return y;
    // From 1 March to 20 December nothing is offered, not even for past years.
    return -1;
}

int checkShouldShowYearStat(const DateFilter &filter)
{
    // The epoch time becomes local time here, so the month and day limits follow the user's own
    // calendar.
    return checkShouldShowYearStat(filter, QDateTime::fromMSecsSinceEpoch(nowMs()));
}
