#include "bean/billlist/bill_groups.h"

#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "generated/l10n/s/bill.h"
#include "generated/l10n/s/date.h"
#include "generated/l10n/s/misc.h"
#include "utils/date_utils.h"
#include "utils/datetime_exts.h"

namespace {

// Shown in every interface language.
const QStringList &weekdayNames()
{
    static const QStringList names = { QStringLiteral("周一"), QStringLiteral("周二"), QStringLiteral("周三"),
        QStringLiteral("周四"), QStringLiteral("周五"), QStringLiteral("周六"), QStringLiteral("周日") };
    return names;
}

QDateTime midnight(const QDate &date)
{
    return localDateTime(date.year(), date.month(), date.day());
}

} // namespace

QString billDayKey(const QDate &date)
{
    return QString::number(date.year()) + QLatin1Char('_') + QString::number(date.month()) + QLatin1Char('_')
        + QString::number(date.day());
}

QString billDayKey(qint64 time)
{
    return billDayKey(fromSeconds(time).date());
}

// Day ---------------------------------------------------------------------

QString BillGroupDay::getTitle()
{
    const QDate d = fromSeconds(time).date();
    QString text = twoDigits(d.month()) + QLatin1Char('.') + twoDigits(d.day());
    if (showYear)
        text = QString::number(d.year()) + QLatin1Char('.') + text;
    QString word;
    if (isToday(time))
        word = S::date_today();
    else if (isYesterday(time))
        word = S::date_yesterday();
    else if (isTheDayBeforeYesterday(time))
        word = S::date_qiantian();
    else
        word = weekdayNames().at(d.dayOfWeek() - 1);
    return text + QLatin1Char(' ') + word;
}

QString BillGroupDay::buildCollapseKey() const
{
    return QLatin1Char('d') + billDayKey(time);
}

// Month -------------------------------------------------------------------

QString BillGroupMonth::getTitle()
{
    if (!title)
        title = DateTimeExtension::formattedMonth(fromSeconds(time));
    return *title;
}

QString BillGroupMonth::buildCollapseKey() const
{
    return QLatin1Char('m') + billDayKey(time);
}

// Statement cycle ---------------------------------------------------------

QString BillGroupCredit::getTitle()
{
    if (!title)
        title = DateTimeExtension::formattedMonth(localDateTime(end.year(), end.month(), 1));
    return *title;
}

QString BillGroupCredit::buildCollapseKey() const
{
    return QStringLiteral("cr") + billDayKey(start);
}

double BillGroupCredit::inflow() const
{
    const StatSet &s = statSet;
    return s.incomeIn + s.baoxiaoIn + s.refundIn + s.transferIn + s.creditHuanKuanIn + s.zhaiwuDebtIn
        + s.zhaiwuShouKuanIn + s.zhaiwuLixiInflow;
}

double BillGroupCredit::outflow() const
{
    const StatSet &s = statSet;
    return s.spendOut + s.baoxiaoOut + s.transferOut + s.transferFeeOut + s.creditHuanKuanOut
        + s.zhaiwuLoanOut + s.zhaiwuHuanKuanOut + s.zhaiwuLixiOutflow;
}

QString BillGroupCredit::getTotal()
{
    return S::inflow() + QLatin1Char(':') + formatMoney(inflow()) + QLatin1Char(' ') + S::outflow()
        + QLatin1Char(':') + formatMoney(outflow());
}

QString BillGroupCredit::getDateRange()
{
    if (!dateRange) {
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs());
        const bool thisYear = start.year() == now.date().year();
        const auto format = [thisYear](const QDate &d) {
            return thisYear ? DateTimeExtension::formattedMonthDate(midnight(d))
                            : DateTimeExtension::formattedDate(midnight(d));
        };
        dateRange = format(start) + QLatin1Char('-') + format(end);
    }
    return *dateRange;
}

// Debt and single ---------------------------------------------------------

QString BillGroupDebt::getTitle()
{
    return S::bill_list_title();
}

QString BillGroupDebt::buildCollapseKey() const
{
    return QStringLiteral("debt_group");
}

QString BillGroupSingle::getTitle()
{
    return S::bill_count_suffix();
}

QString BillGroupSingle::buildCollapseKey() const
{
    return QStringLiteral("single_group");
}
