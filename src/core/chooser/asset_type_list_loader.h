#pragma once

#include "bean/asset_type.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <optional>

// The account-type chooser's list: a leading entry (none) and one titled
// group per section of the server's flat list.
using AssetTypeSheetItems = QList<std::optional<AssetTypeGroup>>;

class AssetTypeListLoader {
public:
    static constexpr qint64 kRefreshLimitMs = 43200000;
    static QString refreshKey() { return QStringLiteral("time_refresh_assettypev3"); }

    // The leading entry, then the groups; types before the first title are dropped.
    static AssetTypeSheetItems filterData(const QList<AssetTypeWrapper> &list);
    // None when the table cannot be read.
    static QCoro::Task<std::optional<AssetTypeSheetItems>> loadFromDB();
    // The leading entry counts: a list of it alone always asks the server.
    static bool needRefresh(int itemCount);
    // The server's list once it is stored; none on a server or table
    // failure, which keeps the stored list and its refresh time.
    static QCoro::Task<std::optional<AssetTypeSheetItems>> loadFromAPI();
};
