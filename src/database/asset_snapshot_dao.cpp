#include "database/asset_snapshot_dao.h"

#include "database/dao_support.h"

const QString AssetSnapshotDao::kTable = QStringLiteral("asset_snapshot");

std::optional<Json> AssetSnapshotDao::read(const std::optional<Json> &row)
{
    if (!row || !row->is_object() || !row->contains("time") || !row->contains("assetid"))
        return std::nullopt;
    return row;
}

QCoro::Task<> AssetSnapshotDao::replaceAllForUser(QString userId, std::vector<Json> snapshots)
{
    std::vector<Json> rows;
    rows.reserve(snapshots.size());
    for (const Json &s : snapshots) {
        Json row = Json::object();
        for (const char *key : { "dataid", "userid", "assetid", "time", "value" })
            row[key] = s.contains(key) ? s[key] : Json(nullptr);
        rows.push_back(std::move(row));
    }
    return DBProvider::db().run<void>([=](SqlConnection &c) {
        c.transaction([&] {
            c.remove(kTable, QStringLiteral("userid=?"), { userId });
            for (const Json &row : rows)
                c.insert(kTable, row, false);
        });
    });
}

QCoro::Task<std::vector<Json>> AssetSnapshotDao::loadByAsset(QString userId, Asset account, qint64 latestTime)
{
    const Json asset = account.toJson();
    const qint64 assetId = account.assetId;
    return DBProvider::db().run<std::vector<Json>>([=](SqlConnection &c) {
        std::vector<Json> out;
        for (const Json &row : dao_support::listOn(c, kTable,
                 { QStringLiteral("userid=?"), QStringLiteral("assetid=?"), QStringLiteral("time>=?"),
                     QStringLiteral("time<=?") },
                 { userId, assetId, 0, latestTime }, {}, false)) {
            if (auto s = read(row)) {
                (*s)["asset"] = asset;
                out.push_back(std::move(*s));
            }
        }
        return out;
    });
}
