#include "core/network/api/budget_api.h"

#include "core/network/api/request_fields.h"
#include <QDateTime>
#include <QTimeZone>


Json BudgetPeriod::filterParams() const
{
    if (year >= 1 && month >= 1)
        return Json{{"month", toStd(QStringLiteral("%1,%2").arg(year).arg(month))}};
    if (year >= 1)
        return Json{{"year", toStd(QString::number(year))}};
    if (startSec && endSec)
        return Json{{"date", toStd(QStringLiteral("%1,%2").arg(*startSec).arg(*endSec))}};
    return Json{{"date", "-1"}};
}

qint64 BudgetPeriod::timeZoneOffsetSec() const
{
    if (year < 1)
        return QDateTime::currentDateTime().offsetFromUtc();
    const QDate day = month >= 1 ? QDate(year, month, 1) : QDate(year, 1, 1);
    return QDateTime(day, QTime(0, 0), Qt::LocalTime).offsetFromUtc();
}

QCoro::Task<APIResult<QList<Json>>> BudgetAPI::list(QString uid, qint64 bookId, BudgetPeriod period,
                                                    std::optional<QString> range) const
{
    CommonRequest r = userRequest("budget", "list", uid);
    r.bookId(bookId).param(QStringLiteral("flts"), period.filterParams()).param(QStringLiteral("range"), range);
    r.header(period.timeZoneOffsetSec());
    return r.post(BudgetListParser());
}

QCoro::Task<APIResult<QList<Json>>> BudgetAPI::submit(QString uid, qint64 bookId, BudgetPeriod period,
                                                      std::optional<QString> range, Json changed) const
{
    CommonRequest r = userRequest("budget", "submitv2", uid);
    r.bookId(bookId)
        .param(QStringLiteral("flts"), period.filterParams())
        .param(QStringLiteral("changelist"), changed);
    if (range && !range->isEmpty())
        r.param(QStringLiteral("range"), *range);
    return r.post(BudgetListParser());
}
