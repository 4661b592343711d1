/*
 * Builds the budget, card, currency and reimbursement requests. A budget request first turns its
 * period into a filter, and listing also sends the matching time zone offset as a header. The
 * other calls start from the same local helper, add their fields and post with the parser for
 * their reply.
 */
#include "core/network/api/money_apis.h"

#include "core/network/api/json_fields.h"

#include <QDateTime>
#include <QTimeZone>

namespace {
// Internal linkage lets other source files have a helper of the same name and signature without a
// clash at link time.
CommonRequest request(const char *module, const char *action, const QString &uid)
{
    CommonRequest r(QString::fromLatin1(module), QString::fromLatin1(action));
    r.userId(uid);
    return r;
}
} // namespace

Json BudgetPeriod::filterParams() const
{
    // The tests run from narrow to wide and the first match wins. Year 2024 with month -1 falls
    // through to the year filter; month 3 without a year is ignored.
    if (year >= 1 && month >= 1)
        return Json{{"month", toStd(QStringLiteral("%1,%2").arg(year).arg(month))}};
    if (year >= 1)
        return Json{{"year", toStd(QString::number(year))}};
    // Both ends are needed: a start without an end falls through to "-1", which asks for all time.
    if (startSec && endSec)
        return Json{{"date", toStd(QStringLiteral("%1,%2").arg(*startSec).arg(*endSec))}};
    return Json{{"date", "-1"}};
}

qint64 BudgetPeriod::timeZoneOffsetSec() const
{
    if (year < 1)
        return QDateTime::currentDateTime().offsetFromUtc();
    // A year without a month is measured on 1 January.
    const QDate day = month >= 1 ? QDate(year, month, 1) : QDate(year, 1, 1);
    // The offset is taken at the period's own date because daylight saving can change it: in
    // Berlin, July 2024 gives 7200 and January 2024 gives 3600.
    return QDateTime(day, QTime(0, 0), Qt::LocalTime).offsetFromUtc();
}

QCoro::Task<APIResult<QList<Json>>> BudgetAPI::list(QString uid, qint64 bookId, BudgetPeriod period,
                                                    std::optional<QString> range) const
{
    CommonRequest r = request("budget", "list", uid);
    r.bookId(bookId).param(QStringLiteral("flts"), period.filterParams()).param(QStringLiteral("range"), range);
    r.header(period.timeZoneOffsetSec());
    return r.post(BudgetListParser());
}

QCoro::Task<APIResult<QList<Json>>> BudgetAPI::submit(QString uid, qint64 bookId, BudgetPeriod period,
                                                      std::optional<QString> range, Json changed) const
{
    CommonRequest r = request("budget", "submitv2", uid);
    r.bookId(bookId)
        .param(QStringLiteral("flts"), period.filterParams())
        .param(QStringLiteral("changelist"), changed);
    // An empty range counts as none here, unlike in list.
    if (range && !range->isEmpty())
        r.param(QStringLiteral("range"), *range);
    return r.post(BudgetListParser());
}

std::optional<Json> _CardParser::parseFromJson(const std::optional<Json> &data) const
{
    // The optional must be checked before it is dereferenced below.
    if (!data)
        return std::nullopt;
    return RecordReaders::nonEmptyObject(*data);
}

QCoro::Task<APIResult<QList<Json>>> CardAPI::list(QString uid) const
{
    return request("usercard", "mycards", uid).post(_CardListParser());
}

QCoro::Task<APIResult<Json>> CardAPI::submit(QString uid, Json card) const
{
    return request("usercard", "submit", uid).value(card).post(_CardParser());
}

QCoro::Task<APIResult<Json>> CardAPI::deleteCard(QString uid, qint64 cardId) const
{
    return request("usercard", "delete", uid).dataId(cardId).post(_CardParser());
}

QCoro::Task<APIResult<EmptyValue>> CardAPI::reorder(QString uid, QList<qint64> cardIds) const
{
    return request("usercard", "reorder", uid).value(idArray(cardIds)).post(EmptyParser());
}

QCoro::Task<APIResult<QList<Json>>> CurrencyAPI::list(QString uid) const
{
    return request("currency", "listv2", uid).post(CurrencyListParser());
}

QCoro::Task<APIResult<BaoxiaoResult>> BaoxiaoAPI::baoxiao(QString uid, qint64 accountId, qint64 time,
                                                          QStringList images, Json amounts, QString remark,
                                                          std::optional<QStringList> tags) const
{
    CommonRequest r = request("baoxiao", "baoxiao", uid);
    r.value(amounts);
    if (!remark.isEmpty())
        r.param(QStringLiteral("remark"), remark);
    // The tags field is sent in both cases: no tags gives null, while an empty list gives [], so
    // the two stay distinct.
    r.param(QStringLiteral("tags"), tags ? textArray(*tags) : Json(nullptr));
    r.param(QStringLiteral("images"), textArray(images));
    // Without an account above 0 the request has no data id.
    if (accountId > 0)
        r.dataId(QString::number(accountId));
    r.param(QStringLiteral("bxtime"), time);
    return r.post(BaoxiaoResultParser());
}

QCoro::Task<APIResult<QList<qint64>>> BaoxiaoAPI::cancelBaoXiao(QString uid, QString billIdsJson) const
{
    // The ids are already JSON text and go out unchanged, so the caller must build the array.
    return request("baoxiao", "cancelbaoxiao", uid).value(billIdsJson).post(IntListParser());
}

QCoro::Task<APIResult<qint64>> BaoxiaoAPI::upgradeV2(QString uid) const
{
    return request("baoxiao", "upgradev2", uid).post(IntValueParser());
}
