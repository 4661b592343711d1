/*
 * Works out what a single-statistic page shows from an already loaded bill list: the header cells,
 * the day or month bars, the tag slices and the texts beside them. A show-type rule first settles
 * whether spending or income is displayed, and that type then goes into the bar or slice builder;
 * type 0 is spending and 1 is income. Bars for two states can be blended for a transition. The
 * second group of functions handles the date panel, mapping presets and hand-picked days to date
 * filters and telling which preset matches the current one.
 */
#include "core/statistics/single_stat_chart_rules.h"

#include "bean/billlist/bill_groups.h"
#include "bean/book_config.h"
#include "common/money/decimal.h"
#include "core/chart/stat_share.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace single_stat_chart_rules {
// Header amounts carry the base currency sign, whereas dayTooltip and the slice labels call
// formatMoney without it.
QString moneyText(double v)
{
    return formatMoney(v, -1, CurrencyHelper::getBaseCurrencySign());
}

SingleStatHeaderCell cell(const QString &caption, const QString &value)
{
    SingleStatHeaderCell c;
    c.caption = caption;
    c.value = value;
    return c;
}

// The last line spells out the division, so the user can follow the figure: a total of 100.0 over
// 4 bills reads 100.0/4= followed by the average. All arguments are finished text and nothing is
// computed here.
QString tipLines(const QString &total, const QString &unit, const QString &count, const QString &average)
{
    const QString colon = QStringLiteral(": ");
    return QStringList { S::total_amount() + colon + total, unit + colon + count,
        S::average() + colon + total + QStringLiteral("/") + count + QStringLiteral("=") + average }
        .join(QLatin1Char('\n'));
}
} // namespace single_stat_chart_rules

