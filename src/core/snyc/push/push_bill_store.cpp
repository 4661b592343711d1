#include "core/snyc/push/push_bill_store.h"

#include "core/clock/clock.h"
#include "core/database/database.h"

#include <QRandomGenerator>

namespace {
const char *const kTable = "user_bill";

std::optional<Json> currentRow(SqlConnection &c, qint64 id)
{
    auto rows = c.query(QLatin1String(kTable), QStringLiteral("id = ?"), {id}, QString(), 1);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}
} // namespace

qint64 PushBillStore::freshBillId()
{
    const qint64 suffix = 100000 + qint64(QRandomGenerator::global()->bounded(100000));
    return (QString::number(nowMs()) + QString::number(suffix)).toLongLong();
}

SyncSet PushBillStore::loadBody(SqlConnection &c, const QString &userId, int limit)
{
    SyncSet set;
    const std::vector<Json> rows =
        c.query(QLatin1String(kTable),
                QStringLiteral("(userid=? or userid='' ) AND (status=? OR status=?) AND type!=?"),
                {userId, 0, 2, 22}, QStringLiteral("time DESC, packid DESC, id DESC"), limit);
    for (const Json &row : rows) {
        std::optional<Bill> bill = Bill::fromJson(row);
        if (!bill)
            continue;
        set.rowsRead.insert(bill->id, row);
        if (bill->status == Bill::StatusChanged)
            set.changed << std::move(*bill);
        else
            set.deleted << std::move(*bill);
    }
    return set;
}

void PushBillStore::saveBody(SqlConnection &c, const SyncDataSet &set, const SyncSet &sent,
                             const QString &loginUserId)
{
    c.transaction([&] {
        QList<qint64> accepted;
        if (set.newIds)
            accepted << *set.newIds;
        if (set.updateIds)
            accepted << *set.updateIds;
        for (qint64 id : accepted) {
            const auto read = sent.rowsRead.constFind(id);
            if (read == sent.rowsRead.constEnd())
                continue; // not sent in this pass: nothing to confirm
            const std::optional<Json> now = currentRow(c, id);
            if (!now || *now != *read)
                continue; // changed meanwhile: stays pending
            c.rawUpdate(QStringLiteral("UPDATE user_bill SET status = ?, userid = CASE WHEN userid = '' THEN ? "
                                       "ELSE userid END WHERE id = ?"),
                        {1, loginUserId, id});
        }
        if (set.confIds)
            for (qint64 id : *set.confIds)
                c.rawUpdate(QStringLiteral("UPDATE OR REPLACE user_bill SET id = ? WHERE id = ?"),
                            {freshBillId(), id});
        if (set.delIds)
            for (qint64 id : *set.delIds)
                c.remove(QLatin1String(kTable), QStringLiteral("id = ? AND status = 0"), {id});
    });
}

QCoro::Task<SyncSet> PushBillStore::loadUnSyncData(QString userId, int limit)
{
    return DBProvider::db().run<SyncSet>(
        [userId, limit](SqlConnection &c) { return loadBody(c, userId, limit); });
}

QCoro::Task<> PushBillStore::saveSyncResult(SyncDataSet set, SyncSet sent, QString loginUserId)
{
    return DBProvider::db().run<void>([set = std::move(set), sent = std::move(sent),
                                       loginUserId](SqlConnection &c) { saveBody(c, set, sent, loginUserId); });
}
