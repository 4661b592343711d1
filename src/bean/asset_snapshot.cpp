#include "bean/asset_snapshot.h"

#include "bean/filter/date_filter.h"
#include "common/json/json_field.h"
#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "utils/logger/logger.h"

#include <cmath>
#include <exception>

namespace {
constexpr const char *kRecord = "AssetSnapshot";
}

std::optional<AssetSnapshot> AssetSnapshot::fromJson(const Json &map)
{
    if (!map.is_object() || !map.contains("time") || !map.contains("assetid"))
        return std::nullopt;
    AssetSnapshot s;
    s.dataid = reqText(map, "dataid", kRecord);
    s.userid = reqText(map, "userid", kRecord);
    s.assetid = reqInt(map, "assetid", kRecord);
    s.time = reqInt(map, "time", kRecord);
    s.value = reqDouble(map, "value", kRecord);
    if (const Json &nested = fieldOf(map, "asset"); nested.is_object())
        s.asset = Asset::fromJson(nested);
    return s;
}

Json AssetSnapshot::toJson() const
{
    Json j = Json::object();
    j["dataid"] = toStd(dataid);
    j["userid"] = toStd(userid);
    j["assetid"] = assetid;
    j["time"] = time;
    j["value"] = value;
    return j;
}

std::vector<AssetSnapshot> AssetSnapshot::readAll(const std::vector<Json> &maps)
{
    std::vector<AssetSnapshot> out;
    out.reserve(maps.size());
    for (const Json &map : maps)
        if (auto s = readOne(map))
            out.push_back(std::move(*s));
    return out;
}

std::optional<AssetSnapshot> AssetSnapshot::readOne(const Json &map)
{
    try {
        return fromJson(map);
    } catch (const std::exception &e) {
        loge(QStringLiteral("AssetSnapshot: skipped a malformed snapshot ")
                + QString::fromStdString(map.dump()),
            QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

qint64 AssetSnapshot::getDataTimeInSec(int year, int month)
{
    const QDate last = normalizedDate(year, month + 1, 0);
    return localSeconds(last.year(), last.month(), last.day());
}

qint64 AssetSnapshot::getDataTimeInSec(const DateFilter &monthFilter)
{
    return getDataTimeInSec(monthFilter.year, monthFilter.month);
}

QString AssetSnapshot::newDataId(qint64 assetId, qint64 seconds)
{
    return QString::number(assetId) + fromSeconds(seconds).date().toString(QStringLiteral("yyyyMMdd"));
}

AssetSnapshot AssetSnapshot::newRealtimeSnap(const Asset &account)
{
    const QDate today = fromSeconds(nowSeconds()).date();
    AssetSnapshot s;
    s.time = localSeconds(today.year(), today.month(), 1);
    s.dataid = newDataId(account.assetId, s.time);
    s.assetid = account.assetId;
    s.userid = account.userid;
    s.asset = account;
    s.value = account.getMoneyWithInstalment();
    s.isCalculated = true;
    s.isRealtimeValue = true;
    return s;
}

double AssetSnapshot::getDisplayValue() const
{
    if (adjustedValue)
        return *adjustedValue;
    if (asset && asset->stype == Asset::stypeDebt)
        return -std::fabs(value);
    if (asset && asset->stype == Asset::stypeLoan)
        return std::fabs(value);
    return value;
}
