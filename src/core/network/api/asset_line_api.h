#pragma once

#include <QStringList>

#include "core/network/common_request.h"
#include "core/network/parser/list_parsers.h"
#include "core/network/parser/result_parsers.h"
#include "core/network/parser/value_parsers.h"

// Account value records stay JSON objects until they have a record of their own.
class _AssetLineListParser : public JsonListParser {};

// Monthly value records of the accounts.
class AssetLineAPI {
public:
    QCoro::Task<APIResult<QList<Json>>> list(QString uid) const;
    QCoro::Task<APIResult<qint64>> init(QString uid) const;
    // snapshots: an array of {dataid, userid, assetid, time, value}.
    QCoro::Task<APIResult<QList<Json>>> submit(QString uid, Json snapshots) const;
    QCoro::Task<APIResult<EmptyValue>> reset(QString uid, QStringList snapshotIds) const;
};
