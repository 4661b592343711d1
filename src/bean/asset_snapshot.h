#pragma once

#include "bean/asset.h"
#include "common/records/i_bean.h"

#include <QString>
#include <optional>
#include <vector>

class DateFilter;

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

    // Never written: how the value came about and what the screens show.
    std::optional<double> valueInBase; // none in the base currency
    double diff = 0.0; // the month's inflow minus outflow
    bool isCalculated = false;
    std::optional<double> adjustedValue; // typed, not yet saved
    bool isRealtimeValue = false;

    // Local midnight at the start of the month's last day.
    static qint64 getDataTimeInSec(int year, int month);
    static qint64 getDataTimeInSec(const DateFilter &monthFilter);
    static QString newDataId(qint64 assetId, qint64 seconds);
    // The current month's row from the live balance (instalments excluded).
    static AssetSnapshot newRealtimeSnap(const Asset &account);

    // The typed value when set; debts read negative, loans positive.
    double getDisplayValue() const;

    // None for a non-map and for a map without "time" or "assetid"; with
    // both, a value of the wrong kind is a JsonFormatError.
    static std::optional<AssetSnapshot> fromJson(const Json &map);
    // Every readable snapshot of the maps; a malformed one is logged and
    // skipped so one bad row cannot hide the others.
    static std::vector<AssetSnapshot> readAll(const std::vector<Json> &maps);
    // One map as readAll reads it: a malformed snapshot is logged and gives none.
    static std::optional<AssetSnapshot> readOne(const Json &map);
    // "dataid", "userid", "assetid", "time", "value".
    Json toJson() const override;
};