// Fifteen significant digits hide binary rounding noise, so 0.1 + 0.2 prints as 0.3. A whole
// number gains a decimal part, 100 becoming 100.0, but text in exponent form such as 1e+15 is left
// alone because a suffix would break it.
QString SingleStatChartRules::plainDecimal(double value)
{
    QString text = QString::number(value, 'g', 15);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

// The order of the checks is the order of the cells on screen. Apart from the per-period average,
// a cell appears only when its figure is above zero, so an empty list usually gives an empty
// header.
QList<SingleStatHeaderCell> SingleStatChartRules::headerCells(
    const SingleStatFilter &filter, const DateFilter &date, const BillListCore &list)
{
    using single_stat_chart_rules::cell;
    using single_stat_chart_rules::moneyText;
    const StatSet &s = list.statSet();
    const double ts = s.totalSpend();
    const double ti = s.totalIncome();
    const qsizetype n = list.bills().size();
    QList<SingleStatHeaderCell> out;
    if (ts > 0)
        out << cell(S::total_spend(), moneyText(ts));
    if (ti > 0)
        out << cell(S::total_income(), moneyText(ti));
    // With only one side present, the balance would just repeat that total, so it needs both.
    if (ts > 0 && ti > 0)
        out << cell(S::balance(), moneyText(s.jieYu()));
    if (n > 0)
        out << cell(S::total_count(), QString::number(n));

    // Averages exist only for a category filter. The type of its single category picks the total
    // and the bill count together, and without a single category spending is used.
    if (const CategoryFilter *cf = filter.category()) {
        const int t = cf->getSingle() ? cf->getSingle()->type : 0;
        const double a = t != 0 ? ti : ts;
        const qint64 c = t != 0 ? s.incomeCount : s.spendCount;
        // A category with no bills of its type yields 0 here instead of a division by zero, and
        // the cell is then left out.
        const double perBill = c == 0 ? 0 : Decimal::div(a, double(c));
        if (perBill > 0) {
            SingleStatHeaderCell x = cell(S::average_per_count(), moneyText(perBill));
            x.tap = SingleStatHeaderCell::Tap::PerBillTips;
            x.tipTitle = S::average_per_count();
            // The total goes in unformatted while the average is formatted as money, so the tip
            // shows the plain number that was divided.
            x.tipMessage = single_stat_chart_rules::tipLines(
                plainDecimal(a), S::bill_count(), QString::number(c), moneyText(perBill));
            out << x;
        }
        // Only a year or month filter has a natural period to divide by: months for a year, days
        // for a month. Unlike the per-bill average, this cell is added even when the result is 0.
        if (date.isYearFilter() || date.isMonthFilter()) {
            const bool year = date.isYearFilter();
            const int k = year ? date.getMonthCountOfYearFilter() : date.getDayCountOfMonthFilter();
            const double perPeriod = k == 0 ? 0 : Decimal::div(a, double(k));
            const QString caption = year ? S::average_per_month() : S::average_per_day();
            SingleStatHeaderCell x = cell(caption, moneyText(perPeriod));
            x.tap = SingleStatHeaderCell::Tap::PerPeriodTips;
            x.tipTitle = caption;
            x.tipMessage = single_stat_chart_rules::tipLines(plainDecimal(a),
                year ? S::month_count() : S::day_count(), QString::number(k), moneyText(perPeriod));
            out << x;
        }
    }
    if (s.totalBaoXiao > 0)
        out << cell(S::baoxiao(), moneyText(s.totalBaoXiao));
    if (s.baoxiaoIncome > 0)
        out << cell(S::baoxiao_income(), moneyText(s.baoxiaoIncome));
    if (s.refund > 0)
        out << cell(S::refund_title(), moneyText(s.refund));
    if (s.transfer > 0)
        out << cell(S::transfer(), moneyText(s.transfer));
    if (s.creditHuanKuan > 0)
        out << cell(S::credit_huankuan(), moneyText(s.creditHuanKuan));
    if (s.transferFee > 0)
        out << cell(S::fee(), moneyText(s.transferFee));
    if (s.coupon > 0)
        out << cell(S::coupon_short(), moneyText(s.coupon));
    if (s.refundIncome > 0)
        out << cell(S::refund_income_title(), moneyText(s.refundIncome));
    // The two flag cells below open a sheet only for category and member filters; for other kinds
    // they still show their amount but do not react to taps.
    const bool flagTaps = filter.kind() == SingleStatFilter::Kind::Category
        || filter.kind() == SingleStatFilter::Kind::Member;
    const double notCount = s.totalFlagCount();
    if (notCount > 0) {
        SingleStatHeaderCell x = cell(S::bill_flag_not_count_short(), moneyText(notCount));
        x.tap = flagTaps ? SingleStatHeaderCell::Tap::FlagSheet : SingleStatHeaderCell::Tap::None;
        x.flagKind = 0;
        out << x;
    }
    // Each amount loses its sign before the addition so that opposite signs cannot cancel: 30 and
    // -30 give 60, not 0.
    const double notBudget = std::abs(s.totalFlagBoth) + std::abs(s.totalFlagNotBudget);
    if (notBudget > 0) {
        SingleStatHeaderCell x = cell(S::bill_flag_not_budget_short(), moneyText(notBudget));
        x.tap = flagTaps ? SingleStatHeaderCell::Tap::FlagSheet : SingleStatHeaderCell::Tap::None;
        x.flagKind = 1;
        out << x;
    }
    // This is a number of images, not an amount, so it bypasses the money format.
    if (s.imageCount > 0)
        out << cell(S::image(), QString::number(s.imageCount) + S::bill_image_count_suffix());
    return out;
}

// Any type other than 0 reads income, so callers should pass 0 or 1.
double SingleStatChartRules::bucketValue(const StatSet &set, int type)
{
    return type == 0 ? set.totalSpend() : set.totalIncome();
}

// A category filter fixes the type and ignores the user's choice. Otherwise current counts only
// when both types have data, the one case where the second member is true, or when neither has; a
// lone type overrides it.
SingleStatChartRules::ShowType SingleStatChartRules::barShowType(
    const SingleStatFilter &filter, const BillListCore &list, int current)
{
    if (const CategoryFilter *cf = filter.category())
        return { cf->getSingle() ? cf->getSingle()->type : 0, false };
    const auto &stats = list.categoryStats();
    const bool spend = stats.contains(0);
    const bool income = stats.contains(1);
    if (spend && income)
        return { current, true };
    if (spend)
        return { 0, false };
    if (income)
        return { 1, false };
    return { current, false };
}

// Builds one bar for each day of the month, including days without bills. Only the day number of a
// group is used, so the list must already be limited to the given year and month.
SingleStatBarChart SingleStatChartRules::buildDayBars(int type, int year, int month, const BillListCore &list)
{
    SingleStatBarChart chart;
    chart.type = type;
    QMap<int, double> byDay;
    double m = 0;
    for (const BillListRow &row : list.items()) {
        // The cast gives null for rows without a group and for groups of another kind, which
        // leaves only the day groups.
        auto *group = dynamic_cast<BillGroupDay *>(row.group);
        if (!group)
            continue;
        const int day = QDateTime::fromSecsSinceEpoch(group->time).date().day();
        const double v = bucketValue(group->statSet, type);
        // Inserting replaces, so if two groups fall on the same day the later one is drawn.
        byDay.insert(day, v);
        m = std::max(m, v);
    }
    const int last = getLastDateOfMonth(year, month);
    // Without a positive value the scale would collapse to zero height, so 1000 stands in and the
    // axis runs to 1250.
    if (m <= 0)
        m = 1000;
    for (int d = 1; d <= last; ++d) {
        const auto it = byDay.constFind(d);
        // The third field tells a day with no group from a day whose group adds up to 0; both are
        // drawn at 0. A single nonzero bar is enough to clear noData.
        SingleStatBar bar { d, it == byDay.constEnd() ? 0 : *it, it == byDay.constEnd() };
        if (bar.value != 0)
            chart.noData = false;
        chart.bars << bar;
    }
    chart.maxValue = m;
    // A quarter of the maximum is left free above the tallest bar: 400 gives an axis up to 500.
    chart.axisMax = m * 1.25;
    // Three labels mark the start, middle and end: 1, 15 and 31 for a 31-day month, or 1, 14 and
    // 28 for a 28-day one.
    for (const int d : { 1, last / 2, last })
        chart.bottomLabels.insert(d, twoDigits(d));
    return chart;
}

// Works like buildDayBars but with twelve fixed slots, each labelled. The year of a group is not
// looked at, so the list must cover one year only.
SingleStatBarChart SingleStatChartRules::buildMonthBars(int type, const BillListCore &list)
{
    SingleStatBarChart chart;
    chart.type = type;
    QMap<int, double> byMonth;
    double m = 0;
    for (const BillListRow &row : list.items()) {
        auto *group = dynamic_cast<BillGroupMonth *>(row.group);
        if (!group)
            continue;
        const int month = QDateTime::fromSecsSinceEpoch(group->time).date().month();
        const double v = bucketValue(group->statSet, type);
        byMonth.insert(month, v);
        m = std::max(m, v);
    }
    if (m <= 0)
        m = 1000;
    for (int x = 1; x <= 12; ++x) {
        const auto it = byMonth.constFind(x);
        SingleStatBar bar { x, it == byMonth.constEnd() ? 0 : *it, it == byMonth.constEnd() };
        if (bar.value != 0)
            chart.noData = false;
        chart.bars << bar;
        chart.bottomLabels.insert(x, QString::number(x) + S::common_month());
    }
    chart.maxValue = m;
    // The head room is a fifth here, so a maximum of 1000 gives an axis up to 1200.
    chart.axisMax = m * 1.2;
    return chart;
}

// Month and day are padded to two digits, so month 3 and day 5 read 03-05. Types other than 0 and
// 1 are captioned as balance.
QString SingleStatChartRules::dayTooltip(int year, int month, int day, int type, double value)
{
    const QString kind = type == 0 ? S::spend() : type == 1 ? S::income() : S::balance();
    return QString::number(year) + QLatin1Char('-') + twoDigits(month) + QLatin1Char('-') + twoDigits(day)
        + QLatin1Char('\n') + kind + QLatin1Char(' ') + formatMoney(value);
}

// Follows the same choice as barShowType, but on tag data and with no result when neither type has
// any, so the caller can tell that there is nothing to draw.
std::optional<SingleStatChartRules::ShowType> SingleStatChartRules::pieShowType(
    const BillListCore &list, int current)
{
    const auto &stats = list.tagStats();
    const bool spend = stats.contains(0);
    const bool income = stats.contains(1);
    if (spend && income)
        return ShowType { current, true };
    if (spend)
        return ShowType { 0, false };
    if (income)
        return ShowType { 1, false };
    return std::nullopt;
}

// Starts from a copy of the target, so labels, type and flags switch at once and only heights and
// axis limits move. Going from 100 to 200, t = 0.25 gives 125.
SingleStatBarChart SingleStatChartRules::barsBetween(
    const SingleStatBarChart &from, const SingleStatBarChart &to, double t)
{
    // Clamping keeps an animation curve that overshoots from pushing bars past either end state.
    t = std::clamp(t, 0.0, 1.0);
    const auto between = [t](double a, double b) { return a + (b - a) * t; };
    SingleStatBarChart out = to;
    out.maxValue = between(from.maxValue, to.maxValue);
    out.axisMax = between(from.axisMax, to.axisMax);
    for (qsizetype i = 0; i < out.bars.size(); ++i) {
        // Bars are matched by index. Those the old chart lacked grow from 0, and surplus old ones
        // vanish at once, as when 31 days change to 28.
        const double start = i < from.bars.size() ? from.bars.at(i).value : 0.0;
        out.bars[i].value = between(start, to.bars.at(i).value);
    }
    return out;
}

QColor SingleStatChartRules::tagSliceColor(int type, int index)
{
    static const QRgb income[] = { 0xFF1976D2, 0xFF0097A7, 0xFF388E3C, 0xFF689F38, 0xFFAFB42B, 0xFFFBC02D,
        0xFFF57C00, 0xFFE64A19, 0xFF5D4037, 0xFF455A64, 0xFF7B1FA2, 0xFF512DA8, 0xFF303F9F };
    static const QRgb spend[] = { 0xFF9C27B0, 0xFF673AB7, 0xFF3F51B5, 0xFF2196F3, 0xFF009688, 0xFF4CAF50,
        0xFF8BC34A, 0xFFCDDC39, 0xFFFFC107, 0xFFFF9800, 0xFFFF5722, 0xFF795548, 0xFF607D8B };
    // Colours repeat after 13 entries. The remainder of a negative number is negative in C++,
    // hence the added 13: index -1 becomes 12, while index 13 wraps to 0.
    const int i = ((index % 13) + 13) % 13;
    return QColor::fromRgba(type == 1 ? income[i] : spend[i]);
}

QList<SingleStatTagSlice> SingleStatChartRules::tagSlices(
    const TagGroup &group, const BillListCore &list, int type, bool moneyLabels)
{
    QList<SingleStatTagSlice> out;
    // The lookup gives a null pointer when no tag has bills of this type, and the chart then has
    // no slices.
    const auto *byTag = list.tagStats().find(type);
    if (!byTag)
        return out;
    const QSet<QString> ids = SingleStatRules::groupTagIds(group);
    // A group without tags has no bills at all (the loader reads none), so
    // an empty id set keeps nothing here either.
    double sum = 0;
    for (const auto &[id, stat] : *byTag) {
        if (!ids.contains(id))
            continue;
        SingleStatTagSlice slice;
        slice.tagId = id;
        slice.name = stat.tag.name;
        slice.value = stat.getValue();
        sum = Decimal::add(sum, slice.value);
        out << slice;
    }
    // A second pass is needed because a share depends on the full sum. Colours follow the position
    // among the kept slices, not among all tags, so neighbours differ until the palette wraps.
    for (int i = 0; i < out.size(); ++i) {
        SingleStatTagSlice &slice = out[i];
        slice.color = tagSliceColor(type, i);
        // A slice of 30 in a sum of 120 is labelled as a share of 0.25. A sum that is not positive
        // shows 0 for every slice instead of dividing by it.
        const QString amount = moneyLabels ? formatMoney(slice.value, -1, QString(), 2, true)
                                           : formatSharePercent(sum > 0 ? slice.value / sum : 0);
        slice.label = slice.name + QLatin1Char(' ') + amount;
    }
    return out;
}

// Today is passed in rather than read from the clock, so presetSelected can rebuild the very same
// filter for comparison.
DateFilter CategoryDatePanelRules::presetFilter(Preset preset, const QDate &today)
{
    DateFilter f;
    switch (preset) {
    case ThisMonth:
        return f.setMonthFilter(today.year(), today.month());
    // In January the previous month is December of the year before; plain subtraction would ask
    // for month 0.
    case LastMonth:
        return today.month() == 1 ? f.setMonthFilter(today.year() - 1, 12)
                                  : f.setMonthFilter(today.year(), today.month() - 1);
    case ThisYear:
        return f.setYearFilter(today.year());
    case LastYear:
        return f.setYearFilter(today.year() - 1);
    case TwoYears:
        // The range runs from the first day of last year to the last day of this year, with both
        // ends given as midnight at the start of the day.
        return f.setTimeRangeFilter(QDateTime(QDate(today.year() - 1, 1, 1), QTime(0, 0)),
            QDateTime(QDate(today.year(), 12, 31), QTime(0, 0)));
    case AllTime:
        return f;
    }
    return f;
}

// While a custom range is active no preset is marked, even if its dates happen to match one.
bool CategoryDatePanelRules::presetSelected(
    Preset preset, const DateFilter &current, bool customActive, const QDate &today)
{
    if (customActive)
        return false;
    const DateFilter p = presetFilter(preset, today);
    if (preset == AllTime)
        return current.isAll();
    // Only the dates are compared here, so a range with other times of day still matches. Year and
    // month filters are ruled out first, and both ends must be set before they are dereferenced.
    if (preset == TwoYears)
        return !current.isYearFilter() && !current.isMonthFilter() && current.start && current.end
            && current.start->date() == p.start->date() && current.end->date() == p.end->date();
    return current == p;
}

QString CategoryDatePanelRules::twoYearTitle(const QDate &today)
{
    return QString::number(today.year() - 1) + QLatin1Char('-') + QString::number(today.year());
}

// A book whose month starts on day 1 follows the calendar month, so the row has nothing to tell;
// the same goes for a missing configuration.
bool CategoryDatePanelRules::showsMonthStartRow(const std::optional<BookConfig> &config)
{
    return config && config->startDay > 1;
}

// Clearing year and month turns the filter into a plain range, while an end picked earlier stays.
// The two ends are not compared, so the start may lie after the end.
DateFilter CategoryDatePanelRules::pickStart(std::optional<DateFilter> custom, const QDate &day)
{
    DateFilter f = custom.value_or(DateFilter::newMonthFilter());
    f.year = -1;
    f.month = -1;
    f.start = QDateTime(day, QTime(0, 0));
    return f;
}

// The counterpart of pickStart: it keeps the start and sets the end to midnight at the beginning
// of the chosen day.
DateFilter CategoryDatePanelRules::pickEnd(std::optional<DateFilter> custom, const QDate &day)
{
    DateFilter f = custom.value_or(DateFilter::newMonthFilter());
    f.year = -1;
    f.month = -1;
    f.end = QDateTime(day, QTime(0, 0));
    return f;
}

// Gives no result until both ends are set. The returned filter is built afresh from the two dates,
// so nothing else held in the draft carries over.
std::optional<DateFilter> CategoryDatePanelRules::confirmCustom(const DateFilter &custom)
{
    if (!custom.start || !custom.end)
        return std::nullopt;
    DateFilter f;
    f.setTimeRangeFilter(*custom.start, *custom.end);
    return f;
}
