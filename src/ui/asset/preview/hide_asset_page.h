#pragma once

#include "asset/asset_stat.h"
#include "core/asset/hide_asset_list_presenter.h"
#include "ui/base/base_state.h"

#include <QWidget>

class AssetListModel;
class AssetListView;
class EmptyListHintWidget;

// The hidden accounts, with the account list's rows and actions; its hide
// action shows an account again.
class HideAssetListPage : public QWidget, public BaseState {
    Q_OBJECT
public:
    explicit HideAssetListPage(bool autoLoad = true, QWidget *parent = nullptr);
    ~HideAssetListPage() override;

    const AssetStat &stat() const { return _assetStat; }
    AssetListModel *model() const { return _model; }
    AssetListView *listView() const { return _list; }
    QCoro::Task<> _doRefresh(bool byUser);
    // Shows a hidden account again (or hides a shown one).
    QCoro::Task<> _doHideAsset(Asset account);
    void runAction(int row, int kind);

protected:
    EventMap initEventBus() override;
    void paintEvent(QPaintEvent *) override;

private:
    void _updateList(const AssetListData &data);

    HideAssetListPresenter *_presenter;
    AssetStat _assetStat;
    std::vector<AssetGroup> _customGroups;
    AssetListModel *_model;
    AssetListView *_list = nullptr;
    QWidget *_empty = nullptr;
    QWidget *_help = nullptr;
};
