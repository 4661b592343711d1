#pragma once

#include "asset/asset_list_presenter.h"
#include "asset/asset_stat.h"
#include "assetrecord/data/balance_sheet.h"
#include "core/routes/route_names.h"
#include "ui/asset/preview/asset_list_model.h"
#include "ui/base/base_state.h"

#include <QPointer>
#include <QWidget>

class AssetListModel;
class AssetGlyphButton;
class ActivityIndicator;
class DVRefreshAppBarButton;
class DVRefreshIndicator;
class PageLifecycleObserver;
class QListView;
class ServerUnreachableNotice;

// The accounts page of the home: totals, the debt management card and the
// accounts by type and by the user's groups. It loads from the local tables
// at once and from the server when opened or asked to.
class AssetListPage : public QWidget, public BaseState {
    Q_OBJECT
public:
    // `autoLoad` false leaves loading to the caller (previews, tests).
    explicit AssetListPage(bool autoLoad = true, QWidget *parent = nullptr);
    ~AssetListPage() override;

    // Rebuilds the rows and totals from these accounts.
    void updateList(AssetListData data);
    void doRefresh(bool force);
    // The grace-period line of the credit header (loaded with the list).
    void setGraceEntry(std::optional<GraceEntryLine> line);

    const AssetStat &stat() const { return _assetStat; }
    const BalanceSheet &balanceSheet() const { return _balanceSheet; }
    AssetListModel *model() const { return _model; }
    QListView *listView() const { return _list; }
    ServerUnreachableNotice *loadNotice() const { return _failed; }
    bool loading() const { return _loading; }
    bool wideLayout() const { return _wide; }
    DVRefreshIndicator *refreshIndicator() const { return _pull; }
    PageLifecycleObserver *lifecycle() const { return _lifecycle; }
    QWidget *appBar() const { return _bar; }

    // A row action on the account row at `row`.
    void runSlideAction(int row, AssetSlideAction::Kind kind);
    // Confirmed hide of an account (or showing a hidden one again).
    void doHideAsset(Asset account);

    // Away longer than this, the page asks the server again on return.
    static constexpr qint64 kBackgroundRefreshMs = 3'600'000;

protected:
    EventMap initEventBus() override;
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    QCoro::Task<> refreshTask(bool force);
    QCoro::Task<> refreshLocal();
    QCoro::Task<> loadGraceEntry();
    void rebuildRows();
    void orderTabs();
    void onRowClicked(const QModelIndex &index, QPoint pos);
    void layoutBar();
    void onHideAsset(std::shared_ptr<Asset> account);
    void onSortAsset(std::shared_ptr<Asset> account);
    void openPage(RouteName page, QVariantMap params = {});
    void onAdd();
    void showMore();

    AssetStat _assetStat;
    BalanceSheet _balanceSheet { 0 };
    std::vector<AssetGroup> _groups;
    AssetListPresenter *_presenter;
    AssetListModel *_model;
    QListView *_list;
    ActivityIndicator *_spinner;
    QWidget *_bar;
    QWidget *_titleView;
    AssetGlyphButton *_eye;
    DVRefreshAppBarButton *_refresh;
    DVRefreshIndicator *_pull;
    PageLifecycleObserver *_lifecycle;
    AssetGlyphButton *_add;
    AssetGlyphButton *_more;
    ServerUnreachableNotice *_failed = nullptr;
    bool _loading = true;
    bool _wide = true;
    int _loadSerial = 0;
    int _convertSerial = 0;
};
