/*
 * Builds the localised side texts of the home from the arguments and the string catalogue, keeping
 * no state between calls.
 */
#include "core/home_page/home_side_texts.h"

#include "generated/l10n/s.h"
#include "utils/date_utils.h"
#include "utils/datetime_exts.h"

QString monthChooserTitle(const DateFilter &period)
{
    if (period.isAll())
        return S::all();
    // Caught before the year is used to build a date.
    if (period.year < 1)
        return QStringLiteral("--");
    if (period.month >= 1)
        return DateTimeExtension::formattedMonth(QDateTime(QDate(period.year, period.month, 1), QTime(0, 0)));
    return DateTimeExtension::formattedYear(QDateTime(QDate(period.year, 1, 1), QTime(0, 0)));
}

QString baoXiaoEntryTitle(const DateFilter &period)
{
    // A whole-year period, with a year but a month below 1, also gets the all-time title.
    return period.year < 1 || period.month < 1 ? S::baoxiao_title_all() : S::baoxiao_title_month();
}

QString baoXiaoEntrySummary(double total, double unreimbursed, const QString &currencySign)
{
    // With 30 open of 100, both amounts appear; at 0 or below the settled text replaces the first
    // and the total stays.
    const QString open = unreimbursed > 0
        ? S::baoxiao_not_short() + QLatin1Char(':') + formatMoney(unreimbursed, -1, currencySign)
        : S::baoxiao_has_done();
    return open + QLatin1Char(' ') + S::total() + QLatin1Char(':') + formatMoney(total, -1, currencySign);
}

QString dayUnitFor(int days)
{
    return days == 1 ? S::register_day_suffix_1() : S::register_day_suffix();
}

QString usedForDaysText(int days)
{
    return S::register_day_prefix() + QLatin1Char(' ') + QString::number(days) + QLatin1Char(' ')
        + dayUnitFor(days);
}
