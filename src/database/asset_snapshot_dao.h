#pragma once

#include "bean/asset.h"
#include "database/base_dao.h"

// Monthly account values ("asset_snapshot"), keyed by "dataid". The
// snapshot record belongs to the asset-records screens; rows travel here in
// its JSON form ("dataid", "userid", "assetid", "time", "value").
class AssetSnapshotDao : public BaseDao<Json> {
public:
    static const QString kTable;

    QString getTableName() const override { return kTable; }
    QString getPKName() const override { return QStringLiteral("dataid"); }
    // None for a row without "time" or "assetid".
    std::optional<Json> parseFromDB(const std::optional<Json> &row) const override { return read(row); }

    // Replaces every snapshot of the user in one transaction.
    QCoro::Task<> replaceAllForUser(QString userId, std::vector<Json> snapshots);
    // The account's snapshots up to `latestTime`; each carries the account
    // under "asset".
    QCoro::Task<std::vector<Json>> loadByAsset(QString userId, Asset account, qint64 latestTime);

    static std::optional<Json> read(const std::optional<Json> &row);
};
