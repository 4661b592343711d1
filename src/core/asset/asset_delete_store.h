#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class SqlConnection;

// Removes an account and tidies its bills in one transaction: its
// transfers and debt acts go, its other bills stay and are detached from
// it. No other account's balance changes.
class AssetDeleteStore {
public:
    // The number of bills removed.
    QCoro::Task<int> deleteAsset(QString userId, qint64 assetId);
    static int deleteAssetOn(SqlConnection &c, const QString &userId, qint64 assetId);
};
