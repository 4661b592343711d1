#pragma once

#include "bean/bill.h"
#include "bean/sync_data.h"
#include "core/database/sql_connection.h"
#include "core/json/json.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>

// The bills of one push pass: the changed (status 2) and the deleted
// (status 0) ones, with the rows exactly as they were read, so that the
// server's answer is applied only to rows nobody changed meanwhile.
struct SyncSet {
    QList<Bill> changed;
    QList<Bill> deleted;
    QHash<qint64, Json> rowsRead;

    bool isEmpty() const { return changed.isEmpty() && deleted.isEmpty(); }
};

// The bill-table side of the push.
class PushBillStore {
public:
    static constexpr int kPassLimit = 200;

    // The pending bills of the user (or of nobody), newest first, type 22 never.
    static QCoro::Task<SyncSet> loadUnSyncData(QString userId, int limit = kPassLimit);
    // Applies the server's answer in one transaction: accepted new and
    // changed bills become synced (and the user's when nobody's) unless the
    // row changed since it was sent, in which case it stays pending and goes
    // again; conflicting ids get a fresh id; accepted deletions are removed.
    static QCoro::Task<> saveSyncResult(SyncDataSet set, SyncSet sent, QString loginUserId);

    // Bodies (database thread).
    static SyncSet loadBody(SqlConnection &c, const QString &userId, int limit);
    static void saveBody(SqlConnection &c, const SyncDataSet &set, const SyncSet &sent, const QString &loginUserId);
    // The current milliseconds followed by a number from 100000 to 199999.
    static qint64 freshBillId();
};
