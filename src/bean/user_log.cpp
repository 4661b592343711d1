/*
 * Builds the lines of the local change log and converts them from and to JSON. Each factory for a
 * kind of action formats its details into one text and hands it to newLog, which adds the time,
 * the user and an id. The ids given out are remembered in one set for the whole process, behind a
 * mutex, so lines may be made on several threads. Nothing here stores a line: the caller gets it
 * back and writes it.
 */
#include "bean/user_log.h"

#include "common/json/json_field.h"
#include "common/money/decimal.h"
#include "common/records/record_services.h"
#include "common/time/clock.h"
#include "utils/date_utils.h"

#include <QMutex>
#include <set>

namespace {

constexpr const char *kLog = "UserLog";

// The ids this process gave out. `ids` is touched only with `mutex` held, and it is ordered so
// that the old ones can be cut off with lower_bound.
struct IssuedIds {
    QMutex mutex;
    std::set<qint64> ids;
};

IssuedIds &issued()
{
    static IssuedIds s;
    return s;
}

// The table replaces a line with an equal id, so an id given twice would
// silently overwrite the earlier line.
qint64 uniqueLogId(qint64 time, qint64 candidate)
{
    IssuedIds &s = issued();
    // Held from the search to the insert; otherwise two threads could both find the same id free
    // and use it.
    QMutexLocker lock(&s.mutex);
    // Ids below `time` can no longer be drawn; forget them.
    s.ids.erase(s.ids.begin(), s.ids.lower_bound(time));
    // With 1005 and 1006 already given, a candidate of 1005 moves on to 1007.
    while (s.ids.count(candidate))
        ++candidate;
    s.ids.insert(candidate);
    return candidate;
}

QString joinIds(const QList<qint64> &ids)
{
    QStringList parts;
    for (qint64 id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

} // namespace

UserLog UserLog::fromJson(const Json &map)
{
    // A line must have these three keys; userid and tag may be missing, as userid is for a line
    // made while signed out.
    requireKeys(map, kLog, { "logid", "time", "message" });
    UserLog l;
    l.logid = reqInt(map, "logid", kLog);
    l.userid = optText(map, "userid", kLog);
    l.time = reqInt(map, "time", kLog);
    l.tag = optText(map, "tag", kLog);
    l.message = reqText(map, "message", kLog);
    return l;
}

Json UserLog::toJson() const
{
    Json j = Json::object();
    j["logid"] = logid;
    j["userid"] = jsonOf(userid);
    j["time"] = time;
    j["tag"] = jsonOf(tag);
    j["message"] = jsonOf(message);
    return j;
}

UserLog UserLog::newLog(const QString &tag, const QString &message)
{
    UserLog l;
    l.time = nowMs();
    // The id builds on the same clock reading as the time, since uniqueLogId forgets ids below
    // that time: at 5000 with a random 42 the candidate is 5042.
    l.logid = uniqueLogId(l.time, l.time + recordRandom(10000));
    const QString user = recordLoginUserId();
    if (!user.isEmpty())
        l.userid = user;
    l.tag = tag;
    l.message = message;
    return l;
}

void UserLog::resetIssuedIdsForTest()
{
    IssuedIds &s = issued();
    QMutexLocker lock(&s.mutex);
    s.ids.clear();
}

UserLog UserLog::newClearBookLog(const QString &bookName, qint64 bookId, qint64 start, qint64 end)
{
    // The values go into a single arg call, which replaces all places in one pass, so a "%2"
    // inside a book name stays as typed.
    return newLog(QStringLiteral("ClearBook"),
        QStringLiteral("book=%1;id=bkk%2;start=%3;end=%4")
            .arg(bookName, QString::number(bookId), time2DateTime(start), time2DateTime(end)));
}

UserLog UserLog::newModifyBillLog(const Bill &bill, const Json &changedFields)
{
    return newLog(QStringLiteral("BillModify"),
        QStringLiteral("id=bil%1;fields=%2").arg(QString::number(bill.id), dumpJsonText(changedFields)));
}

UserLog UserLog::newDeleteBillLog(const Bill &bill)
{
    // A bill without a category is written as "cateid=null", which keeps it apart from any real
    // number.
    return newLog(QStringLiteral("BillDelete"),
        QStringLiteral("id=bil%1;type=%2;money=%3;assetid=%4;fromid=%5;targetid=%6;time=%7;cateid=%8")
            .arg(QString::number(bill.id), QString::number(bill.type), doubleToText(bill.money),
                QString::number(bill.assetid), QString::number(bill.fromid), QString::number(bill.targetid),
                QString::number(bill.time),
                bill.cateid ? QString::number(*bill.cateid) : QStringLiteral("null")));
}

UserLog UserLog::newBatchDeleteBillLog(const QList<qint64> &billIds)
{
    // An empty list still makes a line, with "count=0" and nothing after "billIds=".
    return newLog(QStringLiteral("BatchDeleteBill"),
        QStringLiteral("count=%1;billIds=%2").arg(QString::number(billIds.size()), joinIds(billIds)));
}

UserLog UserLog::newBatchModifyBillLog(const QList<qint64> &billIds, const Json &changedFields)
{
    return newLog(QStringLiteral("BatchModifyBill"),
        QStringLiteral("count=%1;fields=%2;billIds=%3")
            .arg(QString::number(billIds.size()), dumpJsonText(changedFields), joinIds(billIds)));
}

UserLog UserLog::newDeleteAssetLog(const QString &name, qint64 assetId, double money)
{
    return newLog(QStringLiteral("AssetDelete"),
        QStringLiteral("name=%1;id=ass%2;money=%3").arg(name, QString::number(assetId), doubleToText(money)));
}

UserLog UserLog::newAssetDiffLog(
    const QString &name, qint64 assetId, bool generateDiffBill, double oldValue, double newValue)
{
    // The difference is new minus old: a change from 100 to 130 gives 30, one from 130 to 100
    // gives -30.
    return newLog(QStringLiteral("AssetDiff"),
        QStringLiteral("name=%1;id=ass%2;oldValue=%3;newValue=%4;generateDiffBill=%5;diff=%6")
            .arg(name, QString::number(assetId), doubleToText(oldValue), doubleToText(newValue),
                generateDiffBill ? QStringLiteral("true") : QStringLiteral("false"),
                doubleToText(Decimal::sub(newValue, oldValue))));
}

UserLog UserLog::newClearBudgetLog(const QString &bookName, const QString &dateFilterValue)
{
    return newLog(
        QStringLiteral("ClearBudget"), QStringLiteral("book=%1,date=%2").arg(bookName, dateFilterValue));
}

UserLog UserLog::newImageUploadError(const QString &error)
{
    return newLog(QStringLiteral("ImageUploadError"),
        QStringLiteral("location=%1;error=%2").arg(recordRegionMark(), error));
}

UserLog UserLog::newSwitchLocation(const std::optional<QString> &newMark)
{
    // The old mark is read at this moment, so the line must be made before the new mark takes
    // effect.
    return newLog(QStringLiteral("SwitchLocation"),
        QStringLiteral("old=%1;new=%2").arg(recordRegionMark(), newMark.value_or(QStringLiteral("Empty"))));
}

UserLog UserLog::newAvatarLog(const QString &oldAvatar, const QString &newAvatar)
{
    return newLog(QStringLiteral("ChangeAvatar"),
        QStringLiteral("old=") + oldAvatar + QStringLiteral("\r\n") + newAvatar);
}
