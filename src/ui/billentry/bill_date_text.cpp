/*
 * Turns a bill's Unix seconds into display text, short in printDate and long in longDate. Both
 * take the current time as an argument instead of reading the clock, so the caller decides what
 * counts as today. The wording also depends on the language, and in longDate on the default
 * QLocale.
 */
#include "ui/billentry/bill_date_text.h"

#include "common/time/local_date.h"
#include "generated/l10n/s.h"

#include <QLocale>

namespace BillDateText {

QString printDate(qint64 seconds, qint64 nowSeconds, bool withTime)
{
    const QDateTime t = fromSeconds(seconds);
    const QDate day = t.date();
    const QDate today = fromSeconds(nowSeconds).date();
    QString text;
    // Positive for past days. A future day is negative and falls through to the date forms. The
    // near-day words win over the year check: on 1 January, 30 December gives 2 and still gets the
    // word, while 29 December is written with its year.
    const qint64 back = day.daysTo(today);
    if (back == 0)
        text = S::date_today();
    else if (back == 1)
        text = S::date_yesterday();
    else if (back == 2)
        text = S::date_qiantian();
    else if (day.year() == today.year())
        text = day.toString(QStringLiteral("MM-dd"));
    else
        text = day.toString(QStringLiteral("yyyy-MM-dd"));
    if (withTime)
        text += QLatin1Char(' ') + t.time().toString(QStringLiteral("HH:mm"));
    return text;
}

QString longDate(qint64 seconds, qint64 nowSeconds)
{
    const QDateTime t = fromSeconds(seconds);
    const QLocale locale;
    if (locale.name().startsWith(QLatin1String("zh"))) {
        const QDate day = t.date();
        const QDateTime now = fromSeconds(nowSeconds);
        QString d;
        if (day == now.date())
            d = S::date_today();
        else if (day == now.addSecs(-86400).date())
            d = S::date_yesterday();
        else if (day == now.addSecs(-172800).date())
            d = S::date_qiantian();
        else if (day.year() == now.date().year())
            d = day.toString(S::date_format_month_day());
        else
            d = day.toString(S::date_format_year_month_day());
        return d + QLatin1Char(' ') + t.time().toString(S::date_format_hour_minute());
    }
    return locale.toString(t.date(), QLocale::LongFormat) + QLatin1Char(' ')
        + locale.toString(t.time(), QLocale::ShortFormat);
}

} // namespace BillDateText
