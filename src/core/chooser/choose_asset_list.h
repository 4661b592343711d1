#pragma once

#include "bean/asset.h"
#include "bean/asset_group.h"
#include "core/presenter/presenter.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>

#include <optional>
#include <vector>

// One group section of the account chooser's grid.
struct ChooseAssetItemGrid {
    bool isPlaceholder = false;
    bool isNone = false;
    std::optional<QList<Asset>> assets; // none until the first is added

    void add(const Asset &a)
    {
        if (!assets)
            assets = QList<Asset>();
        assets->append(a);
    }
};

// One entry of the account chooser: exactly one kind holds.
struct ChooseAssetItem {
    std::optional<Asset> asset;
    bool isPlaceholder = false; // the user has no account at all
    bool isNone = false; // the "No Account" entry
    std::optional<ChooseAssetItemGrid> grid;

    static ChooseAssetItem placeholder()
    {
        ChooseAssetItem i;
        i.isPlaceholder = true;
        return i;
    }
    static ChooseAssetItem none()
    {
        ChooseAssetItem i;
        i.isNone = true;
        return i;
    }
    static ChooseAssetItem of(Asset a)
    {
        ChooseAssetItem i;
        i.asset = std::move(a);
        return i;
    }
};

struct ChooseAssetFilter {
    bool canChooseNull = false;
    int assetType = -1; // -1: every type
    int assetStatus = 0; // -1: every status
    QSet<qint64> excludeIds;
};

// What the account chooser lists, in order: the custom groups' accounts group
// by group, then the ungrouped ones by type and visibility. An account naming
// a group that is not known is listed with the ungrouped ones.
QList<ChooseAssetItem> chooseAssetFilterList(
    const std::vector<Asset> &assets, const std::vector<AssetGroup> &groups, const ChooseAssetFilter &filter);

// The grid's entries: placeholder and "No Account" first, one section per
// group that holds a listed account, then the ungrouped accounts.
QList<ChooseAssetItem> chooseAssetGridItems(
    const QList<ChooseAssetItem> &items, const std::vector<AssetGroup> &groups);

// The loads of the account chooser for the signed-in user.
// The account chooser's loads. The sheet owns one: its requests die with
// the sheet. Failures come back as results (the table's already logged).
class ChooseAssetLoader : public Presenter {
public:
    static constexpr qint64 kRefreshLimitMs = 43200000;
    static QString refreshKey() { return QStringLiteral("time_last_refresh_asset"); }

    explicit ChooseAssetLoader(QObject *parent = nullptr)
        : Presenter(parent)
    {
    }

    // Every local account of every status, debts and loans left out.
    QCoro::Task<Result<std::vector<Asset>>> loadLocal();
    QCoro::Task<Result<std::vector<AssetGroup>>> loadGroups();
    static bool needRefresh(int itemCount);
    // The server's shown accounts saved locally, plus the local hidden ones;
    // a failure of the server or the save records nothing.
    QCoro::Task<Result<std::vector<Asset>>> loadRemote();
};
