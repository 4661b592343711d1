#pragma once

#include <QStringList>

#include "bean/asset_snapshot.h"

#include "core/network/common_request.h"
#include "core/network/parser/list_parsers.h"
#include "core/network/parser/result_parsers.h"
#include "core/network/parser/value_parsers.h"

// One malformed snapshot is skipped (and logged), as the local reader does,
// so it cannot fail the whole trend.
class _AssetLineListParser : public AbsListParser<AssetSnapshot> {
public:
    std::optional<AssetSnapshot> parseItem(const Json &element) const override
    {
        return AssetSnapshot::readOne(element);
    }
};

// Monthly value records of the accounts.
class AssetLineAPI {
public:
    QCoro::Task<APIResult<QList<AssetSnapshot>>> list(QString uid) const;
    QCoro::Task<APIResult<qint64>> init(QString uid) const;
    // Gives the saved snapshots.
    QCoro::Task<APIResult<QList<AssetSnapshot>>> submit(QString uid, QList<AssetSnapshot> snapshots) const;
    QCoro::Task<APIResult<EmptyValue>> reset(QString uid, QStringList snapshotIds) const;
};
