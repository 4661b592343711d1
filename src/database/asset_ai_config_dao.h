#pragma once

#include "bean/asset_ai_config.h"
#include "database/base_dao.h"

#include <QList>
#include <QMap>

// Per-account switch of the AI matching ("asset_ai_config3").
class AssetAiConfigDao : public BaseDao<AssetAiConfig> {
public:
    static const QString kTable;

    QString getTableName() const override { return kTable; }
    std::optional<AssetAiConfig> parseFromDB(const std::optional<Json> &row) const override;

    // Gives the row id.
    QCoro::Task<qint64> saveConfig(AssetAiConfig setting);
    // Every requested account gets a setting; one without a row the default
    // (matching on).
    QCoro::Task<QMap<qint64, AssetAiConfig>> getBatchConfigs(QString userId, QList<qint64> assetIds);
};
