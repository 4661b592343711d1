/*
 * Reads and changes a book's budgets for the period of a date filter. Both requests send the
 * filter as text under "flts" and parse the reply as a budget list. Only list adds the local UTC
 * offset, as a header.
 */
#include "core/network/api/budget_api.h"

#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "core/network/api/request_fields.h"

#include <QDateTime>

namespace {
QString filterParams(const DateFilter &filter)
{
    return DateFilter::buildFilterParams({ &filter });
}
} // namespace

qint64 BudgetAPI::timeZoneOffsetSec(const DateFilter &filter)
{
    if (filter.year < 1)
        return QDateTime::fromMSecsSinceEpoch(nowMs()).offsetFromUtc();
    // A year without a month is taken at January. In Berlin, July 2024 gives 7200 because of
    // summer time, but the whole of 2024 gives 3600.
    const int month = filter.month >= 1 ? filter.month : 1;
    return QDateTime::fromSecsSinceEpoch(localSeconds(filter.year, month, 1)).offsetFromUtc();
}

QCoro::Task<APIResult<QList<UserBudget>>> BudgetAPI::list(
    QString uid, qint64 bookId, DateFilter filter, std::optional<QString> range) const
{
    CommonRequest r = userRequest("budget", "list", uid);
    r.bookId(bookId)
        .param(QStringLiteral("flts"), filterParams(filter))
        .param(QStringLiteral("range"), range);
    r.header(timeZoneOffsetSec(filter));
    return r.post(BudgetListParser());
}

QCoro::Task<APIResult<QList<UserBudget>>> BudgetAPI::submit(QString uid, qint64 bookId, DateFilter filter,
    std::optional<QString> range, QList<UserBudget> changed) const
{
    Json list = Json::array();
    for (const UserBudget &b : changed)
        list.push_back(b.toJson());
    CommonRequest r = userRequest("budget", "submitv2", uid);
    r.bookId(bookId)
        .param(QStringLiteral("flts"), filterParams(filter))
        .param(QStringLiteral("changelist"), list);
    // Tested for empty as well as none, which list does not do.
    if (range && !range->isEmpty())
        r.param(QStringLiteral("range"), *range);
    return r.post(BudgetListParser());
}
