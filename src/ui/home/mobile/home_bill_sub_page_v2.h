#pragma once

#include "bean/billlist/home_page_data_list.h"
#include "core/home_page/home_switch_providers.h"
#include "core/home_page/range_bill_list_presenter_impl.h"
#include "core/lifecycle/page_lifecycle_listener.h"
#include "core/snyc/data_syncer_v2.h"
#include "ui/base/base_state.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class BillBatchListHook;
class BillBatchRowsProxy;
class BillListModel;
class DVRefreshIndicator;
class HomeV2ScrollGradientOverlay;
class QLabel;
class QListView;
class QModelIndex;
class QScrollArea;
class QVBoxLayout;

// Page 0 of the narrow home: the current book's bills in the displayed
// period, grouped by day (by month for a whole year), under a column of head
// cards. It shows the local database at once, keeps itself current through
// the bill events and synchronises when first shown, when the application
// comes back and when the list is pulled down.
class HomeBillSubPageV2 : public QWidget, public BaseState, public RangeBillListView {
    Q_OBJECT
public:
    explicit HomeBillSubPageV2(QWidget *parent = nullptr);
    ~HomeBillSubPageV2() override;

    // Loads the displayed period from the local database; the rows arrive
    // through onGetData.
    QCoro::Task<> refreshData();
    void onGetData(std::shared_ptr<HomePageDataList> list) override;
    void _refreshWidget(bool force = false);
    // None when the hourly rule holds it back.
    QCoro::Task<std::optional<SyncStartResult>> startSync(bool forceSync = false);
    QCoro::Task<> refreshDataAndStartSync(bool forceSync = false, bool refreshWidgetIfSyncSkipped = false);
    void _refreshBudget();
    bool _inThisMonth(const Bill &bill) const;

    static QString _buildDateTitle(const DateFilter &period);
    QCoro::Task<> _openStatisticsPage();
    QCoro::Task<> _openMinePage();

    void scrollToTop();

    bool loaded() const { return _loaded; }
    const HomePageDataList &monthData() const { return *_monthData; }
    const QList<int> &headItems() const { return _headItems; }
    QWidget *headCard(int kind) const;
    RangeBillListPresenterImpl *presenter() const { return _presenter; }
    BillListModel *model() const { return _model; }
    QListView *listView() const { return _list; }
    QScrollArea *scrollArea() const { return _scroll; }
    BillBatchListHook *batchHook() const { return _hook; }
    DVRefreshIndicator *refreshIndicator() const { return _pull; }
    HomeV2ScrollGradientOverlay *overlay() const { return _overlay; }
    QWidget *appBar() const { return _appBar; }

protected:
    EventMap initEventBus() override;
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void rebuildHead();
    QWidget *makeHeadCard(int kind);
    void updateHeadCards();
    void rebuildRows();
    void rebuildAppBar();
    QWidget *_buildBlurDateButton(const DateFilter &period);
    QWidget *_buildBlurActionButtons(bool minimalNavigation, bool assetSwitch);
    void onRowClicked(const QModelIndex &index);
    void onHeaderTap();
    void maybeShowWelcome();
    void _refreshWeeklyData();
    void fitListHeight();
    // The column as tall as its layout asks for at the viewport's width.
    void fitColumn();
    // The place in the list, kept in the shared anchor across layouts.
    void recordPlace();
    void restorePlace();
    void applyPlace();

    std::shared_ptr<HomePageDataList> _monthData;
    RangeBillListPresenterImpl *_presenter;
    bool _loaded = false;
    std::unique_ptr<PageLifecycleListener> _pageLifecycleListener;
    QMetaObject::Connection _appState;
    std::unique_ptr<SwitchProvider::Watch> _assetWatch;
    std::unique_ptr<SwitchProvider::Watch> _minimalWatch;

    QList<int> _headItems;
    QList<QPair<int, QWidget *>> _headCards;
    QWidget *_appBar = nullptr;
    QWidget *_appBarSlot = nullptr;
    HomeV2ScrollGradientOverlay *_overlay = nullptr;
    QScrollArea *_scroll = nullptr;
    QWidget *_column = nullptr;
    QVBoxLayout *_columnLayout = nullptr;
    QVBoxLayout *_headLayout = nullptr;
    QListView *_list = nullptr;
    QWidget *_footer = nullptr;
    QLabel *_loading = nullptr;
    BillListModel *_model = nullptr;
    BillBatchRowsProxy *_proxy = nullptr;
    BillBatchListHook *_hook = nullptr;
    DVRefreshIndicator *_pull = nullptr;
    bool _modelWithYear = false;
    bool _restoring = false;
    bool _settling = false;
    bool _placePending = true;
};
