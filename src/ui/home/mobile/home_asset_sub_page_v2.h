#pragma once

#include "asset/asset_stat.h"
#include "assetrecord/data/balance_sheet.h"
#include "core/home_page/home_asset_sub_page_presenter.h"
#include "core/routes/route_names.h"
#include "ui/asset/preview/asset_list_model.h"
#include "ui/base/base_state.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class ServerUnreachableNotice;
class ActivityIndicator;
class DVRefreshAppBarButton;
class DVRefreshIndicator;
class HomeInsetScrollBar;
class PageLifecycleObserver;
class QListView;
class QModelIndex;

// The asset tab of the narrow home: the account list's rows, totals and
// cards under the home's own app bar, with its own refresh rules. Loads are
// numbered: whatever order they finish in, the latest one started is shown.
class HomeAssetSubPageV2 : public QWidget, public BaseState {
    Q_OBJECT
public:
    // Away longer than this, the tab asks the server again on return.
    static constexpr qint64 kBackgroundRefreshMs = 3'600'000;

    // `autoLoad` false leaves the first load to the caller (tests).
    explicit HomeAssetSubPageV2(bool autoLoad = true, QWidget *parent = nullptr);
    ~HomeAssetSubPageV2() override;

    QCoro::Task<> doRefresh(bool forceRefresh);
    void startRefresh(bool forceRefresh);
    // Confirmed hide (or show again) of an account.
    QCoro::Task<> doHideAsset(Asset account);
    void runSlideAction(int row, AssetSlideAction::Kind kind);
    void _chooseAssetAddType();
    void _showMoreDialog();

    const AssetStat &stat() const { return _assetStat; }
    const BalanceSheet &balanceSheet() const { return _balanceSheet; }
    AssetListModel *model() const { return _model; }
    QListView *listView() const { return _list; }
    ServerUnreachableNotice *loadNotice() const { return _failed; }
    HomeInsetScrollBar *scrollBar() const { return _scrollBar; }
    bool loading() const { return _loading; }
    bool mobileLayout() const { return _mobile; }
    QWidget *appBar() const { return _appBar; }
    HomeAssetSubPagePresenter *presenter() const { return _presenter; }
    PageLifecycleObserver *lifecycle() const { return _lifecycle; }
    int shownLoad() const { return _shownLoad; }
    // How far a row is drawn open while a drag moves it or it settles; none
    // when the row shows the model's state.
    std::optional<double> slideShown(int row) const;

protected:
    EventMap initEventBus() override;
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void _updateList(AssetListData data, int load);
    void rebuildRows();
    void rebuildAppBar();
    // Tab reads the tab as it is drawn: the bar, the cards, the accounts.
    void orderTabs();
    void onRowClicked(const QModelIndex &index, QPoint pos);
    void _onHideAsset(std::shared_ptr<Asset> account);
    void _onSortAsset(std::shared_ptr<Asset> account);
    void openPage(RouteName page, QVariantMap params = {});
    void layoutSpinner();

    AssetStat _assetStat;
    BalanceSheet _balanceSheet { 0 };
    std::vector<AssetGroup> _customGroups;
    HomeAssetSubPagePresenter *_presenter;
    AssetListModel *_model;
    QListView *_list = nullptr;
    ServerUnreachableNotice *_failed = nullptr;
    HomeInsetScrollBar *_scrollBar = nullptr;
    DVRefreshIndicator *_pull = nullptr;
    ActivityIndicator *_spinner = nullptr;
    QWidget *_appBarSlot = nullptr;
    QWidget *_appBar = nullptr;
    QPointer<DVRefreshAppBarButton> _refreshButton;
    PageLifecycleObserver *_lifecycle = nullptr;
    bool _loading = true;
    bool _mobile = true;
    int _shownLoad = 0;
    int _convertSerial = 0;
};
