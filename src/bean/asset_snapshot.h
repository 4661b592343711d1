#pragma once

#include "bean/asset.h"
#include "bean/i_bean.h"

#include <QString>
#include <optional>

// The value of one account at the end of one month. The map is the server's
// form and the row of "asset_snapshot" alike.
class AssetSnapshot : public IBean {
public:
    QString dataid; // the account id's digits followed by "yyyyMMdd" of `time`
    QString userid;
    qint64 assetid = -1;
    qint64 time = 0; // Unix seconds
    double value = 0; // in the account's own currency
    // Read from a nested "asset" when present, never written.
    std::optional<Asset> asset;

    // None for a non-map and for a map without "time" or "assetid"; with
    // both, a value of the wrong kind is a JsonFormatError.
    static std::optional<AssetSnapshot> fromJson(const Json &map);
    // "dataid", "userid", "assetid", "time", "value".
    Json toJson() const override;
};
