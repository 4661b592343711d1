/*
 * Works out where the days of a month fall in a seven-column grid, and the dates and texts the
 * calendar shows, keeping no state between calls. Row count and cell position both build on
 * monthOffset, so they agree for a given week start. Moves of the selected date fall back to the
 * 1st when the target month lacks the wanted day. Lunar names come from ICU's Chinese calendar,
 * and an empty text means there is no name.
 */
#include "core/calendarhub/calendar_hub_rules.h"

#include "generated/l10n/s.h"
#include "utils/date_utils.h"
#include "utils/logger/logger.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <memory>

QString CalendarHubRules::getSchemaKey(int year, int month, int day)
{
    return QString::number(year) + QLatin1Char('-') + QString::number(month) + QLatin1Char('-')
        + QString::number(day);
}

QString CalendarHubRules::lunarDayNameOf(int lunarDay)
{
    static const char16_t *const names[]
        = { u"初一", u"初二", u"初三", u"初四", u"初五", u"初六", u"初七", u"初八", u"初九", u"初十", u"十一",
              u"十二", u"十三", u"十四", u"十五", u"十六", u"十七", u"十八", u"十九", u"二十", u"廿一",
              u"廿二", u"廿三", u"廿四", u"廿五", u"廿六", u"廿七", u"廿八", u"廿九", u"三十" };
    // The table holds 30 names at indexes 0 to 29, so any other day must be turned away before the
    // lookup.
    if (lunarDay < 1 || lunarDay > 30)
        return QString();
    return QString::fromUtf16(names[lunarDay - 1]);
}

QString CalendarHubRules::lunarDayName(const QDate &date)
{
    if (!date.isValid())
        return QString();
    // The day is read at noon UTC of the solar date in a UTC calendar, so
    // the machine's zone cannot move it to a neighbouring day.
    UErrorCode status = U_ZERO_ERROR;
    // createInstance takes ownership of the zone it is given. getGMT returns a shared object, so a
    // clone is passed.
    std::unique_ptr<icu::Calendar> cal(icu::Calendar::createInstance(
        icu::TimeZone::getGMT()->clone(), icu::Locale("zh_CN@calendar=chinese"), status));
    if (U_FAILURE(status) || !cal) {
        loge(QStringLiteral("农历换算不可用"));
        return QString();
    }
    const qint64 noon = QDateTime(date, QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
    cal->setTime(UDate(noon), status);
    // In this calendar UCAL_DATE is the day of the lunar month. ICU calls do nothing once status
    // holds a failure, so the single check below covers setTime and get.
    const int day = cal->get(UCAL_DATE, status);
    if (U_FAILURE(status))
        return QString();
    return lunarDayNameOf(day);
}

int CalendarHubRules::monthOffset(int year, int month, int w)
{
    const QDate first(year, month, 1);
    const int weekday = first.dayOfWeek(); // 1 Monday … 7 Sunday
    // The remainder of a negative number is negative in C++, hence the added 7. March 2024 starts
    // on a Friday (5): with a Sunday start, (5 - 7) % 7 is -2, which becomes 5 empty cells.
    return ((weekday - normaliseWeekStart(w)) % 7 + 7) % 7;
}

int CalendarHubRules::getMaxRowsInCalendar(int year, int month, int w)
{
    const int cells = monthOffset(year, month, w) + getLastDateOfMonth(year, month);
    // Rounds up to whole weeks. March 2024 from Sunday has 5 + 31 = 36 cells and needs 6 rows;
    // from Monday it has 4 + 31 = 35 and needs 5.
    return (cells + 6) / 7;
}

CalendarHubRules::Pos CalendarHubRules::getPosInCalendar(const QDate &date, int w)
{
    // Row and column count from 0. For 10 March 2024 with a Sunday start, k is 5 + 10 - 1 = 14, so
    // row 2, column 0.
    const int k = monthOffset(date.year(), date.month(), w) + date.day() - 1;
    return { k / 7, k % 7 };
}

double CalendarHubRules::cellRatio(bool mobilePortrait, bool smallPhone, bool landscape, double windowWidth)
{
    if (mobilePortrait)
        return smallPhone ? 0.8 : 0.83;
    // A width of exactly 800 still gets the smaller ratio.
    if (landscape)
        return windowWidth > 800 ? 2.2 : 1.5555555555555554;
    return 1.5555555555555554;
}

QDateTime CalendarHubRules::initialSelectedDate(int year, int month, const QDateTime &now)
{
    if (year <= 0 || month <= 0)
        return now;
    int day = now.date().day();
    // Opened on the 31st for April, this selects 1 April, not the 30th.
    if (getLastDateOfMonth(year, month) < day)
        day = 1;
    return QDateTime(QDate(year, month, day), QTime(0, 0));
}

QDateTime CalendarHubRules::changeDate(const QDate &date, const QDateTime &now)
{
    // Milliseconds of now are dropped.
    return QDateTime(date, QTime(now.time().hour(), now.time().minute(), now.time().second()));
}

QDateTime CalendarHubRules::monthFromDateBar(
    const QDateTime &selected, int year, int month, const QDateTime &now)
{
    int day = selected.date().day();
    if (getLastDateOfMonth(year, month) < day)
        day = 1;
    return changeDate(QDate(year, month, day), now);
}

QString CalendarHubRules::weekStartValue(int w)
{
    if (w == 7)
        return QStringLiteral("sun");
    if (w == 6)
        return QStringLiteral("sat");
    // Every other value becomes Monday, as in normaliseWeekStart, so the text and the number in
    // weekStartConfigs agree.
    return QStringLiteral("mon");
}

Json CalendarHubRules::weekStartConfigs(int w)
{
    Json configs = Json::object();
    configs["weekstart"] = weekStartValue(w).toStdString();
    configs["week"] = normaliseWeekStart(w);
    return configs;
}

QString CalendarHubRules::amountText(double value)
{
    return formatMoney(value, -1, QString(), 2, true, false);
}

QString CalendarHubRules::dayAmountText(double spend, double income)
{
    QString text;
    // The sign is written here, so spending is expected as a positive amount; zero or less adds
    // nothing.
    if (spend > 0)
        text += QLatin1Char('-') + amountText(spend);
    if (income > 0)
        text += QLatin1Char('+') + amountText(income);
    return text;
}

QString CalendarHubRules::summaryText(const StatSet &month, const QString &sign)
{
    const QString colon = QStringLiteral(":");
    return S::month_income() + colon + formatMoney(month.totalIncome(), -1, sign) + QStringLiteral(", ")
        + S::month_spend() + colon + formatMoney(month.totalSpend(), -1, sign) + QStringLiteral(", ")
        + S::month_balance() + colon + formatMoney(month.jieYu(), -1, sign);
}
