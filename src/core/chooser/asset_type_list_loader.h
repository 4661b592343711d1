#pragma once

#include "bean/asset_type.h"
#include "core/presenter/presenter.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <optional>

// The account-type chooser's list: a leading entry (none) and one titled
// group per section of the server's flat list.
using AssetTypeSheetItems = QList<std::optional<AssetTypeGroup>>;

// The sheet owns one: its requests die with the sheet. Failures come back
// as results (the table's already logged).
class AssetTypeListLoader : public Presenter {
public:
    static constexpr qint64 kRefreshLimitMs = 43200000;
    static QString refreshKey() { return QStringLiteral("time_refresh_assettypev3"); }
    // The interface language the stored list came in: the server names the
    // types in the language asked, so a list of another is due again.
    static QString languageKey() { return QStringLiteral("asset_type_list_language"); }
    // The language the requests name now ("en", "zh_HK").
    static QString requestLanguage();

    explicit AssetTypeListLoader(QObject *parent = nullptr)
        : Presenter(parent)
    {
    }

    // The leading entry, then the groups; types before the first title are dropped.
    static AssetTypeSheetItems filterData(const QList<AssetTypeWrapper> &list);
    QCoro::Task<Result<AssetTypeSheetItems>> loadFromDB();
    // The leading entry counts: a list of it alone always asks the server,
    // as does one stored in another language.
    static bool needRefresh(int itemCount);
    // The server's list once it is stored; a server or table failure keeps
    // the stored list and its refresh time.
    QCoro::Task<Result<AssetTypeSheetItems>> loadFromAPI();
};
