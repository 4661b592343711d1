/*
 * Stores the AI matching setting of accounts and reads it back for many accounts at once, filling
 * in a default where the table has no usable row.
 */
#include "database/asset_ai_config_dao.h"

#include "database/dao_support.h"

const QString AssetAiConfigDao::kTable = QStringLiteral("asset_ai_config3");

std::optional<AssetAiConfig> AssetAiConfigDao::parseFromDB(const std::optional<Json> &row) const
{
    return dao_support::readRecord<AssetAiConfig>(
        row, [](const Json &r) { return AssetAiConfig::fromJson(r); });
}

QCoro::Task<qint64> AssetAiConfigDao::saveConfig(AssetAiConfig setting)
{
    const Json row = setting.toJson();
    return DBProvider::db().run<qint64>([=](SqlConnection &c) { return c.insert(kTable, row, true); });
}

QCoro::Task<QMap<qint64, AssetAiConfig>> AssetAiConfigDao::getBatchConfigs(
    QString userId, QList<qint64> assetIds)
{
    using Result = QMap<qint64, AssetAiConfig>;
    // Without ids there is nothing to look up, so the map is empty and no query runs.
    if (assetIds.isEmpty())
        return ready<Result>(Result());
    QStringList marks;
    QVariantList args { userId };
    // Ids 7 and 9 give "IN (?,?)" and the arguments userId, 7, 9; the user must stay first.
    for (qint64 id : assetIds) {
        marks << QStringLiteral("?");
        args << id;
    }
    const QString where
        = QStringLiteral("userid = ? AND assetid IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    return DBProvider::db().run<Result>([=](SqlConnection &c) {
        Result out;
        for (const Json &row : c.query(kTable, where, args)) {
            // A row that yields no record is left out here and gets the default below.
            if (auto s = dao_support::readRecord<AssetAiConfig>(
                    row, [](const Json &r) { return AssetAiConfig::fromJson(r); }))
                out.insert(s->assetid, *s);
        }
        for (qint64 id : assetIds) {
            // This also covers an id requested twice: the second time it is already in the map.
            if (out.contains(id))
                continue;
            AssetAiConfig def;
            def.userid = userId;
            def.assetid = id;
            def.skipAi = 0;
            out.insert(id, def);
        }
        return out;
    });
}
